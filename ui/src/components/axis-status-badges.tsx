import { AlertCircleIcon, BatteryLowIcon, UnplugIcon, WifiOff01Icon } from "@hugeicons/core-free-icons";
import { memo, type CSSProperties } from "react";

import { Badge } from "@/components/ui/badge";
import { Icon } from "@/components/ui/icon";
import type { AxisStatus } from "@/lib/types";
import { usePortStore } from "@/stores/port-store";

const kBadgeStyle: CSSProperties = {
  height: "clamp(14px, 3cqh, 20px)",
  fontSize: "clamp(8px, 1.6cqh, 11px)",
  paddingInline: "clamp(6px, 1.2cqh, 8px)",
};

export function statusFlags(status: AxisStatus) {
  return {
    connected: status.type === "none" ? false : status.connected,
    lowBattery: status.type === "detailed" ? status.low_battery : false,
    faulted: status.type === "detailed" ? status.faulted : false,
  };
}

// Kept as it is while only the position of its axis changes, hundreds of times a second.
export const AxisStatusBadges = memo(function AxisStatusBadges({ status }: { status: AxisStatus }) {
  const wired = usePortStore((s) => s.connectedPort?.type === "daskelV3");
  const { connected, lowBattery, faulted } = statusFlags(status);
  const badges = [
    !connected && { label: "Disconnected", icon: wired ? UnplugIcon : WifiOff01Icon },
    lowBattery && { label: "Low Battery", icon: BatteryLowIcon },
    faulted && { label: "Faulted", icon: AlertCircleIcon },
  ].filter((badge) => badge !== false);

  if (badges.length === 0) return null;
  return (
    <div className="flex flex-wrap" style={{ gap: "clamp(2px, 0.5cqh, 4px)" }}>
      {badges.map((badge) => (
        <Badge key={badge.label} variant="destructive" style={kBadgeStyle}>
          <Icon icon={badge.icon} strokeWidth={2} data-icon="inline-start" />
          {badge.label}
        </Badge>
      ))}
    </div>
  );
});
