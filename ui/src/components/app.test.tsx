import { render, screen } from "@testing-library/react";
import { expect, test, vi } from "vitest";

import { initializeStores } from "@/stores/initialize-stores";

import { App } from "./app";

test("a page whose start-up fetches all fail still shows the dashboard", async () => {
  Object.defineProperty(window, "__SCALVUE__", { value: undefined, configurable: true });
  vi.spyOn(console, "error").mockImplementation(() => {});
  const failures = await initializeStores();
  expect(failures).toHaveLength(4);
  render(<App />);
  expect(screen.getByRole("button", { name: "Configuration" })).toBeInTheDocument();
  expect(screen.getByRole("button", { name: "Units" })).toBeInTheDocument();
});
