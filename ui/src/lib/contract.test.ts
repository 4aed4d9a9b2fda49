// Holds the bindings against the native side's own descriptions: the JSON that scalvue-describe
// prints (file named by SCALVUE_DESCRIPTIONS) or, where that program is not built, the native
// command and event tables read from the C++ sources.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { beforeAll, describe, expect, test, vi } from "vitest";

import { initializeStores } from "@/stores/initialize-stores";
import { installFakeNative } from "@/test/fake-native";

import { commandBindings, createChannel, eventBindings } from "./bindings";
import type { DevicePort } from "./types";
import {
  commandSignatures,
  eventSignatures,
  wireTypes,
  type Kind,
  type TypeDefinition,
} from "./wire-schema";

interface DescribedArgument {
  key: string;
  type?: unknown;
}
interface Descriptions {
  commands: { name: string; arguments: DescribedArgument[]; result?: { ok: unknown } }[];
  events: { name: string; payload: string; keys: string[] }[];
  types?: Record<string, unknown>;
}

// The tests run from ui/; the native sources lie beside it.
const repoRoot = join(process.cwd(), "..");

/** The command and event tables as the C++ sources declare them. */
function descriptionsFromSources(): Descriptions {
  const table = readFileSync(join(repoRoot, "src/commands/command_table.hpp"), "utf8");
  const payloads = readFileSync(join(repoRoot, "src/events/payloads.hpp"), "utf8");

  const parameterLists = new Map<string, string>();
  for (const match of table.matchAll(/inline constexpr List<\d+> (k\w+)\{([\s\S]*?)\};/g)) {
    parameterLists.set(match[1]!, match[2]!);
  }
  const signatures = new Map<string, { name: string; list: string }>();
  for (const match of table.matchAll(/inline constexpr Signature (k\w+)\{\s*"(\w+)",\s*parameters::(k\w+)\}/g)) {
    signatures.set(match[1]!, { name: match[2]!, list: match[3]! });
  }
  const registered = [...table.matchAll(/\{signatures::(k\w+), &handle_\w+\}/g)].map((m) => m[1]!);
  const commands = registered.map((constant) => {
    const signature = signatures.get(constant);
    if (!signature) throw new Error(`no signature ${constant}`);
    const list = parameterLists.get(signature.list) ?? "";
    const keys = [...list.matchAll(/\{"\w+", "(\w+)", ParameterKind::(Argument|Channel)\}|\b(kAxisIndex)\b/g)].map(
      (m) => (m[3] ? "axisIndex" : m[1]!),
    );
    return { name: signature.name, arguments: keys.map((key) => ({ key })) };
  });

  const eventNames = new Map<string, string>();
  for (const match of payloads.matchAll(/SCALVUE_EVENT_NAME\((\w+), "([\w-]+)"\)/g)) eventNames.set(match[1]!, match[2]!);
  const events = [...payloads.matchAll(/struct (\w+) \{([\s\S]*?)\n\};/g)]
    .filter((m) => eventNames.has(m[1]!))
    .map((m) => ({
      name: eventNames.get(m[1]!)!,
      payload: m[1]!,
      keys: [...m[2]!.matchAll(/^[ \t]+(?=\S)(?!static)[\w:<>, ]+? (\w+)(?: = [^;]+)?;/gm)].map((f) => f[1]!),
    }));
  return { commands, events };
}

function loadDescriptions(): { descriptions: Descriptions; fromDescribe: boolean } {
  const file = process.env.SCALVUE_DESCRIPTIONS;
  if (file && existsSync(file)) {
    return { descriptions: JSON.parse(readFileSync(file, "utf8")) as Descriptions, fromDescribe: true };
  }
  return { descriptions: descriptionsFromSources(), fromDescribe: false };
}

const { descriptions, fromDescribe } = loadDescriptions();

/** A type with every named reference replaced by its definition, so two tables compare by shape. */
function expand(type: unknown, types: Record<string, unknown>, depth = 0): unknown {
  if (depth > 20 || typeof type !== "object" || type === null) return type;
  const node = type as Record<string, unknown>;
  if (node.kind === "ref" && typeof node.name === "string") {
    return expand(types[node.name], types, depth + 1);
  }
  return Object.fromEntries(
    Object.entries(node).map(([key, value]) => [
      key,
      Array.isArray(value) ? value.map((item) => expand(item, types, depth + 1)) : expand(value, types, depth + 1),
    ]),
  );
}

const ownTypes = wireTypes as Record<string, TypeDefinition>;
const expandOwn = (type: Kind) => expand(type, ownTypes);

