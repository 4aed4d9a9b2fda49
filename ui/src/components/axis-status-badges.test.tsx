import { AlertCircleIcon, BatteryLowIcon, UnplugIcon, WifiOff01Icon } from "@hugeicons/core-free-icons";
import { render, screen } from "@testing-library/react";
import { describe, expect, test } from "vitest";

import { Icon, type IconSvgElement } from "@/components/ui/icon";
import type { AxisStatus } from "@/lib/types";
import { usePortStore } from "@/stores/port-store";
import { port } from "@/test/fake-native";

import { AxisStatusBadges } from "./axis-status-badges";

function iconMarkup(icon: IconSvgElement): string {
  const { container } = render(<Icon icon={icon} strokeWidth={2} />);
  const markup = container.querySelector("svg")!.innerHTML;
  container.remove();
  return markup;
}

function badges(status: AxisStatus) {
  const { container } = render(<AxisStatusBadges status={status} />);
  return [...container.querySelectorAll("[data-slot=badge]")].map((badge) => ({
    text: badge.textContent,
    icon: badge.querySelector("svg")!.innerHTML,
  }));
}

describe("status badges", () => {
  test.each<[string, AxisStatus, string[]]>([
    ["no status", { type: "none" }, ["Disconnected"]],
    ["connectivity only, lost", { type: "connected", connected: false }, ["Disconnected"]],
    ["connectivity only, present", { type: "connected", connected: true }, []],
    ["detailed, all well", { type: "detailed", connected: true, faulted: false, low_battery: false }, []],
    ["detailed, all true", { type: "detailed", connected: true, faulted: true, low_battery: true }, ["Low Battery", "Faulted"]],
    ["detailed, all wrong", { type: "detailed", connected: false, faulted: true, low_battery: true }, ["Disconnected", "Low Battery", "Faulted"]],
  ])("%s", (_what, status, expected) => {
    expect(badges(status).map((b) => b.text)).toEqual(expected);
  });

  test("each badge carries its icon; disconnected is a plug on a wired device and struck Wi-Fi otherwise", () => {
    const all: AxisStatus = { type: "detailed", connected: false, faulted: true, low_battery: true };
    expect(badges(all).map((b) => b.icon)).toEqual([
      iconMarkup(WifiOff01Icon),
      iconMarkup(BatteryLowIcon),
      iconMarkup(AlertCircleIcon),
    ]);
    usePortStore.setState({ connectedPort: port("/dev/ttyS0", "daskelV3") });
    expect(badges({ type: "none" })[0]?.icon).toBe(iconMarkup(UnplugIcon));
    usePortStore.setState({ connectedPort: port("COM5", "rilvaneV4") });
    expect(badges({ type: "none" })[0]?.icon).toBe(iconMarkup(WifiOff01Icon));
    expect(screen.queryAllByText("Disconnected").length).toBeGreaterThan(0);
  });
});
