import "@testing-library/jest-dom/vitest";

import { cleanup } from "@testing-library/react";
import { afterEach, vi } from "vitest";

import { useAxisStore } from "@/stores/axis-store";
import { usePortStore } from "@/stores/port-store";

// Base UI positions its popups with these; jsdom has none.
class NoResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}
globalThis.ResizeObserver ??= NoResizeObserver as unknown as typeof ResizeObserver;

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  useAxisStore.setState(useAxisStore.getInitialState(), true);
  usePortStore.setState(usePortStore.getInitialState(), true);
});
