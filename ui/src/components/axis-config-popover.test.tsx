import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, test, vi } from "vitest";

import type { RealAxis } from "@/lib/types";
import { useAxisStore } from "@/stores/axis-store";
import { installFakeNative, makeAxis, type FakeNative } from "@/test/fake-native";

import { AxisConfigPopover } from "./axis-config-popover";

let native: FakeNative;

beforeEach(() => {
  native = installFakeNative();
  vi.spyOn(console, "error").mockImplementation(() => {});
});

function Harness({ index }: { index: number }) {
  const axis = useAxisStore((s) => s.axes[index]);
  return axis ? <AxisConfigPopover index={index} axis={axis} /> : null;
}

async function openPanel(axis: RealAxis, index = 0) {
  const axes = Array.from({ length: 8 }, (_, i) => (i === index ? axis : makeAxis({ name: `Axis ${i + 1}` })));
  useAxisStore.setState({ axes });
  const user = userEvent.setup();
  render(<Harness index={index} />);
  await user.click(screen.getByRole("button", { name: "Axis configuration" }));
  const panel = await screen.findByRole("dialog");
  return { user, panel };
}

const rowLabels = (panel: HTMLElement) =>
  [...panel.querySelectorAll("[data-slot=input-group-addon]")].map((addon) => addon.textContent);

const updates = (native: FakeNative) =>
  native.invoke.mock.calls.filter(([cmd]) => cmd.startsWith("update_axis"));

describe("rows", () => {
  test.each<[string, Partial<RealAxis>, string[]]>([
    ["millimetres", { units: "mm" }, ["Name", "Units", "Precision", "Datum Preset (mm)", "Scale"]],
    ["degrees", { units: "degrees" }, ["Name", "Units", "Precision", "Datum Preset (degrees)", "Scale", "Pivot Distance (in)"]],
    ["inches, decimal", { units: "in" }, ["Name", "Units", "Display Mode", "Precision", "Datum Preset (in)", "Scale"]],
    ["inches, 16ths", { units: "in", fractionalMode: "16ths" }, ["Name", "Units", "Display Mode", "Datum Preset (in)", "Scale"]],
    ["feet, decimal", { units: "ft" }, ["Name", "Units", "Display Mode", "Datum Preset (ft)", "Scale"]],
  ])("%s", async (_what, fields, labels) => {
    const { panel } = await openPanel(makeAxis(fields));
    expect(within(panel).getByText("Axis Configuration")).toBeInTheDocument();
    expect(rowLabels(panel)).toEqual(labels);
  });

  test("fields show their values in the field's unit, and ids follow the index", async () => {
    const { panel } = await openPanel(
      makeAxis({ units: "degrees", axialConfig: { offset: 0, datumPreset: 90, scale: 1, angleGagePivotDistance: 215.9 } }),
      3,
    );
    expect(within(panel).getByLabelText("Datum Preset (degrees)")).toHaveValue(90);
    expect(panel.querySelector("#axis-3-pivot-distance")).toHaveValue(8.5);
    expect(panel.querySelector("#axis-3-scale")).toHaveValue(1);
    expect(panel.querySelector("#axis-3-name")).toHaveValue("X");
  });

  test("precision lists three places only for inches, yet shows a held 3dp", async () => {
    const { user, panel } = await openPanel(makeAxis({ units: "mm", precision: "3dp" }));
    const precision = within(panel).getByRole("combobox", { name: "Precision" });
    expect(precision).toHaveTextContent("3 decimal places");
    await user.click(precision);
    expect((await screen.findAllByRole("option")).map((o) => o.textContent)).toEqual([
      "1 decimal place",
      "2 decimal places",
    ]);
  });

  test("pressing the Name label focuses its field", async () => {
    const { user, panel } = await openPanel(makeAxis());
    await user.click(within(panel).getByText("Name"));
    expect(panel.querySelector("#axis-0-name")).toHaveFocus();
  });
});

