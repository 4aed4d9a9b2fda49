import type { RealAxis, Units } from "./types";

export type ToggleUnits = Extract<Units, "mm" | "in">;

export interface ToggleEntry {
  index: number;
  units: ToggleUnits;
}

/** Every axis in millimetres or inches, shown or not; feet and degrees are never toggled. */
export function toggleSet(axes: RealAxis[]): ToggleEntry[] {
  const entries: ToggleEntry[] = [];
  axes.forEach((axis, index) => {
    if (axis.units === "mm" || axis.units === "in") entries.push({ index, units: axis.units });
  });
  return entries;
}

export function toggleLabel(set: ToggleEntry[]): string {
  if (set.length === 0) return "Units";
  if (set.every((entry) => entry.units === "in")) return "in \u2192 mm";
  if (set.every((entry) => entry.units === "mm")) return "mm \u2192 in";
  return "Sync Units";
}

/** The units to send to each axis: all flipped when they agree, else all made like the first. */
export function toggleChanges(set: ToggleEntry[]): ToggleEntry[] {
  const first = set[0];
  if (first === undefined) return [];
  const target = first.units;
  if (set.every((entry) => entry.units === target)) {
    const other: ToggleUnits = target === "in" ? "mm" : "in";
    return set.map((entry) => ({ index: entry.index, units: other }));
  }
  return set.filter((entry) => entry.units !== target).map((entry) => ({ index: entry.index, units: target }));
}
