import { Settings02Icon } from "@hugeicons/core-free-icons";
import { memo, useState } from "react";

import { Button } from "@/components/ui/button";
import { FieldGroup } from "@/components/ui/field";
import { Icon } from "@/components/ui/icon";
import { Popover, PopoverContent, PopoverTitle, PopoverTrigger } from "@/components/ui/popover";
import { SelectItem } from "@/components/ui/select";
import { commandBindings } from "@/lib/bindings";
import {
  editedConfigKey,
  fieldText,
  kDefaultPivotDistanceMm,
  mergedConfig,
  parseFieldText,
  type NumberField,
} from "@/lib/config-fields";
import type { FractionalMode, Precision, RealAxis, Units } from "@/lib/types";
import { useAxisStore } from "@/stores/axis-store";

import { CommitField } from "./commit-field";
import { LabelledSelect } from "./labelled-select";

const kUnitLabels: Record<Units, string> = {
  mm: "Millimeters",
  in: "Inches",
  ft: "Feet",
  degrees: "Degrees",
};
const kModeLabels: Record<FractionalMode, string> = {
  decimal: "Decimal",
  "16ths": "16ths",
  "32nds": "32nds",
  "64ths": "64ths",
  "16ths_simplified": "16ths (simplified)",
};
const kPrecisionLabels: Record<Precision, string> = {
  "1dp": "1 decimal place",
  "2dp": "2 decimal places",
  "3dp": "3 decimal places",
};

const logRejection = (what: string) => (error: unknown) => console.error(`${what} failed:`, error);

function currentAxis(index: number): RealAxis | undefined {
  return useAxisStore.getState().axes[index];
}

async function changeUnits(index: number, axis: RealAxis, units: Units): Promise<void> {
  const pivotBefore = axis.axialConfig.angleGagePivotDistance;
  await commandBindings.updateAxisUnits(index, units);
  if (units === "degrees" && pivotBefore === null) {
    await commandBindings.updateAxisAxialConfig(index, {
      ...axis.axialConfig,
      angleGagePivotDistance: kDefaultPivotDistanceMm,
    });
  }
}

/** Sends the configuration with the field's value merged in; false when the text is no number. */
function commitNumber(index: number, field: NumberField, text: string): boolean {
  const axis = currentAxis(index);
  if (axis === undefined) return false;
  const value = parseFieldText(field, text, axis.units);
  if (value === undefined) return false;
  const key = field === "angleGagePivotDistance" ? "axialConfig" : editedConfigKey(axis.units);
  const merged = mergedConfig(axis[key], field, value);
  if (merged !== undefined) {
    const send =
      key === "axialConfig"
        ? commandBindings.updateAxisAxialConfig(index, merged)
        : commandBindings.updateAxisLinearConfig(index, merged);
    send.catch(logRejection("Configuration update"));
  }
  return true;
}

function restoreFieldText(index: number, field: NumberField): string {
  const axis = currentAxis(index);
  return axis === undefined ? "" : fieldText(field, axis);
}

/** A select row whose closed state shows the label of its value, listing `options` in order. */
function choiceRow<Value extends string>(
  label: string,
  value: Value,
  labels: Record<Value, string>,
  options: Value[],
  choose: (next: Value | null) => void,
) {
  return (
    <LabelledSelect<Value> label={label} value={value} labels={labels} onValueChange={choose}>
      {options.map((option) => (
        <SelectItem key={option} value={option}>
          {labels[option]}
        </SelectItem>
      ))}
    </LabelledSelect>
  );
}

function AxisConfigPanel({ index, axis }: { index: number; axis: RealAxis }) {
  const { units, fractionalMode, precision } = axis;
  const showMode = units === "in" || units === "ft";
  const showPrecision = units === "mm" || units === "degrees" || (units === "in" && fractionalMode === "decimal");
  const precisionOptions: Precision[] = units === "in" ? ["1dp", "2dp", "3dp"] : ["1dp", "2dp"];

  const chooseUnits = (next: Units | null) => {
    if (next === null || next === units) return;
    changeUnits(index, axis, next).catch(logRejection("Units change"));
  };
  const chooseMode = (next: FractionalMode | null) => {
    if (next === null || next === fractionalMode) return;
    commandBindings.updateAxisFractionalMode(index, next).catch(logRejection("Display mode change"));
  };
  const choosePrecision = (next: Precision | null) => {
    if (next === null || next === precision) return;
    commandBindings.updateAxisPrecision(index, next).catch(logRejection("Precision change"));
  };
  const commitName = (text: string) => {
    if (text !== currentAxis(index)?.name) {
      commandBindings.updateAxisName(index, text).catch(logRejection("Rename"));
    }
    return true;
  };

  const numberField = (field: NumberField, id: string, label: string, step: string) => (
    <CommitField
      id={`axis-${index}-${id}`}
      label={label}
      type="number"
      step={step}
      initialText={fieldText(field, axis)}
      onCommit={(text) => commitNumber(index, field, text)}
      restoreText={() => restoreFieldText(index, field)}
    />
  );

  return (
    <>
      <PopoverTitle>Axis Configuration</PopoverTitle>
      <FieldGroup className="gap-2">
        <CommitField
          id={`axis-${index}-name`}
          label="Name"
          type="text"
          initialText={axis.name}
          onCommit={commitName}
          restoreText={() => currentAxis(index)?.name ?? ""}
        />
        {choiceRow("Units", units, kUnitLabels, Object.keys(kUnitLabels) as Units[], chooseUnits)}
        {showMode &&
          choiceRow(
            "Display Mode",
            fractionalMode,
            kModeLabels,
            Object.keys(kModeLabels) as FractionalMode[],
            chooseMode,
          )}
        {showPrecision && choiceRow("Precision", precision, kPrecisionLabels, precisionOptions, choosePrecision)}
        {/* Keyed by the units: a change of units rebuilds the field with text in the new unit. */}
        <div key={`preset-${units}`} className="contents">
          {numberField("datumPreset", "datum-preset", `Datum Preset (${units})`, "0.001")}
        </div>
        {numberField("scale", "scale", "Scale", "0.00001")}
        {units === "degrees" && numberField("angleGagePivotDistance", "pivot-distance", "Pivot Distance (in)", "0.001")}
      </FieldGroup>
    </>
  );
}

const kPositionKeys = new Set<keyof RealAxis>(["linearPosition", "angularPosition"]);

// The panel shows and edits the settings only: a new position, hundreds of times a second, is no
// reason to render it again.
function sameApartFromPosition(
  before: { index: number; axis: RealAxis },
  after: { index: number; axis: RealAxis },
): boolean {
  return (
    before.index === after.index &&
    (Object.keys(after.axis) as (keyof RealAxis)[]).every(
      (key) => kPositionKeys.has(key) || before.axis[key] === after.axis[key],
    )
  );
}

export const AxisConfigPopover = memo(function AxisConfigPopover({ index, axis }: { index: number; axis: RealAxis }) {
  const [open, setOpen] = useState(false);
  return (
    <Popover open={open} onOpenChange={setOpen}>
      <PopoverTrigger
        render={
          <Button
            variant="outline"
            size="sm"
            aria-label="Axis configuration"
            style={{ height: "clamp(2rem, 28cqh, 3rem)", paddingInline: "clamp(0.5rem, 7cqh, 0.875rem)" }}
          />
        }
      >
        <Icon icon={Settings02Icon} strokeWidth={2} />
      </PopoverTrigger>
      <PopoverContent align="end">
        <AxisConfigPanel index={index} axis={axis} />
      </PopoverContent>
    </Popover>
  );
}, sameApartFromPosition);
