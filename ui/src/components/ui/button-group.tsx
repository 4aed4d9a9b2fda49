import type { ComponentProps } from "react";

import { cn } from "@/lib/utils";

/** Buttons joined edge to edge; the joining rules select on the slot in index.css. */
export function ButtonGroup({ className, ...props }: ComponentProps<"div">) {
  return (
    <div
      role="group"
      data-slot="button-group"
      className={cn("flex w-fit items-stretch", className)}
      {...props}
    />
  );
}
