import { create } from "zustand";

import type { RealAxis } from "@/lib/types";

export interface AxisState {
  axes: RealAxis[];
  numberAxesShown: number;
}

export const useAxisStore = create<AxisState>()(() => ({
  axes: [],
  numberAxesShown: 8,
}));

/** Replaces some fields of one axis; an index that no axis has changes nothing. */
export function patchAxis(index: number, patch: Partial<RealAxis>): boolean {
  const { axes } = useAxisStore.getState();
  const axis = axes[index];
  if (axis === undefined) return false;
  const next = axes.slice();
  next[index] = { ...axis, ...patch };
  useAxisStore.setState({ axes: next });
  return true;
}
