// The JSON forms that cross the bridge. Record keys are camelCase; the keys of event payloads are
// snake_case, and records nested inside a payload keep their own camelCase keys.

export type Units = "in" | "ft" | "mm" | "degrees";
export type Precision = "1dp" | "2dp" | "3dp";
export type FractionalMode = "decimal" | "16ths" | "16ths_simplified" | "32nds" | "64ths";
export type BaudRate = "b1200" | "b2400" | "b9600" | "b19200" | "b38400" | "b57600" | "b115200";
export type DeviceType = "daskelV3" | "rilvaneV3" | "rilvaneV4";

export interface LinearAxisConfiguration {
  offset: number;
  datumPreset: number;
  scale: number;
  angleGagePivotDistance: number | null;
}

export type AxisStatus =
  | { type: "none" }
  | { type: "connected"; connected: boolean }
  | { type: "detailed"; connected: boolean; faulted: boolean; low_battery: boolean };

export interface RealAxis {
  name: string;
  linearConfig: LinearAxisConfiguration;
  axialConfig: LinearAxisConfiguration;
  units: Units;
  precision: Precision;
  fractionalMode: FractionalMode;
  status: AxisStatus;
  linearPosition: number | null;
  angularPosition: number | null;
}

export interface DevicePort {
  type: DeviceType;
  comPort: string;
  baudRate: BaudRate;
  fwVersion: string;
}

export interface DefaultPortChanged {
  port: string | null;
}
export interface ConnectedPortChanged {
  port: DevicePort | null;
}
export interface AxisNameChanged {
  axis: number;
  name: string;
}
export interface AxisUnitsChanged {
  axis: number;
  units: Units;
}
export interface AxisPrecisionChanged {
  axis: number;
  precision: Precision;
}
export interface AxisFractionalModeChanged {
  axis: number;
  fractional_mode: FractionalMode;
}
export interface AxisLinearConfigChanged {
  axis: number;
  linear_config: LinearAxisConfiguration;
}
export interface AxisAxialConfigChanged {
  axis: number;
  axial_config: LinearAxisConfiguration;
}
export interface AxisStatusChanged {
  axis: number;
  status: AxisStatus;
}
export interface AxisPositionChanged {
  axis: number;
  linear: number | null;
  angular: number | null;
}
export interface AxisChanged {
  axis: number;
  name: string;
  linear_config: LinearAxisConfiguration;
  units: Units;
  precision: Precision;
  fractional_mode: FractionalMode;
  status: AxisStatus;
}
export interface NumberAxesShownChanged {
  number_axes_shown: number;
}
