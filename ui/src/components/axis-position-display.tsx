import type { CSSProperties, Ref } from "react";

import { formatPosition, type PositionAxis, type PositionPiece } from "@/lib/format-position";
import { cn } from "@/lib/utils";

const kLabelSize = "min(22cqh, 6cqw)";
const kFit = "var(--fit, 1)";

// The widest fraction of each denominator in the display's font (Inter, semibold). Its fraction
// digits are proportional, so these are not the largest numerators: 12/16 is wider than 15/16.
// The window test holds every fraction against the box this gives.
const kWidestFraction: Record<number, string> = { 16: "12/16", 32: "30/32", 64: "42/64" };

function pieceClass(piece: PositionPiece): string {
  switch (piece.kind) {
    case "degree-mark":
    case "inch-mark":
      return "inline-block w-[1.25ch] text-left";
    case "units-label":
      // "in" is about as wide as its box; the margin keeps it from running into "NoEnc".
      return "ml-[0.25ch] inline-block w-[1.25ch]";
    case "mm-label":
      return "inline-block w-[2.5ch]";
    case "feet-mark":
      return "inline-block w-[0.5ch]";
    case "inches-value":
      return cn("inline-block text-right tabular-nums", piece.fractional ? "min-w-[2.5ch]" : "min-w-[4.75ch]");
    case "fraction":
      // As wide as the widest fraction of its denominator (drawn beneath, unseen), so that the
      // inch mark stays put and clear while the numerator changes; the small padding keeps the
      // fraction off the mark at sizes where another numerator draws a hair wider.
      return cn(
        "inline-grid pr-[0.05em] diagonal-fractions",
        "before:invisible before:col-start-1 before:row-start-1 before:content-[attr(data-widest)]",
      );
    case "compact":
      return "inline-block min-w-[6.5ch] text-right tabular-nums";
    case "degrees-value":
    case "mm-value":
    case "feet-value":
    case "no-enc":
      return "tabular-nums";
  }
}

function pieceStyle(piece: PositionPiece): CSSProperties | undefined {
  if (piece.kind !== "mm-label") return undefined;
  const minimum = piece.besideNoEnc ? "0.75rem" : "0.625rem";
  return { fontSize: `calc(clamp(${minimum}, ${kLabelSize}, 3rem) * ${kFit})` };
}

/**
 * The position as the operator reads it, sized by the card it sits on, and smaller by the factor
 * `--fit` that the card sets where the text would not fit beside its buttons.
 */
export function AxisPositionDisplay({ axis, ref }: { axis: PositionAxis; ref?: Ref<HTMLDivElement> }) {
  const pieces = formatPosition(axis);
  const minimum = axis.units === "degrees" ? "1.5rem" : "1.25rem";
  return (
    <div
      ref={ref}
      data-slot="axis-position"
      className="flex shrink-0 items-baseline justify-end pr-0.5 leading-none font-semibold tracking-tight whitespace-nowrap"
      style={{ fontSize: `calc(clamp(${minimum}, min(45cqh, 12cqw), 6rem) * ${kFit})` }}
    >
      {pieces.map((piece, i) =>
        piece.kind === "fraction" ? (
          <span
            key={i}
            data-piece={piece.kind}
            data-widest={kWidestFraction[piece.denominator]}
            className={pieceClass(piece)}
          >
            <span className="col-start-1 row-start-1">{piece.text}</span>
          </span>
        ) : (
          <span key={i} data-piece={piece.kind} className={pieceClass(piece)} style={pieceStyle(piece)}>
            {piece.text}
          </span>
        ),
      )}
    </div>
  );
}
