import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import { bundledPackages } from "./build-tools/bundledPackages.ts";
import { pdfjsAssets, pdfjsCopiedFolders } from "./build-tools/pdfjsAssets.ts";

const uiDir = dirname(fileURLToPath(import.meta.url));

// The app embeds dist/ and serves it under "/": index.html, app-icon.svg and
// assets/. Nothing is inlined into index.html (the content security policy
// allows scripts from the page's own origin only).
export default defineConfig({
  base: "/",
  plugins: [
    pdfjsAssets(join(uiDir, "node_modules", "pdfjs-dist")),
    // Beside dist/, not in it: the app embeds everything in dist/.
    bundledPackages(join(uiDir, "dist-packages", "bundled-packages.json"), [
      { package: "pdfjs-dist", folders: pdfjsCopiedFolders },
    ]),
  ],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    sourcemap: false,
    // pdf.js's display layer makes the one bundle larger than the default limit.
    chunkSizeWarningLimit: 1024,
    rollupOptions: {
      onwarn(warning, warn) {
        // lucide-react marks its modules "use client"; meaningless in a bundle.
        if (warning.code === "MODULE_LEVEL_DIRECTIVE") return;
        warn(warning);
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "build-tools/**/*.test.ts"],
  },
});
