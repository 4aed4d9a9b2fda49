import type { CSSProperties } from "react";

import { formatPosition, type PositionAxis, type PositionPiece } from "@/lib/format-position";
import { cn } from "@/lib/utils";

const kLabelSize = "min(22cqh, 6cqw)";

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
      return "inline-block w-[2.25ch] diagonal-fractions";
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
  return { fontSize: `clamp(${minimum}, ${kLabelSize}, 3rem)` };
}

/** The position as the operator reads it, sized by the card it sits on. */
export function AxisPositionDisplay({ axis }: { axis: PositionAxis }) {
  const pieces = formatPosition(axis);
  const minimum = axis.units === "degrees" ? "1.5rem" : "1.25rem";
  return (
    <div
      data-slot="axis-position"
      className="flex items-baseline justify-end pr-0.5 leading-none font-semibold tracking-tight whitespace-nowrap"
      style={{ fontSize: `clamp(${minimum}, min(45cqh, 12cqw), 6rem)` }}
    >
      {pieces.map((piece, i) => (
        <span key={i} data-piece={piece.kind} className={pieceClass(piece)} style={pieceStyle(piece)}>
          {piece.text}
        </span>
      ))}
    </div>
  );
}