describe(`bindings against the ${fromDescribe ? "scalvue-describe output" : "native C++ tables"}`, () => {
  const sent: { cmd: string; keys: string[] }[] = [];

  beforeAll(() => {
    const native = installFakeNative();
    const refresh = createChannel<DevicePort[]>(() => {});
    const error = createChannel<string>(() => {});
    const calls: Record<keyof typeof commandBindings, () => Promise<unknown>> = {
      pollAvailablePorts: () => commandBindings.pollAvailablePorts(refresh, error),
      stopTask: () => commandBindings.stopTask(1),
      getAxes: () => commandBindings.getAxes(),
      updateAxisName: () => commandBindings.updateAxisName(0, "X"),
      updateAxisUnits: () => commandBindings.updateAxisUnits(0, "mm"),
      updateAxisPrecision: () => commandBindings.updateAxisPrecision(0, "1dp"),
      updateAxisFractionalMode: () => commandBindings.updateAxisFractionalMode(0, "16ths"),
      updateAxisLinearConfig: () =>
        commandBindings.updateAxisLinearConfig(0, { offset: 0, datumPreset: 0, scale: 1, angleGagePivotDistance: null }),
      updateAxisAxialConfig: () =>
        commandBindings.updateAxisAxialConfig(0, { offset: 0, datumPreset: 90, scale: 1, angleGagePivotDistance: 85.75 }),
      getDefaultPort: () => commandBindings.getDefaultPort(),
      getConnectedPort: () => commandBindings.getConnectedPort(),
      connectToPort: () => commandBindings.connectToPort("COM5"),
      disconnectFromPort: () => commandBindings.disconnectFromPort(),
      datumAxis: () => commandBindings.datumAxis(0),
      autoconfigureDevice: () => commandBindings.autoconfigureDevice(),
      getNumberAxesShown: () => commandBindings.getNumberAxesShown(),
      updateNumberAxesShown: () => commandBindings.updateNumberAxesShown(3),
    };
    for (const key of Object.keys(commandBindings) as (keyof typeof commandBindings)[]) void calls[key]();
    for (const [cmd, args] of native.invoke.mock.calls) sent.push({ cmd, keys: Object.keys(args ?? {}) });
  });

  test("the bindings invoke every described command, in registration order, with its argument keys", () => {
    const described = descriptions.commands.map((c) => ({ cmd: c.name, keys: c.arguments.map((a) => a.key) }));
    expect(sent).toEqual(described);
    expect(commandSignatures.map((c) => ({ cmd: c.name, keys: c.arguments.map((a) => a.key) }))).toEqual(described);
  });

  test("binding keys are the command names in camelCase", () => {
    const camel = (name: string) => name.replace(/_(\w)/g, (_, c: string) => c.toUpperCase());
    expect(Object.keys(commandBindings)).toEqual(descriptions.commands.map((c) => camel(c.name)));
  });

  test("every event and its payload keys match", () => {
    const own = eventSignatures.map((e) => ({ name: e.name, payload: e.payload, keys: e.fields.map((f) => f.key) }));
    const byName = (a: { name: string }, b: { name: string }) => a.name.localeCompare(b.name);
    expect(own.sort(byName)).toEqual(
      descriptions.events.map((e) => ({ name: e.name, payload: e.payload, keys: e.keys })).sort(byName),
    );
  });

  test("event binding keys are the payload type names in lower camelCase", () => {
    const lowerCamel = (name: string) => name[0]!.toLowerCase() + name.slice(1);
    expect(Object.keys(eventBindings).sort()).toEqual(descriptions.events.map((e) => lowerCamel(e.payload)).sort());
  });

  test("the stores listen to every described event but the one never sent", async () => {
    const native = installFakeNative();
    native.answer("get_axes", []);
    native.answer("get_number_axes_shown", 3);
    vi.spyOn(console, "error").mockImplementation(() => {});
    await initializeStores();
    for (const event of descriptions.events) {
      expect(native.listening(event.name), event.name).toBe(event.name !== "axis-changed");
    }
  });

  test.runIf(fromDescribe)("argument, result and payload shapes equal the described types", () => {
    const types = descriptions.types ?? {};
    for (const own of commandSignatures) {
      const described = descriptions.commands.find((c) => c.name === own.name)!;
      for (const argument of own.arguments) {
        const match = described.arguments.find((a) => a.key === argument.key);
        expect(expand(match?.type, types), `${own.name}.${argument.key}`).toEqual(expandOwn(argument.type));
      }
      expect(expand(described.result?.ok, types), `${own.name} result`).toEqual(expandOwn(own.result));
    }
    for (const own of eventSignatures) {
      const payload = types[own.payload] as { fields?: { key: string; type: unknown }[] } | undefined;
      if (!payload?.fields) continue;
      expect(
        payload.fields.map((f) => ({ key: f.key, type: expand(f.type, types) })),
        own.payload,
      ).toEqual(own.fields.map((f) => ({ key: f.key, type: expandOwn(f.type) })));
    }
  });
});
