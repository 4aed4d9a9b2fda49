import { type RefObject, useEffect, useLayoutEffect } from "react";

/** The elements of a card's main row that decide how much room its position has. */
export interface PositionRow {
  row: RefObject<HTMLElement | null>;
  name: RefObject<HTMLElement | null>;
  buttons: RefObject<HTMLElement | null>;
  position: RefObject<HTMLElement | null>;
}

// The name gives up its room before the position does, but keeps this much of it (in its own
// font size) so that a card never loses its name altogether.
const kNameKeptEm = 3;
// Below this a reading is too small to read anyway; a card that small clips it instead.
const kSmallestFit = 0.25;
// Glyph advances are rounded at each font size, so a width is only nearly in proportion to the
// factor; this much room is held back for that.
const kRoundingSlackPx = 1;

const gapOf = (element: Element) => parseFloat(getComputedStyle(element).columnGap) || 0;

function roomForPosition({ row, name, buttons }: { row: HTMLElement; name: HTMLElement; buttons: HTMLElement }) {
  const kept = Math.min(name.scrollWidth, kNameKeptEm * parseFloat(getComputedStyle(name).fontSize));
  const beside = buttons.parentElement ? gapOf(buttons.parentElement) : 0;
  return row.clientWidth - gapOf(row) - kept - buttons.getBoundingClientRect().width - beside - kRoundingSlackPx;
}

/**
 * Shrinks the position's font (its `--fit` factor, 1 at most) when the text at its full size
 * would not fit beside the buttons. Every width inside the position is in units of its font, so
 * its width follows the factor in proportion, and one measure gives the factor that fits.
 */
function fitPosition({ row, name, buttons, position }: PositionRow): void {
  const text = position.current;
  if (!row.current || !name.current || !buttons.current || !text) return;
  const room = roomForPosition({ row: row.current, name: name.current, buttons: buttons.current });
  const current = Number(text.style.getPropertyValue("--fit")) || 1;
  const style = getComputedStyle(text);
  const padding = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
  const full = (text.getBoundingClientRect().width - padding) / current;
  if (full <= 0) return; // not laid out
  // Rounded down, so that rounding never takes the text past its room.
  const next =
    full + padding <= room ? 1 : Math.max(kSmallestFit, Math.floor(((room - padding) / full) * 1000) / 1000);
  if (next !== current) text.style.setProperty("--fit", String(next));
}

/**
 * Keeps the position fitted: when the text's shape changes (digits are of equal width, so
 * `shape` is the text with every digit alike) and when the row or the buttons change size, not
 * on every reading.
 */
export function usePositionFit({ row, name, buttons, position }: PositionRow, shape: string): void {
  useLayoutEffect(() => {
    fitPosition({ row, name, buttons, position });
  }, [row, name, buttons, position, shape]);

  useEffect(() => {
    const fit = () => fitPosition({ row, name, buttons, position });
    const observer = new ResizeObserver(fit);
    for (const element of [row.current, buttons.current]) if (element) observer.observe(element);
    // The display's web font may arrive after the first layout and change every width.
    if ("fonts" in document) void document.fonts.ready.then(fit);
    return () => observer.disconnect();
  }, [row, name, buttons, position]);
}