describe("commits", () => {
  test("tabbing through an untouched panel sends nothing", async () => {
    // Neither 10 mm nor the seeded 215.9 mm pivot survives a round trip through three decimals.
    for (const axis of [
      makeAxis({ units: "in", linearConfig: { offset: 1.5, datumPreset: 10, scale: 1.000004, angleGagePivotDistance: null } }),
      makeAxis({ units: "degrees" }),
      makeAxis({ units: "ft", linearConfig: { offset: 0, datumPreset: 100, scale: 1, angleGagePivotDistance: null } }),
    ]) {
      const { user, panel } = await openPanel(axis);
      within(panel).getByLabelText("Name").focus();
      for (let i = 0; i < 12; i++) await user.tab();
      await user.keyboard("{Escape}");
      expect(updates(native)).toEqual([]);
      document.body.innerHTML = "";
    }
  });

  test.each([
    ["inches", "in", 25.4, "1.000", "2", 50.8],
    ["feet, with the exact factor", "ft", 304.8, "1.000", "0.5", 152.4],
    ["feet, a whole foot", "ft", 0, "0.000", "1", 304.8],
    ["millimetres", "mm", 0, "0.000", "12.5", 12.5],
    ["cleared", "mm", 7, "7.000", "", 0],
  ] as const)("a typed datum preset in %s is sent in millimetres", async (_what, units, stored, shown, typed, sent) => {
    const { user, panel } = await openPanel(
      makeAxis({ units, linearConfig: { offset: 3, datumPreset: stored, scale: 1, angleGagePivotDistance: null } }),
    );
    const field = within(panel).getByLabelText(`Datum Preset (${units})`) as HTMLInputElement;
    expect(field.value).toBe(shown);
    await user.clear(field);
    if (typed) await user.type(field, typed);
    await user.keyboard("{Enter}");
    expect(updates(native)).toEqual([
      ["update_axis_linear_config", { axisIndex: 0, linearConfig: { offset: 3, datumPreset: sent, scale: 1, angleGagePivotDistance: null } }],
    ]);
  });

  test.each([
    ["a scale of 0 becomes 1", "Scale", "0", { scale: 1 }],
    ["a cleared pivot distance removes the gauge", "Pivot Distance (in)", "", { angleGagePivotDistance: null }],
    ["a pivot distance in inches", "Pivot Distance (in)", "4", { angleGagePivotDistance: 101.6 }],
  ] as const)("%s", async (_what, label, typed, change) => {
    const axial = { offset: 0, datumPreset: 90, scale: 2, angleGagePivotDistance: 215.9 };
    const { user, panel } = await openPanel(makeAxis({ units: "degrees", axialConfig: axial }));
    const field = within(panel).getByLabelText(label);
    await user.clear(field);
    if (typed) await user.type(field, typed);
    await user.tab();
    expect(updates(native)).toEqual([["update_axis_axial_config", { axisIndex: 0, axialConfig: { ...axial, ...change } }]]);
  });

  test("a text that is no number is refused and the stored value shown again", async () => {
    const { user, panel } = await openPanel(
      makeAxis({ units: "in", linearConfig: { offset: 0, datumPreset: 25.4, scale: 1, angleGagePivotDistance: null } }),
    );
    const field = within(panel).getByLabelText("Datum Preset (in)") as HTMLInputElement;
    await user.clear(field);
    await user.type(field, "1,5");
    // What a browser reports for a number field holding text that is no number.
    Object.defineProperty(field, "validity", { value: { badInput: true }, configurable: true });
    await user.tab();
    expect(updates(native)).toEqual([]);
    expect(field.value).toBe("1.000");
  });

  test("the name is sent exactly as typed, also empty", async () => {
    const { user, panel } = await openPanel(makeAxis({ name: "X" }));
    const name = within(panel).getByLabelText("Name");
    await user.clear(name);
    await user.tab();
    expect(updates(native)).toEqual([["update_axis_name", { axisIndex: 0, name: "" }]]);
  });

  test("choosing degrees for an axis without a pivot sends the units, then the pivot default", async () => {
    const axial = { offset: 0, datumPreset: 90, scale: 1, angleGagePivotDistance: null };
    const { user, panel } = await openPanel(makeAxis({ units: "mm", axialConfig: axial }));
    await user.click(within(panel).getByRole("combobox", { name: "Units" }));
    await user.click(await screen.findByRole("option", { name: "Degrees" }));
    await vi.waitFor(() => expect(updates(native)).toHaveLength(2));
    expect(updates(native)).toEqual([
      ["update_axis_units", { axisIndex: 0, units: "degrees" }],
      ["update_axis_axial_config", { axisIndex: 0, axialConfig: { ...axial, angleGagePivotDistance: 85.75 } }],
    ]);
  });

  test("choosing the units the axis has sends nothing", async () => {
    const { user, panel } = await openPanel(makeAxis({ units: "in" }));
    await user.click(within(panel).getByRole("combobox", { name: "Units" }));
    await user.click(await screen.findByRole("option", { name: "Inches" }));
    expect(updates(native)).toEqual([]);
  });
});
