import { SelectItem } from "@/components/ui/select";
import { commandBindings } from "@/lib/bindings";
import type { Precision, RealAxis, Units } from "@/lib/types";
import { useAxisStore } from "@/stores/axis-store";

import { LabelledSelect } from "./labelled-select";

const kAxisCounts = ["1", "2", "3", "4", "5", "6", "7", "8"];
const kPrecisionOptions: [Precision, string][] = [
  ["1dp", "0.1"],
  ["2dp", "0.01"],
  ["3dp", "0.001"],
];

interface IndexedAxis {
  index: number;
  axis: RealAxis;
}

/** The one value every axis shares, `fallback` when there are none, else "mixed". */
export function commonValue<T extends string>(values: T[], fallback: T): T | "mixed" {
  const first = values[0];
  if (first === undefined) return fallback;
  return values.every((value) => value === first) ? first : "mixed";
}

async function applyToEach(targets: IndexedAxis[], send: (index: number) => Promise<null>) {
  // Issued in axis order, all at once; a refused one does not stop the others.
  await Promise.allSettled(targets.map(({ index }) => send(index)));
}

export function DisplaySettingsSection({ numberAxesShown }: { numberAxesShown: number }) {
  const axes = useAxisStore((s) => s.axes);
  const indexed = axes.map((axis, index) => ({ index, axis }));
  const linear = indexed.filter(({ axis }) => axis.units === "mm" || axis.units === "in");
  const inch = indexed.filter(({ axis }) => axis.units === "in");
  const millimetre = indexed.filter(({ axis }) => axis.units === "mm");

  const unitsValue = commonValue(linear.map(({ axis }) => axis.units), "mm");
  const inchPrecision = commonValue(inch.map(({ axis }) => axis.precision), "3dp");
  const mmPrecision = commonValue(millimetre.map(({ axis }) => axis.precision), "2dp");

  const chooseCount = (choice: string | null) => {
    const count = Number.parseInt(choice ?? "", 10);
    if (count >= 1 && count <= 8) {
      commandBindings
        .updateNumberAxesShown(count)
        .catch((error: unknown) => console.error("Axes displayed change failed:", error));
    }
  };
  const chooseUnits = (choice: string | null) => {
    if (choice !== "mm" && choice !== "in") return;
    const units: Units = choice;
    void applyToEach(
      linear.filter(({ axis }) => axis.units !== units),
      (index) => commandBindings.updateAxisUnits(index, units),
    );
  };
  const choosePrecision = (targets: IndexedAxis[]) => (choice: string | null) => {
    const option = kPrecisionOptions.find(([value]) => value === choice);
    if (!option) return;
    const precision = option[0];
    void applyToEach(
      targets.filter(({ axis }) => axis.precision !== precision),
      (index) => commandBindings.updateAxisPrecision(index, precision),
    );
  };

  const precisionItems = (
    <>
      {kPrecisionOptions.map(([value, label]) => (
        <SelectItem key={value} value={value}>
          {label}
        </SelectItem>
      ))}
      <SelectItem value="mixed" disabled>
        Mixed
      </SelectItem>
    </>
  );

  return (
    <section className="flex flex-col gap-3">
      <h3 className="font-medium">Display Settings</h3>
      <LabelledSelect<string> label="Axes Displayed" value={String(numberAxesShown)} onValueChange={chooseCount}>
        {kAxisCounts.map((count) => (
          <SelectItem key={count} value={count}>
            {count} {count === "1" ? "Axis" : "Axes"}
          </SelectItem>
        ))}
      </LabelledSelect>
      <LabelledSelect<string> label="Units (Linear)" value={unitsValue} onValueChange={chooseUnits}>
        <SelectItem value="mm">Millimeters</SelectItem>
        <SelectItem value="in">Inches</SelectItem>
        <SelectItem value="mixed" disabled>
          Mixed
        </SelectItem>
      </LabelledSelect>
      <LabelledSelect<string> label="Inch Precision" value={inchPrecision} onValueChange={choosePrecision(inch)}>
        {precisionItems}
      </LabelledSelect>
      <LabelledSelect<string> label="MM Precision" value={mmPrecision} onValueChange={choosePrecision(millimetre)}>
        {precisionItems}
      </LabelledSelect>
    </section>
  );
}
