import { toast } from "sonner";

import { commandBindings, eventBindings, type ScalvueEvent } from "@/lib/bindings";
import { rejectionText } from "@/lib/errors";
import { whenRegistered } from "@/lib/startup-retry";
import type { RealAxis } from "@/lib/types";
import { conforms, payloadConforms, type Kind } from "@/lib/wire-schema";

import { patchAxis, useAxisStore } from "./axis-store";
import { applyConnectedPort, applyDefaultPort, usePortStore } from "./port-store";

interface AxisPayload {
  axis: number;
}

type Apply = () => void;

const isAxisCount = (count: number) => count >= 1 && count <= 8;

/**
 * Fills both stores from the native side and keeps them following its change events. The
 * listeners are registered before the fetches, and events that arrive before all the results are
 * in wait and are applied after them, in order, so no change slips between a fetch and its
 * listener. Never rejects: a fetch that fails leaves its initial value, and the texts of the
 * failures are returned.
 */
export async function initializeStores(): Promise<string[]> {
  let held: Apply[] | null = [];
  const deliver = (apply: Apply) => (held ? held.push(apply) : apply());

  function on<T>(
    binding: { listen: (handler: (event: ScalvueEvent<T>) => void) => Promise<() => void> },
    name: string,
    apply: (payload: T) => void,
  ): void {
    binding
      .listen((event) => {
        const payload = event.payload;
        if (!payloadConforms(name, payload)) {
          console.error(`Ignored "${name}" with an unexpected payload:`, payload);
          return;
        }
        deliver(() => apply(payload));
      })
      .catch((error: unknown) => console.error(`Failed to listen to "${name}":`, error));
  }

  function onAxis<T extends AxisPayload>(
    binding: { listen: (handler: (event: ScalvueEvent<T>) => void) => Promise<() => void> },
    name: string,
    patch: (payload: T) => Partial<RealAxis>,
  ): void {
    on(binding, name, (payload: T) => {
      if (!patchAxis(payload.axis, patch(payload))) {
        console.error(`Ignored "${name}" for axis ${payload.axis}, which does not exist`);
      }
    });
  }

  on(eventBindings.connectedPortChanged, "connected-port-changed", (p) => applyConnectedPort(p.port));
  on(eventBindings.defaultPortChanged, "default-port-changed", (p) => applyDefaultPort(p.port));
  onAxis(eventBindings.axisNameChanged, "axis-name-changed", (p) => ({ name: p.name }));
  onAxis(eventBindings.axisUnitsChanged, "axis-units-changed", (p) => ({ units: p.units }));
  onAxis(eventBindings.axisPrecisionChanged, "axis-precision-changed", (p) => ({
    precision: p.precision,
  }));
  onAxis(eventBindings.axisFractionalModeChanged, "axis-fractional-mode-changed", (p) => ({
    fractionalMode: p.fractional_mode,
  }));
  onAxis(eventBindings.axisLinearConfigChanged, "axis-linear-config-changed", (p) => ({
    linearConfig: p.linear_config,
  }));
  onAxis(eventBindings.axisAxialConfigChanged, "axis-axial-config-changed", (p) => ({
    axialConfig: p.axial_config,
  }));
  onAxis(eventBindings.axisStatusChanged, "axis-status-changed", (p) => ({ status: p.status }));
  onAxis(eventBindings.axisPositionChanged, "axis-position-changed", (p) => ({
    linearPosition: p.linear,
    angularPosition: p.angular,
  }));
  on(eventBindings.numberAxesShownChanged, "number-axes-shown-changed", (p) => {
    if (isAxisCount(p.number_axes_shown)) useAxisStore.setState({ numberAxesShown: p.number_axes_shown });
    else console.error(`Ignored "number-axes-shown-changed" with ${p.number_axes_shown} axes`);
  });

  const failures: string[] = [];
  async function fetch<T>(what: string, call: () => Promise<T>, kind: Kind): Promise<T | undefined> {
    try {
      const value = await whenRegistered(call);
      if (conforms(kind, value)) return value;
      console.error(`Ignored ${what} of unexpected form:`, value);
      failures.push(`${what}: unexpected form`);
    } catch (error) {
      console.error(`Failed to fetch ${what}:`, error);
      failures.push(`${what}: ${rejectionText(error)}`);
    }
    return undefined;
  }

  const [defaultPort, connectedPort] = await Promise.all([
    fetch("the default port", commandBindings.getDefaultPort, {
      kind: "option",
      of: { kind: "string" },
    }),
    fetch("the connected port", commandBindings.getConnectedPort, {
      kind: "option",
      of: { kind: "ref", name: "DevicePort" },
    }),
  ]);
  usePortStore.setState({
    ...(defaultPort !== undefined && { defaultPort }),
    ...(connectedPort !== undefined && { connectedPort }),
  });

  const [axes, numberAxesShown] = await Promise.all([
    fetch("the axes", commandBindings.getAxes, { kind: "list", of: { kind: "ref", name: "RealAxis" } }),
    fetch("the number of axes shown", commandBindings.getNumberAxesShown, { kind: "u8" }),
  ]);
  if (numberAxesShown !== undefined && !isAxisCount(numberAxesShown)) {
    failures.push(`the number of axes shown: ${numberAxesShown} is not 1 to 8`);
  }
  useAxisStore.setState({
    ...(axes !== undefined && { axes }),
    ...(numberAxesShown !== undefined && isAxisCount(numberAxesShown) && { numberAxesShown }),
  });

  const pending = held;
  held = null;
  for (const apply of pending) apply();

  return failures;
}

/** Reports what the start-up could not load; called once the page, with its toast area, is up. */
export function reportStartupFailures(failures: string[]): void {
  if (failures.length > 0) {
    toast.error("Failed to load settings", { description: failures.join("\n") });
  }
}
