// Turns a corrected position (millimetres or degrees, as the native side sends it) into the pieces
// of text that the position display lays out.

import type { FractionalMode, Precision, RealAxis } from "./types";

export const kMillimetresPerInch = 25.4;
export const kMillimetresPerFoot = 304.8;
export const kInchesPerFoot = 12;

// A value exactly on a step often arrives a hair below it (3 in from an inch device reaches the
// page as 76.19999999999999 mm), and truncating that would show the step below. Counting steps
// with this slack (a millionth of a step) keeps exact steps whole while anything measurably
// below a step still shows the lower one.
const kStepTolerance = 1e-6;
// The same slack for splitting whole feet off a decimal length, in feet.
const kFootTolerance = 1e-9;

export type PositionPiece =
  | { kind: "degrees-value"; text: string }
  | { kind: "degree-mark"; text: "\u00b0" }
  | { kind: "no-enc"; text: "NoEnc" }
  | { kind: "mm-value"; text: string }
  | { kind: "mm-label"; text: "mm"; besideNoEnc: boolean }
  | { kind: "units-label"; text: "in" | "ft" }
  | { kind: "feet-value"; text: string }
  | { kind: "feet-mark"; text: "'" }
  | { kind: "inches-value"; text: string; fractional: boolean }
  | { kind: "fraction"; text: string; numerator: number; denominator: number }
  | { kind: "compact"; text: string }
  | { kind: "inch-mark"; text: '"' };

export type PositionAxis = Pick<
  RealAxis,
  "units" | "precision" | "fractionalMode" | "linearPosition" | "angularPosition"
>;

export function precisionDigits(precision: Precision): number {
  return precision === "1dp" ? 1 : precision === "2dp" ? 2 : 3;
}

function denominatorOf(mode: Exclude<FractionalMode, "decimal">): number {
  return mode === "32nds" ? 32 : mode === "64ths" ? 64 : 16;
}

const pad2 = (value: number) => String(value).padStart(2, "0");
const degreeMark = { kind: "degree-mark", text: "\u00b0" } as const;
const feetMark = { kind: "feet-mark", text: "'" } as const;
const inchMark = { kind: "inch-mark", text: '"' } as const;

function decimalFeet(inches: number, digits: number): PositionPiece[] {
  const magnitude = Math.abs(inches);
  const feet = Math.floor(magnitude / kInchesPerFoot + kFootTolerance);
  // Never below zero: a rest of -1e-15 would read "-0.000".
  const rest = Math.max(0, magnitude - kInchesPerFoot * feet);
  const sign = inches < 0 ? "-" : "";
  return [
    { kind: "feet-value", text: `${sign}${feet}` },
    feetMark,
    { kind: "inches-value", text: rest.toFixed(digits), fractional: false },
    inchMark,
  ];
}

function fractional(
  inches: number,
  mode: Exclude<FractionalMode, "decimal">,
  inFeet: boolean,
): PositionPiece[] {
  const denominator = denominatorOf(mode);
  // Sign and magnitude: -2.25 in reads "-2 4/16", and a magnitude that shows as zero has no sign.
  const steps = Math.floor(Math.abs(inches) * denominator + kStepTolerance);
  const sign = inches < 0 && steps > 0 ? "-" : "";
  const stepsPerFoot = kInchesPerFoot * denominator;
  const feet = inFeet ? Math.floor(steps / stepsPerFoot) : 0;
  const restSteps = steps - feet * stepsPerFoot;
  const whole = Math.floor(restSteps / denominator);
  const numerator = restSteps - whole * denominator;

  if (mode === "16ths_simplified") {
    const text = `${sign}${inFeet ? pad2(feet) : ""}${pad2(whole)}${pad2(numerator)}`;
    return [{ kind: "compact", text }];
  }
  const pieces: PositionPiece[] = [];
  if (inFeet) pieces.push({ kind: "feet-value", text: `${sign}${feet}` }, feetMark);
  pieces.push(
    { kind: "inches-value", text: `${inFeet ? "" : sign}${whole}`, fractional: true },
    {
      kind: "fraction",
      text: `${numerator}/${denominator}`,
      numerator,
      denominator,
    },
    inchMark,
  );
  return pieces;
}

export function formatPosition(axis: PositionAxis): PositionPiece[] {
  const digits = precisionDigits(axis.precision);
  if (axis.units === "degrees") {
    const angle = axis.angularPosition;
    return [
      angle === null
        ? { kind: "degrees-value", text: "NoEnc" }
        : { kind: "degrees-value", text: angle.toFixed(digits) },
      degreeMark,
    ];
  }
  const millimetres = axis.linearPosition;
  if (millimetres === null) {
    return [
      { kind: "no-enc", text: "NoEnc" },
      axis.units === "mm"
        ? { kind: "mm-label", text: "mm", besideNoEnc: true }
        : { kind: "units-label", text: axis.units },
    ];
  }
  if (axis.units === "mm") {
    return [
      { kind: "mm-value", text: millimetres.toFixed(digits) },
      { kind: "mm-label", text: "mm", besideNoEnc: false },
    ];
  }
  const inches = millimetres / kMillimetresPerInch;
  const inFeet = axis.units === "ft";
  if (axis.fractionalMode === "decimal") {
    if (inFeet) return decimalFeet(inches, digits);
    return [{ kind: "inches-value", text: inches.toFixed(digits), fractional: false }, inchMark];
  }
  return fractional(inches, axis.fractionalMode, inFeet);
}

const spacedKinds = new Set<PositionPiece["kind"]>(["mm-label", "units-label", "fraction"]);

/** The pieces as one line of plain text, as a reader would say them: 12' 3 4/16" or 25.400 mm. */
export function positionText(pieces: PositionPiece[]): string {
  return pieces
    .map((piece, i) => {
      const spaced =
        i > 0 &&
        (spacedKinds.has(piece.kind) ||
          (piece.kind === "inches-value" && pieces[i - 1]?.kind === "feet-mark"));
      return (spaced ? " " : "") + piece.text;
    })
    .join("");
}
