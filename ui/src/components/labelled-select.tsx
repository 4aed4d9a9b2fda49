import type { ReactNode } from "react";

import { InputGroup, InputGroupAddon } from "@/components/ui/input-group";
import { Select, SelectContent, SelectTrigger, selectDisplayText } from "@/components/ui/select";
import { cn } from "@/lib/utils";

interface LabelledSelectProps<Value extends string> {
  label: string;
  value: Value | null;
  onValueChange: (value: Value | null) => void;
  labels?: Partial<Record<string, string>>;
  disabled?: boolean;
  alignValue?: "start" | "end";
  children: ReactNode;
}

/** A row of the settings panels: the label at its start and the select filling the rest. */
export function LabelledSelect<Value extends string>({
  label,
  value,
  onValueChange,
  labels,
  disabled,
  alignValue = "start",
  children,
}: LabelledSelectProps<Value>) {
  return (
    <InputGroup>
      <InputGroupAddon>{label}</InputGroupAddon>
      <Select<Value> value={value} onValueChange={onValueChange} disabled={disabled ?? false}>
        <SelectTrigger
          aria-label={label}
          labels={labels}
          // The value may be cut to fit the row; the whole of it shows on hover.
          title={selectDisplayText(value, labels) || undefined}
          className={cn(
            "h-full min-w-0 flex-1 border-0 focus-visible:ring-0",
            alignValue === "end" && "[&_[data-slot=select-value]]:text-right",
          )}
        />
        <SelectContent>{children}</SelectContent>
      </Select>
    </InputGroup>
  );
}
