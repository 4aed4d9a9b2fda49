// The page's only route to the native side: one function per native command, in the native
// registration order, and one entry per change event. Nothing is cached, retried or translated
// here; a rejection carries the native error text unchanged.

import { createChannel, emit, invoke, listen, type ScalvueChannel, type ScalvueEvent } from "./bridge";
import type {
  AxisAxialConfigChanged,
  AxisChanged,
  AxisFractionalModeChanged,
  AxisLinearConfigChanged,
  AxisNameChanged,
  AxisPositionChanged,
  AxisPrecisionChanged,
  AxisStatusChanged,
  AxisUnitsChanged,
  ConnectedPortChanged,
  DefaultPortChanged,
  DevicePort,
  FractionalMode,
  LinearAxisConfiguration,
  NumberAxesShownChanged,
  Precision,
  RealAxis,
  Units,
} from "./types";

export { createChannel };
export type { ScalvueChannel, ScalvueEvent };

export const commandBindings = {
  pollAvailablePorts: (
    onRefresh: ScalvueChannel<DevicePort[]>,
    onError: ScalvueChannel<string>,
  ): Promise<null> => invoke("poll_available_ports", { onRefresh, onError }),
  stopTask: (id: number): Promise<null> => invoke("stop_task", { id }),
  getAxes: (): Promise<RealAxis[]> => invoke("get_axes"),
  updateAxisName: (axisIndex: number, name: string): Promise<null> =>
    invoke("update_axis_name", { axisIndex, name }),
  updateAxisUnits: (axisIndex: number, units: Units): Promise<null> =>
    invoke("update_axis_units", { axisIndex, units }),
  updateAxisPrecision: (axisIndex: number, precision: Precision): Promise<null> =>
    invoke("update_axis_precision", { axisIndex, precision }),
  updateAxisFractionalMode: (axisIndex: number, fractionalMode: FractionalMode): Promise<null> =>
    invoke("update_axis_fractional_mode", { axisIndex, fractionalMode }),
  updateAxisLinearConfig: (
    axisIndex: number,
    linearConfig: LinearAxisConfiguration,
  ): Promise<null> => invoke("update_axis_linear_config", { axisIndex, linearConfig }),
  updateAxisAxialConfig: (
    axisIndex: number,
    axialConfig: LinearAxisConfiguration,
  ): Promise<null> => invoke("update_axis_axial_config", { axisIndex, axialConfig }),
  getDefaultPort: (): Promise<string | null> => invoke("get_default_port"),
  getConnectedPort: (): Promise<DevicePort | null> => invoke("get_connected_port"),
  connectToPort: (port: string): Promise<null> => invoke("connect_to_port", { port }),
  disconnectFromPort: (): Promise<null> => invoke("disconnect_from_port"),
  datumAxis: (axisIndex: number): Promise<null> => invoke("datum_axis", { axisIndex }),
  autoconfigureDevice: (): Promise<null> => invoke("autoconfigure_device"),
  getNumberAxesShown: (): Promise<number> => invoke("get_number_axes_shown"),
  updateNumberAxesShown: (numberAxesShown: number): Promise<null> =>
    invoke("update_number_axes_shown", { numberAxesShown }),
};

type Handler<T> = (event: ScalvueEvent<T>) => void;

/** What a window handle offers for events: the same calls as the bridge, bound to that window. */
export interface EventHandle {
  listen<T>(event: string, handler: Handler<T>): Promise<() => void>;
  once<T>(event: string, handler: Handler<T>): Promise<() => void>;
  emit(event: string, payload?: unknown): Promise<void>;
}

export interface EventOperations<T> {
  listen(handler: Handler<T>): Promise<() => void>;
  once(handler: Handler<T>): Promise<() => void>;
  emit(payload: T): Promise<void>;
}

export type EventBinding<T> = EventOperations<T> & ((handle: EventHandle) => EventOperations<T>);

function listenOnce<T>(name: string, handler: Handler<T>): Promise<() => void> {
  let unlisten: (() => void) | undefined;
  let fired = false;
  const registration = listen<T>(name, (event) => {
    if (fired) return;
    fired = true;
    unlisten?.();
    handler(event);
  });
  return registration.then((remove) => {
    unlisten = remove;
    if (fired) remove();
    return remove;
  });
}

function eventBinding<T>(name: string): EventBinding<T> {
  const forHandle = (handle: EventHandle): EventOperations<T> => ({
    listen: (handler) => handle.listen<T>(name, handler),
    once: (handler) => handle.once<T>(name, handler),
    emit: (payload) => handle.emit(name, payload),
  });
  return Object.assign(forHandle, {
    listen: (handler: Handler<T>) => listen<T>(name, handler),
    once: (handler: Handler<T>) => listenOnce<T>(name, handler),
    emit: (payload: T) => emit(name, payload),
  });
}

export const eventBindings = {
  axisAxialConfigChanged: eventBinding<AxisAxialConfigChanged>("axis-axial-config-changed"),
  axisChanged: eventBinding<AxisChanged>("axis-changed"),
  axisFractionalModeChanged: eventBinding<AxisFractionalModeChanged>(
    "axis-fractional-mode-changed",
  ),
  axisLinearConfigChanged: eventBinding<AxisLinearConfigChanged>("axis-linear-config-changed"),
  axisNameChanged: eventBinding<AxisNameChanged>("axis-name-changed"),
  axisPositionChanged: eventBinding<AxisPositionChanged>("axis-position-changed"),
  axisPrecisionChanged: eventBinding<AxisPrecisionChanged>("axis-precision-changed"),
  axisStatusChanged: eventBinding<AxisStatusChanged>("axis-status-changed"),
  axisUnitsChanged: eventBinding<AxisUnitsChanged>("axis-units-changed"),
  connectedPortChanged: eventBinding<ConnectedPortChanged>("connected-port-changed"),
  defaultPortChanged: eventBinding<DefaultPortChanged>("default-port-changed"),
  numberAxesShownChanged: eventBinding<NumberAxesShownChanged>("number-axes-shown-changed"),
};
