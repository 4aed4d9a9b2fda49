// A stand-in for the shell's bridge: commands answer through per-name handlers, events and
// channel messages are delivered by the test.
import { vi } from "vitest";

import type { ScalvueBridge, ScalvueChannel, ScalvueEvent } from "@/lib/bridge";
import type { DevicePort, RealAxis } from "@/lib/types";

type CommandHandler = (args: Record<string, unknown>) => unknown;

export interface FakeNative {
  invoke: ReturnType<typeof vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>>;
  /** Sets how a command answers: a value, or a function of the arguments that may throw or return a promise. */
  answer(cmd: string, handler: CommandHandler | unknown): void;
  emit(event: string, payload: unknown): void;
  listening(event: string): boolean;
  calls(cmd: string): Record<string, unknown>[];
}

export const notManaged = (key: string, command: string) =>
  `State \`${key}\` of command \`${command}\` is not managed; it must be registered before the command is used`;

export function installFakeNative(): FakeNative {
  const handlers = new Map<string, CommandHandler>();
  const listeners = new Map<string, ((e: ScalvueEvent<unknown>) => void)[]>();
  let nextChannel = 1;
  let nextEvent = 1;

  class Channel<T> implements ScalvueChannel<T> {
    readonly id = nextChannel++;
    onmessage: (message: T) => void = () => {};
    toJSON() {
      return `__CHANNEL__:${this.id}`;
    }
  }

  const invoke = vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
    const handler = handlers.get(cmd);
    return handler ? await handler(args) : null;
  });

  const bridge = {
    invoke,
    listen: async (event: string, handler: (e: ScalvueEvent<unknown>) => void) => {
      listeners.set(event, [...(listeners.get(event) ?? []), handler]);
      return () => listeners.set(event, (listeners.get(event) ?? []).filter((h) => h !== handler));
    },
    emit: () => Promise.reject("Command plugin:event|emit not found"),
    Channel,
  } as unknown as ScalvueBridge;
  Object.defineProperty(window, "__SCALVUE__", { value: bridge, configurable: true });

  return {
    invoke: invoke as FakeNative["invoke"],
    answer(cmd, handler) {
      handlers.set(cmd, typeof handler === "function" ? (handler as CommandHandler) : () => handler);
    },
    emit(event, payload) {
      for (const handler of listeners.get(event) ?? []) handler({ event, id: nextEvent++, payload });
    },
    listening: (event) => (listeners.get(event)?.length ?? 0) > 0,
    calls: (cmd) => invoke.mock.calls.filter(([name]) => name === cmd).map(([, args]) => args ?? {}),
  };
}

export function makeAxis(overrides: Partial<RealAxis> = {}): RealAxis {
  return {
    name: "X",
    linearConfig: { offset: 0, datumPreset: 0, scale: 1, angleGagePivotDistance: null },
    axialConfig: { offset: 0, datumPreset: 90, scale: 1, angleGagePivotDistance: 215.9 },
    units: "in",
    precision: "3dp",
    fractionalMode: "decimal",
    status: { type: "none" },
    linearPosition: null,
    angularPosition: null,
    ...overrides,
  };
}

/** The eight rows a fresh database holds. */
export function seededAxes(): RealAxis[] {
  const names = ["X", "Y", "Angle", "Axis 4", "Axis 5", "Axis 6", "Axis 7", "Axis 8"];
  return names.map((name, i) => makeAxis({ name, units: i === 2 ? "degrees" : "in" }));
}

export const port = (comPort: string, type: DevicePort["type"] = "rilvaneV3"): DevicePort => ({
  type,
  comPort,
  baudRate: "b115200",
  fwVersion: "3.1",
});
