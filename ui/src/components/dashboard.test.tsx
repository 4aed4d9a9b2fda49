import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, test, vi } from "vitest";

import { columnCount } from "@/lib/dashboard-layout";
import type { Units } from "@/lib/types";
import { useAxisStore } from "@/stores/axis-store";
import { installFakeNative, makeAxis, seededAxes, type FakeNative } from "@/test/fake-native";

import { Dashboard } from "./dashboard";

let native: FakeNative;
let reportSize: (width: number, height: number) => void;

beforeEach(() => {
  native = installFakeNative();
  vi.stubGlobal(
    "ResizeObserver",
    class {
      constructor(callback: ResizeObserverCallback) {
        reportSize = (width, height) =>
          callback([{ contentRect: { width, height } } as ResizeObserverEntry], this as unknown as ResizeObserver);
      }
      observe() {}
      disconnect() {}
    },
  );
  return () => vi.unstubAllGlobals();
});

describe("column rule", () => {
  test.each([
    ["nothing measured yet", 0, 0, 8, 1],
    ["wide and landscape", 1300, 600, 8, 2],
    ["exactly 1200 wide qualifies", 1200, 700, 8, 2],
    ["just under 1200 wide", 1199, 400, 8, 1],
    ["height exactly two thirds of the width", 1200, 800, 8, 1],
    ["one axis shown", 2000, 500, 1, 1],
    ["two axes shown", 2000, 500, 2, 2],
  ])("%s", (_what, width, height, shown, columns) => {
    expect(columnCount(width, height, shown)).toBe(columns);
  });

  test("the grid takes two columns once a resize settles", async () => {
    useAxisStore.setState({ axes: seededAxes(), numberAxesShown: 4 });
    render(<Dashboard />);
    const grid = screen.getByTestId("axis-grid");
    expect(grid).toHaveAttribute("data-columns", "1");
    act(() => {
      reportSize(800, 600);
      reportSize(1400, 700);
    });
    await waitFor(() => expect(grid).toHaveAttribute("data-columns", "2"));
    expect(grid.style.gridTemplateColumns).toBe("repeat(2, minmax(0, 1fr))");
    expect(grid.style.gridTemplateRows).toBe("repeat(2, minmax(0, 1fr))");
  });
});

test("a fresh start shows the three seeded cards", () => {
  useAxisStore.setState({ axes: seededAxes(), numberAxesShown: 3 });
  render(<Dashboard />);
  expect([...document.querySelectorAll("[data-slot=card-title]")].map((t) => t.textContent)).toEqual(["X", "Y", "Angle"]);
  expect(screen.getAllByText("NoEnc")).toHaveLength(3);
});

describe("units toggle", () => {
  const withUnits = (units: Units[]) =>
    useAxisStore.setState({ axes: units.map((u, i) => makeAxis({ name: `A${i}`, units: u })), numberAxesShown: 2 });

  test.each<[string, Units[], string, [number, Units][]]>([
    ["all inches, hidden ones too", ["in", "in", "ft", "in"], "in \u2192 mm", [[0, "mm"], [1, "mm"], [3, "mm"]]],
    ["all millimetres", ["mm", "degrees", "mm"], "mm \u2192 in", [[0, "in"], [2, "in"]]],
    ["mixed, made like the first", ["in", "mm", "in", "ft", "degrees"], "Sync Units", [[1, "in"]]],
    ["only feet and degrees", ["ft", "degrees"], "Units", []],
  ])("%s", async (_what, units, label, sent) => {
    withUnits(units);
    const user = userEvent.setup();
    render(<Dashboard />);
    await user.click(screen.getByRole("button", { name: label }));
    expect(native.calls("update_axis_units")).toEqual(sent.map(([axisIndex, u]) => ({ axisIndex, units: u })));
  });
});

test("Datum sends the card's index", async () => {
  useAxisStore.setState({ axes: seededAxes(), numberAxesShown: 3 });
  const user = userEvent.setup();
  render(<Dashboard />);
  await user.click(screen.getAllByRole("button", { name: "Datum" })[2]!);
  expect(native.calls("datum_axis")).toEqual([{ axisIndex: 2 }]);
});
