import type { DevicePort } from "./types";

/** rilvaneV3 @COM5:b115200, with " (default)" for the default port. */
export function formatPortLabel(port: DevicePort, isDefault: boolean): string {
  return `${port.type} @${port.comPort}:${port.baudRate}${isDefault ? " (default)" : ""}`;
}
