// The number fields of the axis configuration: how a stored millimetre value is shown in a
// field's unit, and how a field's text becomes a configuration again.

import { kMillimetresPerFoot, kMillimetresPerInch } from "./format-position";
import type { LinearAxisConfiguration, RealAxis, Units } from "./types";

export const kDefaultPivotDistanceMm = 85.75;

/** Millimetres per unit of the datum preset field; degrees keep the axial preset unconverted. */
function presetFactor(units: Units): number {
  switch (units) {
    case "in":
      return kMillimetresPerInch;
    case "ft":
      return kMillimetresPerFoot;
    case "mm":
    case "degrees":
      return 1;
  }
}

/** The configuration that the datum preset and scale fields edit for these units. */
export function editedConfigKey(units: Units): "linearConfig" | "axialConfig" {
  return units === "degrees" ? "axialConfig" : "linearConfig";
}

export type NumberField = "datumPreset" | "scale" | "angleGagePivotDistance";

/** The text a field shows for the stored configuration. */
export function fieldText(field: NumberField, axis: RealAxis): string {
  switch (field) {
    case "datumPreset":
      return (axis[editedConfigKey(axis.units)].datumPreset / presetFactor(axis.units)).toFixed(3);
    case "scale":
      return axis[editedConfigKey(axis.units)].scale.toFixed(5);
    case "angleGagePivotDistance": {
      const pivot = axis.axialConfig.angleGagePivotDistance;
      return pivot === null ? "" : (pivot / kMillimetresPerInch).toFixed(3);
    }
  }
}

/**
 * The stored value that a field's text stands for, or `undefined` when the text is not a number.
 * Clearing a field is deliberate and keeps its meaning: no datum preset is 0, no scale is 1 (as is
 * a scale of 0, which would stop the axis), and no pivot distance removes the angle gauge.
 */
export function parseFieldText(field: NumberField, text: string, units: Units): number | null | undefined {
  const trimmed = text.trim();
  const value = trimmed === "" ? null : Number(trimmed);
  if (value !== null && !Number.isFinite(value)) return undefined;
  switch (field) {
    case "datumPreset":
      return value === null ? 0 : value * presetFactor(units);
    case "scale":
      return value === null || value === 0 ? 1 : value;
    case "angleGagePivotDistance":
      return value === null ? null : value * kMillimetresPerInch;
  }
}

/** The configuration with one key replaced, or `undefined` when that changes nothing. */
export function mergedConfig(
  config: LinearAxisConfiguration,
  field: NumberField,
  value: number | null,
): LinearAxisConfiguration | undefined {
  if (config[field] === value) return undefined;
  return { ...config, [field]: value };
}
