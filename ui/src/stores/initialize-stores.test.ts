import { beforeEach, describe, expect, test, vi } from "vitest";

import { kNotReadyPauseMs } from "@/lib/startup-retry";
import { installFakeNative, makeAxis, notManaged, port, seededAxes, type FakeNative } from "@/test/fake-native";

import { useAxisStore } from "./axis-store";
import { initializeStores } from "./initialize-stores";
import { usePortStore } from "./port-store";

let native: FakeNative;
let consoleError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  native = installFakeNative();
  native.answer("get_default_port", "COM5");
  native.answer("get_connected_port", null);
  native.answer("get_axes", seededAxes());
  native.answer("get_number_axes_shown", 3);
  consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
});

describe("start-up", () => {
  test("fills both stores from the four fetches", async () => {
    expect(await initializeStores()).toEqual([]);
    expect(usePortStore.getState().defaultPort).toBe("COM5");
    expect(useAxisStore.getState().axes.map((a) => a.name)).toEqual(seededAxes().map((a) => a.name));
    expect(useAxisStore.getState().numberAxesShown).toBe(3);
    expect(native.listening("axis-changed")).toBe(false);
  });

  test("fetches refused before the native state is registered are retried, and events meanwhile applied after", async () => {
    vi.useFakeTimers();
    let refusals = 4;
    native.answer("get_axes", () => (refusals-- > 0 ? Promise.reject(notManaged("state", "get_axes")) : seededAxes()));
    const done = initializeStores();
    await vi.advanceTimersByTimeAsync(kNotReadyPauseMs);
    native.emit("axis-name-changed", { axis: 0, name: "Table" });
    native.emit("number-axes-shown-changed", { number_axes_shown: 5 });
    await vi.advanceTimersByTimeAsync(kNotReadyPauseMs * 4);

    expect(await done).toEqual([]);
    expect(native.calls("get_axes")).toHaveLength(5);
    expect(useAxisStore.getState().axes[0]?.name).toBe("Table");
    expect(useAxisStore.getState().numberAxesShown).toBe(5);
  });

  test("a fetch refused for another reason is reported and the page still starts", async () => {
    native.answer("get_number_axes_shown", () => Promise.reject("database gone"));
    const failures = await initializeStores();
    expect(failures).toEqual(["the number of axes shown: database gone"]);
    expect(useAxisStore.getState().axes).toHaveLength(8);
    expect(useAxisStore.getState().numberAxesShown).toBe(8);
  });
});

describe("events", () => {
  beforeEach(async () => {
    await initializeStores();
  });

  test.each([
    ["axis-name-changed", { axis: 1, name: "Fence" }, { name: "Fence" }],
    ["axis-units-changed", { axis: 1, units: "mm" }, { units: "mm" }],
    ["axis-precision-changed", { axis: 1, precision: "1dp" }, { precision: "1dp" }],
    ["axis-fractional-mode-changed", { axis: 1, fractional_mode: "64ths" }, { fractionalMode: "64ths" }],
    [
      "axis-linear-config-changed",
      { axis: 1, linear_config: { offset: 1, datumPreset: 2, scale: 3, angleGagePivotDistance: null } },
      { linearConfig: { offset: 1, datumPreset: 2, scale: 3, angleGagePivotDistance: null } },
    ],
    [
      "axis-axial-config-changed",
      { axis: 1, axial_config: { offset: 0, datumPreset: 90, scale: 1, angleGagePivotDistance: 85.75 } },
      { axialConfig: { offset: 0, datumPreset: 90, scale: 1, angleGagePivotDistance: 85.75 } },
    ],
    [
      "axis-status-changed",
      { axis: 1, status: { type: "detailed", connected: true, faulted: false, low_battery: true } },
      { status: { type: "detailed", connected: true, faulted: false, low_battery: true } },
    ],
    ["axis-position-changed", { axis: 1, linear: 0, angular: null }, { linearPosition: 0, angularPosition: null }],
  ])("%s replaces its fields of that axis only", (event, payload, fields) => {
    const before = useAxisStore.getState().axes;
    native.emit(event, payload);
    const after = useAxisStore.getState().axes;
    expect(after[1]).toEqual({ ...before[1], ...fields });
    expect(after.filter((_, i) => i !== 1)).toEqual(before.filter((_, i) => i !== 1));
    expect(after[0]).toBe(before[0]);
  });

  test("a position event with both values null clears both", () => {
    native.emit("axis-position-changed", { axis: 2, linear: 5, angular: 90 });
    native.emit("axis-position-changed", { axis: 2, linear: null, angular: null });
    expect(useAxisStore.getState().axes[2]).toMatchObject({ linearPosition: null, angularPosition: null });
  });

  test("port events set the ports", () => {
    native.emit("default-port-changed", { port: "COM7" });
    native.emit("connected-port-changed", { port: port("COM7") });
    expect(usePortStore.getState()).toMatchObject({ defaultPort: "COM7", connectedPort: port("COM7") });
  });

  test.each([
    ["an axis index no axis has", "axis-name-changed", { axis: 8, name: "Ghost" }],
    ["a negative axis index", "axis-units-changed", { axis: -1, units: "mm" }],
    ["a missing key", "axis-position-changed", { axis: 0, linear: 3 }],
    ["a wrong type", "axis-precision-changed", { axis: 0, precision: 3 }],
    ["an unknown enumeration text", "axis-units-changed", { axis: 0, units: "MM" }],
    ["a config missing a member", "axis-linear-config-changed", { axis: 0, linear_config: { offset: 0 } }],
    ["a status of unknown type", "axis-status-changed", { axis: 0, status: { type: "maybe" } }],
    ["no payload at all", "axis-name-changed", null],
    ["a number shown of wrong type", "number-axes-shown-changed", { number_axes_shown: "4" }],
    ["a number shown out of range", "number-axes-shown-changed", { number_axes_shown: 9 }],
    ["a port of wrong form", "connected-port-changed", { port: { comPort: "COM1" } }],
  ])("%s leaves the state as it was and is logged", (_what, event, payload) => {
    const axes = useAxisStore.getState();
    const ports = usePortStore.getState();
    native.emit(event, payload);
    expect(useAxisStore.getState()).toBe(axes);
    expect(usePortStore.getState()).toBe(ports);
    expect(consoleError).toHaveBeenCalled();
  });

  test("a number of axes shown replaces the store's whatever the axes hold", () => {
    useAxisStore.setState({ axes: [makeAxis()] });
    native.emit("number-axes-shown-changed", { number_axes_shown: 7 });
    expect(useAxisStore.getState().numberAxesShown).toBe(7);
  });
});
