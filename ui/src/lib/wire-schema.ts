// The wire contract in data: the shape of every named type, the arguments and result of every
// command, and the payload of every event. Event payloads are checked against it before a store
// takes them, and the contract test holds it against the native descriptions.

export type Kind =
  | { kind: "usize" }
  | { kind: "u8" }
  | { kind: "u32" }
  | { kind: "f64" }
  | { kind: "bool" }
  | { kind: "string" }
  | { kind: "unit" }
  | { kind: "option"; of: Kind }
  | { kind: "list"; of: Kind }
  | { kind: "ref"; name: string }
  | { kind: "channel"; of: Kind };

export interface Field {
  key: string;
  type: Kind;
}

export type TypeDefinition =
  | { kind: "enum"; values: string[] }
  | { kind: "struct"; fields: Field[] }
  | { kind: "tagged"; tag: string; variants: { tag: string; fields: Field[] }[] };

const usize: Kind = { kind: "usize" };
const u8: Kind = { kind: "u8" };
const u32: Kind = { kind: "u32" };
const f64: Kind = { kind: "f64" };
const bool: Kind = { kind: "bool" };
const string: Kind = { kind: "string" };
const unit: Kind = { kind: "unit" };
const option = (of: Kind): Kind => ({ kind: "option", of });
const list = (of: Kind): Kind => ({ kind: "list", of });
const ref = (name: string): Kind => ({ kind: "ref", name });
const channel = (of: Kind): Kind => ({ kind: "channel", of });
const field = (key: string, type: Kind): Field => ({ key, type });

const devicePortFields = [
  field("comPort", string),
  field("baudRate", ref("SerialBaudRate")),
  field("fwVersion", string),
];
const linearConfig = ref("LinearAxisConfiguration");

export const wireTypes: Record<string, TypeDefinition> = {
  Units: { kind: "enum", values: ["in", "ft", "mm", "degrees"] },
  Precision: { kind: "enum", values: ["1dp", "2dp", "3dp"] },
  FractionalMode: {
    kind: "enum",
    values: ["decimal", "16ths", "16ths_simplified", "32nds", "64ths"],
  },
  SerialBaudRate: {
    kind: "enum",
    values: ["b1200", "b2400", "b9600", "b19200", "b38400", "b57600", "b115200"],
  },
  LinearAxisConfiguration: {
    kind: "struct",
    fields: [
      field("offset", f64),
      field("datumPreset", f64),
      field("scale", f64),
      field("angleGagePivotDistance", option(f64)),
    ],
  },
  AxisStatus: {
    kind: "tagged",
    tag: "type",
    variants: [
      { tag: "none", fields: [] },
      { tag: "connected", fields: [field("connected", bool)] },
      {
        tag: "detailed",
        fields: [field("connected", bool), field("faulted", bool), field("low_battery", bool)],
      },
    ],
  },
  DevicePort: {
    kind: "tagged",
    tag: "type",
    variants: [
      { tag: "daskelV3", fields: devicePortFields },
      { tag: "rilvaneV3", fields: devicePortFields },
      { tag: "rilvaneV4", fields: devicePortFields },
    ],
  },
  RealAxis: {
    kind: "struct",
    fields: [
      field("name", string),
      field("linearConfig", linearConfig),
      field("axialConfig", linearConfig),
      field("units", ref("Units")),
      field("precision", ref("Precision")),
      field("fractionalMode", ref("FractionalMode")),
      field("status", ref("AxisStatus")),
      field("linearPosition", option(f64)),
      field("angularPosition", option(f64)),
    ],
  },
};

export interface CommandSignature {
  name: string;
  arguments: Field[];
  result: Kind;
}

/** Every native command in registration order, as the bindings invoke it. */
export const commandSignatures: CommandSignature[] = [
  {
    name: "poll_available_ports",
    arguments: [
      field("onRefresh", channel(list(ref("DevicePort")))),
      field("onError", channel(string)),
    ],
    result: unit,
  },
  { name: "stop_task", arguments: [field("id", u32)], result: unit },
  { name: "get_axes", arguments: [], result: list(ref("RealAxis")) },
  {
    name: "update_axis_name",
    arguments: [field("axisIndex", usize), field("name", string)],
    result: unit,
  },
  {
    name: "update_axis_units",
    arguments: [field("axisIndex", usize), field("units", ref("Units"))],
    result: unit,
  },
  {
    name: "update_axis_precision",
    arguments: [field("axisIndex", usize), field("precision", ref("Precision"))],
    result: unit,
  },
  {
    name: "update_axis_fractional_mode",
    arguments: [field("axisIndex", usize), field("fractionalMode", ref("FractionalMode"))],
    result: unit,
  },
  {
    name: "update_axis_linear_config",
    arguments: [field("axisIndex", usize), field("linearConfig", linearConfig)],
    result: unit,
  },
  {
    name: "update_axis_axial_config",
    arguments: [field("axisIndex", usize), field("axialConfig", linearConfig)],
    result: unit,
  },
  { name: "get_default_port", arguments: [], result: option(string) },
  { name: "get_connected_port", arguments: [], result: option(ref("DevicePort")) },
  { name: "connect_to_port", arguments: [field("port", string)], result: unit },
  { name: "disconnect_from_port", arguments: [], result: unit },
  { name: "datum_axis", arguments: [field("axisIndex", usize)], result: unit },
  { name: "autoconfigure_device", arguments: [], result: unit },
  { name: "get_number_axes_shown", arguments: [], result: u8 },
  {
    name: "update_number_axes_shown",
    arguments: [field("numberAxesShown", u8)],
    result: unit,
  },
];

