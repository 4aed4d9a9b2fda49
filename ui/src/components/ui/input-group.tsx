import { Input as InputPrimitive } from "@base-ui/react/input";
import type { ComponentProps, MouseEvent } from "react";

import { cn } from "@/lib/utils";

export function InputGroup({ className, ...props }: ComponentProps<"div">) {
  return (
    <div
      role="group"
      data-slot="input-group"
      className={cn(
        "relative flex h-8 w-full min-w-0 items-center rounded-md border border-input transition-[color,box-shadow] outline-none",
        "has-[[data-slot=input-group-control]:focus-visible]:border-ring has-[[data-slot=input-group-control]:focus-visible]:ring-[3px] has-[[data-slot=input-group-control]:focus-visible]:ring-ring/50",
        className,
      )}
      {...props}
    />
  );
}

/** The label at the group's start; a press on it (not on a button inside it) focuses the group's input. */
export function InputGroupAddon({ className, onClick, ...props }: ComponentProps<"div">) {
  const focusInput = (event: MouseEvent<HTMLDivElement>) => {
    onClick?.(event);
    if ((event.target as HTMLElement).closest("button")) return;
    event.currentTarget.parentElement?.querySelector("input")?.focus();
  };
  return (
    <div
      data-slot="input-group-addon"
      className={cn(
        "flex h-auto cursor-text items-center justify-center gap-2 py-1.5 pl-2 text-sm font-medium whitespace-nowrap text-muted-foreground select-none",
        className,
      )}
      onClick={focusInput}
      {...props}
    />
  );
}

export function InputGroupInput({ className, ...props }: ComponentProps<typeof InputPrimitive>) {
  return (
    <InputPrimitive
      data-slot="input-group-control"
      className={cn(
        "h-full min-w-0 flex-1 rounded-none border-0 bg-transparent px-2.5 text-sm shadow-none outline-none focus-visible:ring-0",
        className,
      )}
      {...props}
    />
  );
}
