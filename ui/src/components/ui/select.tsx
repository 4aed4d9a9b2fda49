import { Select as SelectPrimitive } from "@base-ui/react/select";
import { ArrowDown01Icon, ArrowUp01Icon, Tick02Icon, UnfoldMoreIcon } from "@hugeicons/core-free-icons";
import type { ComponentProps, ReactNode } from "react";

import { cn } from "@/lib/utils";

import { Icon } from "./icon";

interface SelectProps<Value> {
  value: Value | null;
  onValueChange: (value: Value | null) => void;
  disabled?: boolean;
  children: ReactNode;
}

/** A select that reports every choice, also a re-chosen current value. */
export function Select<Value extends string>({
  value,
  onValueChange,
  disabled,
  children,
}: SelectProps<Value>) {
  return (
    <SelectPrimitive.Root<Value | null>
      value={value}
      onValueChange={(next) => onValueChange(next)}
      disabled={disabled ?? false}
    >
      {children}
    </SelectPrimitive.Root>
  );
}

export function selectDisplayText(value: string | null, labels?: Partial<Record<string, string>>): string {
  if (value === null) return "";
  return labels?.[value] ?? value;
}

/** The closed select shows the label of its value from `labels`, else the value's own text. */
export function SelectTrigger({
  className,
  labels,
  ...props
}: ComponentProps<typeof SelectPrimitive.Trigger> & { labels?: Partial<Record<string, string>> }) {
  return (
    <SelectPrimitive.Trigger
      data-slot="select-trigger"
      className={cn(
        "flex h-8 w-full items-center justify-between gap-1.5 rounded-md border border-input bg-transparent py-2 pr-2 pl-2.5 text-sm whitespace-nowrap transition-[color,box-shadow] outline-none select-none",
        "focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50",
        "data-[disabled]:cursor-not-allowed data-[disabled]:opacity-50",
        className,
      )}
      {...props}
    >
      <SelectPrimitive.Value data-slot="select-value" className="flex-1 truncate text-left">
        {(value: string | null) => selectDisplayText(value, labels)}
      </SelectPrimitive.Value>
      <SelectPrimitive.Icon className="text-muted-foreground">
        <Icon icon={UnfoldMoreIcon} strokeWidth={2} className="size-4" />
      </SelectPrimitive.Icon>
    </SelectPrimitive.Trigger>
  );
}

export function SelectContent({ className, children, ...props }: ComponentProps<typeof SelectPrimitive.Popup>) {
  return (
    <SelectPrimitive.Portal>
      <SelectPrimitive.Positioner side="bottom" sideOffset={4} alignItemWithTrigger className="z-50">
        <SelectPrimitive.Popup
          data-slot="select-content"
          className={cn(
            "relative max-h-(--available-height) w-(--anchor-width) min-w-36 origin-(--transform-origin) overflow-x-hidden overflow-y-auto rounded-md bg-popover p-1 text-popover-foreground shadow-md ring-1 ring-foreground/10",
            "transition-[opacity,scale,translate] duration-100",
            "data-[starting-style]:scale-95 data-[starting-style]:opacity-0 data-[ending-style]:scale-95 data-[ending-style]:opacity-0",
            "data-[side=bottom]:data-[starting-style]:-translate-y-2 data-[side=top]:data-[starting-style]:translate-y-2",
            className,
          )}
          {...props}
        >
          <SelectPrimitive.ScrollUpArrow className="sticky top-0 z-10 flex w-full items-center justify-center bg-popover py-1">
            <Icon icon={ArrowUp01Icon} strokeWidth={2} className="size-4" />
          </SelectPrimitive.ScrollUpArrow>
          <SelectPrimitive.List>{children}</SelectPrimitive.List>
          <SelectPrimitive.ScrollDownArrow className="sticky bottom-0 z-10 flex w-full items-center justify-center bg-popover py-1">
            <Icon icon={ArrowDown01Icon} strokeWidth={2} className="size-4" />
          </SelectPrimitive.ScrollDownArrow>
        </SelectPrimitive.Popup>
      </SelectPrimitive.Positioner>
    </SelectPrimitive.Portal>
  );
}

/** An item whose text is cut with an ellipsis when the list is narrower; a text item shows it whole on hover. */
export function SelectItem({ className, children, ...props }: ComponentProps<typeof SelectPrimitive.Item>) {
  return (
    <SelectPrimitive.Item
      data-slot="select-item"
      title={typeof children === "string" ? children : undefined}
      className={cn(
        "relative flex w-full cursor-default items-center gap-1.5 rounded-sm py-1 pr-8 pl-1.5 text-sm outline-none select-none",
        "data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground",
        "data-[disabled]:pointer-events-none data-[disabled]:opacity-50",
        className,
      )}
      {...props}
    >
      <SelectPrimitive.ItemText className="min-w-0 flex-1 truncate">{children}</SelectPrimitive.ItemText>
      <SelectPrimitive.ItemIndicator className="pointer-events-none absolute right-2 flex size-4 items-center justify-center">
        <Icon icon={Tick02Icon} strokeWidth={2} className="size-4" />
      </SelectPrimitive.ItemIndicator>
    </SelectPrimitive.Item>
  );
}
