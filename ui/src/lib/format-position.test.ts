import { describe, expect, test } from "vitest";

import { formatPosition, positionText, type PositionAxis } from "./format-position";
import type { FractionalMode, Precision, Units } from "./types";

function shown(
  units: Units,
  position: number | null,
  fractionalMode: FractionalMode = "decimal",
  precision: Precision = "3dp",
): string {
  const axis: PositionAxis = {
    units,
    precision,
    fractionalMode,
    linearPosition: units === "degrees" ? null : position,
    angularPosition: units === "degrees" ? position : null,
  };
  return positionText(formatPosition(axis));
}

const inch = (inches: number) => inches * 25.4;

describe("position text", () => {
  test.each([
    // what, units, mm or degrees, mode, precision, expected
    ["angle of zero", "degrees", 0, "decimal", "3dp", "0.000\u00b0"],
    ["no angle", "degrees", null, "decimal", "3dp", "NoEnc\u00b0"],
    ["angle rounded to digits", "degrees", 89.99349, "decimal", "2dp", "89.99\u00b0"],
    ["no length in mm", "mm", null, "decimal", "3dp", "NoEnc mm"],
    ["no length in in", "in", null, "16ths", "3dp", "NoEnc in"],
    ["no length in ft", "ft", null, "decimal", "3dp", "NoEnc ft"],
    ["zero in mm", "mm", 0, "decimal", "3dp", "0.000 mm"],
    ["zero in in", "in", 0, "decimal", "3dp", '0.000"'],
    ["zero in in 16ths", "in", 0, "16ths", "3dp", '0 0/16"'],
    ["zero in ft", "ft", 0, "decimal", "1dp", "0' 0.0\""],
    ["zero in ft 64ths", "ft", 0, "64ths", "3dp", "0' 0 0/64\""],
    ["zero simplified in ft", "ft", 0, "16ths_simplified", "3dp", "000000"],
    ["3dp in mm", "mm", 12.3456, "decimal", "3dp", "12.346 mm"],
    ["1dp in mm", "mm", 12.3456, "decimal", "1dp", "12.3 mm"],
    ["halfway as stored rounds as toFixed", "mm", 1.005, "decimal", "2dp", "1.00 mm"],
    ["small negative keeps its sign in decimal", "mm", -0.0001, "decimal", "3dp", "-0.000 mm"],
    ["small negative inches in decimal", "in", -0.0004, "decimal", "3dp", '-0.000"'],
    ["one inch", "in", 25.4, "decimal", "3dp", '1.000"'],
    ["1000 mm in feet", "ft", 1000, "decimal", "2dp", "3' 3.37\""],
    ["147.25 in, feet and 16ths", "ft", 3740.15, "16ths", "3dp", "12' 3 4/16\""],
    ["147.25 in, simplified", "ft", 3740.15, "16ths_simplified", "3dp", "120304"],
    ["5 7/16 in, simplified", "in", inch(5 + 7 / 16), "16ths_simplified", "3dp", "0507"],
    ["a rest that rounds up is not carried", "ft", inch(23.9999), "decimal", "3dp", "1' 12.000\""],
    ["exactly one foot, decimal", "ft", 304.8, "decimal", "3dp", "1' 0.000\""],
    ["exactly one foot, 16ths", "ft", 304.8, "16ths", "3dp", "1' 0 0/16\""],
    ["3 in from an inch device", "in", 76.19999999999999, "16ths", "3dp", '3 0/16"'],
    ["just below a sixteenth", "in", inch(3 - 0.0001), "16ths", "3dp", '2 15/16"'],
    ["numerator truncated, not rounded", "in", inch(1 + 15.9 / 64), "64ths", "3dp", '1 15/64"'],
    ["half an inch in 16ths is not reduced", "in", inch(1.5), "16ths", "3dp", '1 8/16"'],
    ["half an inch in 32nds", "in", inch(1.5), "32nds", "3dp", '1 16/32"'],
    ["half an inch in 64ths", "in", inch(1.5), "64ths", "3dp", '1 32/64"'],
    ["precision is not used in fractions", "in", inch(1.5), "16ths", "1dp", '1 8/16"'],
    ["negative fraction is sign and magnitude", "in", inch(-2.25), "16ths", "3dp", '-2 4/16"'],
    ["negative feet are sign and magnitude", "ft", inch(-5), "16ths", "3dp", "-0' 5 0/16\""],
    ["negative decimal feet", "ft", inch(-14.5), "decimal", "2dp", "-1' 2.50\""],
    ["negative simplified", "in", inch(-2.25), "16ths_simplified", "3dp", "-0204"],
    ["tiny negative shows no sign in 16ths", "in", -0.0004, "16ths", "3dp", '0 0/16"'],
    ["tiny negative shows no sign in feet", "ft", -0.0004, "16ths", "3dp", "0' 0 0/16\""],
  ] as const)("%s", (_what, units, position, mode, precision, expected) => {
    expect(shown(units, position, mode, precision)).toBe(expected);
  });

  test("no fraction ever shows a full denominator", () => {
    for (let k = -4000; k <= 4000; k++) {
      const text = shown("ft", (k / 64) * 25.4 - 1e-12, "64ths");
      expect(text, `${k}/64 in`).not.toMatch(/64\/64|12 \d+\/64/);
    }
  });
});

describe("every exact sixteenth from -10 to +10 in", () => {
  // The float operations that the native side applies before a length reaches the page.
  const fromInchDevice = (text: string) => Number(text) * 0.0254 * 1 * 1000;
  const fromMillimetreDevice = (text: string) => Number(text) * 0.001 * 1 * 1000;
  const afterDatum = (presetInchesText: string, raw: number) => {
    const presetMetres = Number(presetInchesText) * 25.4 * 0.001;
    const offset = presetMetres - raw * 1;
    return (raw * 1 + offset) * 1000;
  };

  const expectedInches = (k: number) => {
    const m = Math.abs(k);
    return `${k < 0 ? "-" : ""}${Math.floor(m / 16)} ${m % 16}/16"`;
  };
  const expectedFeet = (k: number) => {
    const m = Math.abs(k);
    const feet = Math.floor(m / 192);
    const rest = m - feet * 192;
    return `${k < 0 ? "-" : ""}${feet}' ${Math.floor(rest / 16)} ${rest % 16}/16"`;
  };

  const sixteenths = Array.from({ length: 321 }, (_, i) => i - 160);
  const sources: [string, (k: number) => number][] = [
    ["an inch device", (k) => fromInchDevice((k / 16).toFixed(4))],
    ["a millimetre device", (k) => fromMillimetreDevice((k * 1.5875).toFixed(4))],
    ["a datum", (k) => afterDatum((k / 16).toFixed(4), 0.123456789)],
    ["a datum on a negative reading", (k) => afterDatum((k / 16).toFixed(4), -0.0871)],
  ];

  test.each(sources)("arriving from %s", (_source, millimetres) => {
    for (const k of sixteenths) {
      const mm = millimetres(k);
      expect(shown("in", mm, "16ths"), `${k}/16 in as ${mm} mm`).toBe(expectedInches(k));
      expect(shown("ft", mm, "16ths"), `${k}/16 in as ${mm} mm`).toBe(expectedFeet(k));
    }
  });
});
