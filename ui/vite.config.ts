import tailwindcss from "@tailwindcss/vite";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  plugins: [tailwindcss()],
  // esbuild compiles the JSX; the page needs no fast refresh.
  esbuild: { jsx: "automatic" },
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  build: {
    chunkSizeWarningLimit: 1024,
    // Fonts stay separate files so the browser fetches a subset only when a glyph needs it.
    assetsInlineLimit: 0,
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test/setup.ts"],
    css: false,
    globals: true,
    // Generous: a loaded two-core machine takes seconds for the first render of a popup.
    testTimeout: 30_000,
  },
});
