export const kTwoColumnMinWidth = 1200;
export const kTwoColumnMinAspect = 1.5;

/** Two columns only on a wide, landscape grid with more than one axis shown. */
export function columnCount(width: number, height: number, numberAxesShown: number): number {
  if (width >= kTwoColumnMinWidth && width > kTwoColumnMinAspect * height && numberAxesShown > 1) {
    return Math.min(2, numberAxesShown);
  }
  return 1;
}
