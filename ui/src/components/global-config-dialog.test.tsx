import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, test, vi } from "vitest";

import { formatPortLabel } from "@/lib/port-label";
import type { RealAxis } from "@/lib/types";
import { useAxisStore } from "@/stores/axis-store";
import { usePortStore } from "@/stores/port-store";
import { installFakeNative, makeAxis, port, seededAxes, type FakeNative } from "@/test/fake-native";

import { connectButtonState } from "./device-connection-section";
import { GlobalConfigDialog } from "./global-config-dialog";

let native: FakeNative;

beforeEach(() => {
  native = installFakeNative();
  native.answer("poll_available_ports", () => new Promise(() => {}));
});

function openDialog() {
  const user = userEvent.setup();
  const view = render(<GlobalConfigDialog open onOpenChange={() => {}} />);
  return { user, dialog: screen.getByRole("dialog"), ...view };
}

test("port labels", () => {
  expect(formatPortLabel(port("COM5"), false)).toBe("rilvaneV3 @COM5:b115200");
  expect(formatPortLabel(port("COM5"), true)).toBe("rilvaneV3 @COM5:b115200 (default)");
});

describe("connect button", () => {
  test.each([
    ["connecting", true, false, true, false, "Connecting...", "default", true, "none"],
    ["connecting while a port is held", true, true, true, false, "Connecting...", "default", true, "none"],
    ["connected", false, true, false, false, "Disconnect", "destructive", false, "disconnect"],
    ["a port chosen", false, false, true, false, "Connect", "default", false, "connect"],
    ["no port chosen", false, false, false, false, "Connect", "default", true, "none"],
    ["empty list", false, false, true, true, "Connect", "default", true, "none"],
  ] as const)("%s", (_what, connecting, connected, chosen, empty, text, variant, disabled, action) => {
    expect(connectButtonState(connecting, connected, chosen, empty)).toEqual({ text, variant, disabled, action });
  });

  test("the default port is chosen when listed; Connect connects to it and everything waits", async () => {
    usePortStore.setState({ availablePorts: [port("COM3"), port("COM5")], defaultPort: "COM5" });
    const { user, dialog } = openDialog();
    const select = within(dialog).getByRole("combobox", { name: "Port" });
    expect(select).toHaveTextContent("COM5");
    await user.click(within(dialog).getByRole("button", { name: "Connect" }));
    expect(native.calls("connect_to_port")).toEqual([{ port: "COM5" }]);
    expect(within(dialog).getByRole("button", { name: "Connecting..." })).toBeDisabled();
    expect(within(dialog).getByRole("button", { name: "Auto-Configure" })).toBeDisabled();
    expect(select).toHaveAttribute("data-disabled");
  });

  test("while connected the select shows the device without (default) and Auto-Configure works", async () => {
    usePortStore.setState({ connectedPort: port("COM5"), defaultPort: "COM5" });
    vi.spyOn(console, "log").mockImplementation(() => {});
    const { user, dialog } = openDialog();
    expect(within(dialog).getByRole("combobox", { name: "Port" })).toHaveTextContent(/^rilvaneV3 @COM5:b115200$/);
    await user.click(within(dialog).getByRole("button", { name: "Auto-Configure" }));
    expect(native.calls("autoconfigure_device")).toHaveLength(1);
    await vi.waitFor(() => expect(console.log).toHaveBeenCalledWith("Device auto-configured successfully"));
    expect(native.calls("poll_available_ports")).toHaveLength(0);
  });

  test("the list comes from the poll that opening starts and closing stops", async () => {
    const { user, dialog, unmount } = openDialog();
    expect(native.calls("poll_available_ports")).toHaveLength(1);
    const refresh = native.calls("poll_available_ports")[0]?.onRefresh as { onmessage: (m: unknown) => void };
    refresh.onmessage([port("COM3")]);
    await user.click(within(dialog).getByRole("combobox", { name: "Port" }));
    expect((await screen.findAllByRole("option")).map((o) => o.textContent)).toEqual([
      "Select a Tarvimox Device",
      "rilvaneV3 @COM3:b115200",
    ]);
    unmount();
    expect(native.calls("stop_task")).toHaveLength(1);
  });
});

describe("display settings", () => {
  const rows = (dialog: HTMLElement) =>
    ["Axes Displayed", "Units (Linear)", "Inch Precision", "MM Precision"].map(
      (name) => within(dialog).getByRole("combobox", { name }).textContent,
    );

  test.each<[string, Partial<RealAxis>[], string[]]>([
    ["a fresh database", [], ["3", "in", "3dp", "2dp"]],
    ["inches, feet and degrees", [{ units: "in" }, { units: "in", precision: "1dp" }, { units: "ft" }], ["3", "in", "mixed", "2dp"]],
    ["all millimetres", Array(8).fill({ units: "mm", precision: "1dp" }), ["3", "mm", "3dp", "1dp"]],
    ["no linear axes", Array(8).fill({ units: "degrees" }), ["3", "mm", "3dp", "2dp"]],
  ])("values shown: %s", (_what, overrides, shown) => {
    const axes = seededAxes().map((axis, i) => ({ ...axis, ...overrides[i] }));
    useAxisStore.setState({ axes, numberAxesShown: 3 });
    expect(rows(openDialog().dialog)).toEqual(shown);
  });

  test("choosing inches with all eight in millimetres sends eight changes in axis order", async () => {
    useAxisStore.setState({ axes: Array.from({ length: 8 }, () => makeAxis({ units: "mm" })), numberAxesShown: 8 });
    const { user, dialog } = openDialog();
    await user.click(within(dialog).getByRole("combobox", { name: "Units (Linear)" }));
    await user.click(await screen.findByRole("option", { name: "Inches" }));
    expect(native.calls("update_axis_units")).toEqual([0, 1, 2, 3, 4, 5, 6, 7].map((axisIndex) => ({ axisIndex, units: "in" })));
  });

  test("re-choosing the number of axes shown sends it again", async () => {
    useAxisStore.setState({ axes: seededAxes(), numberAxesShown: 4 });
    const { user, dialog } = openDialog();
    await user.click(within(dialog).getByRole("combobox", { name: "Axes Displayed" }));
    await user.click(await screen.findByRole("option", { name: "4 Axes" }));
    expect(native.calls("update_number_axes_shown")).toEqual([{ numberAxesShown: 4 }]);
  });

  test("with no inch axes, Inch Precision sends nothing", async () => {
    useAxisStore.setState({ axes: Array.from({ length: 8 }, () => makeAxis({ units: "mm" })), numberAxesShown: 8 });
    const { user, dialog } = openDialog();
    await user.click(within(dialog).getByRole("combobox", { name: "Inch Precision" }));
    await user.click(await screen.findByRole("option", { name: "0.1" }));
    expect(native.calls("update_axis_precision")).toEqual([]);
  });
});