export interface EventSignature {
  name: string;
  payload: string;
  fields: Field[];
}

const axis = field("axis", usize);

/** Every change event, with its payload's snake_case keys in order. */
export const eventSignatures: EventSignature[] = [
  { name: "default-port-changed", payload: "DefaultPortChanged", fields: [field("port", option(string))] },
  {
    name: "connected-port-changed",
    payload: "ConnectedPortChanged",
    fields: [field("port", option(ref("DevicePort")))],
  },
  { name: "axis-name-changed", payload: "AxisNameChanged", fields: [axis, field("name", string)] },
  {
    name: "axis-linear-config-changed",
    payload: "AxisLinearConfigChanged",
    fields: [axis, field("linear_config", linearConfig)],
  },
  {
    name: "axis-axial-config-changed",
    payload: "AxisAxialConfigChanged",
    fields: [axis, field("axial_config", linearConfig)],
  },
  {
    name: "axis-units-changed",
    payload: "AxisUnitsChanged",
    fields: [axis, field("units", ref("Units"))],
  },
  {
    name: "axis-precision-changed",
    payload: "AxisPrecisionChanged",
    fields: [axis, field("precision", ref("Precision"))],
  },
  {
    name: "axis-fractional-mode-changed",
    payload: "AxisFractionalModeChanged",
    fields: [axis, field("fractional_mode", ref("FractionalMode"))],
  },
  {
    name: "axis-status-changed",
    payload: "AxisStatusChanged",
    fields: [axis, field("status", ref("AxisStatus"))],
  },
  {
    name: "axis-position-changed",
    payload: "AxisPositionChanged",
    fields: [axis, field("linear", option(f64)), field("angular", option(f64))],
  },
  {
    name: "axis-changed",
    payload: "AxisChanged",
    fields: [
      axis,
      field("name", string),
      field("linear_config", linearConfig),
      field("units", ref("Units")),
      field("precision", ref("Precision")),
      field("fractional_mode", ref("FractionalMode")),
      field("status", ref("AxisStatus")),
    ],
  },
  {
    name: "number-axes-shown-changed",
    payload: "NumberAxesShownChanged",
    fields: [field("number_axes_shown", u8)],
  },
];

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function fieldsConform(fields: Field[], value: Record<string, unknown>): boolean {
  return fields.every((f) => f.key in value && conforms(f.type, value[f.key]));
}

function definitionConforms(definition: TypeDefinition, value: unknown): boolean {
  switch (definition.kind) {
    case "enum":
      return typeof value === "string" && definition.values.includes(value);
    case "struct":
      return isRecord(value) && fieldsConform(definition.fields, value);
    case "tagged": {
      if (!isRecord(value)) return false;
      const variant = definition.variants.find((v) => v.tag === value[definition.tag]);
      return variant !== undefined && fieldsConform(variant.fields, value);
    }
  }
}

const integerLimits = { usize: Number.MAX_SAFE_INTEGER, u8: 0xff, u32: 0xffffffff };

/** Whether a JSON value has the shape that `kind` describes. */
export function conforms(kind: Kind, value: unknown): boolean {
  switch (kind.kind) {
    case "usize":
    case "u8":
    case "u32":
      return Number.isInteger(value) && (value as number) >= 0 && (value as number) <= integerLimits[kind.kind];
    case "f64":
      return typeof value === "number";
    case "bool":
      return typeof value === "boolean";
    case "string":
      return typeof value === "string";
    case "unit":
      return value === null || value === undefined;
    case "option":
      return value === null || conforms(kind.of, value);
    case "list":
      return Array.isArray(value) && value.every((item) => conforms(kind.of, item));
    case "ref": {
      const definition = wireTypes[kind.name];
      return definition !== undefined && definitionConforms(definition, value);
    }
    case "channel":
      return false;
  }
}

/** Whether an event's payload has every key of its signature, each of the right shape. */
export function payloadConforms(eventName: string, payload: unknown): boolean {
  const signature = eventSignatures.find((e) => e.name === eventName);
  return signature !== undefined && isRecord(payload) && fieldsConform(signature.fields, payload);
}
