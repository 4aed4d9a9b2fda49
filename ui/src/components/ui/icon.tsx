import { HugeiconsIcon, type IconSvgElement } from "@hugeicons/react";

import { cn } from "@/lib/utils";

export type { IconSvgElement };

interface IconProps {
  icon: IconSvgElement;
  strokeWidth: number;
  className?: string;
  "data-icon"?: "inline-start" | "inline-end";
}

/** One icon of the free set, stroked in the current text colour; its size comes from the enclosing component. */
export function Icon({ icon, strokeWidth, className, ...props }: IconProps) {
  return (
    <HugeiconsIcon
      icon={icon}
      strokeWidth={strokeWidth}
      color="currentColor"
      aria-hidden="true"
      data-slot="icon"
      className={cn("shrink-0", className)}
      {...props}
    />
  );
}
