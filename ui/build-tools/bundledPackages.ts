// Records which npm packages the build put into the page: every package
// that a module of an output chunk came from, and the packages whose files
// other plugins copy in. The package's copyright file lists these with the
// licences a licence checker finds for them (build-tools/writeCopyright.mjs).
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";
import type { Plugin } from "vite";

/** The package a module path lies in: "react", "@tanstack/react-virtual", or null. */
export function packageOfModule(id: string): string | null {
  const path = id.replace(/\\/g, "/").replace(/^\0/, "");
  const at = path.lastIndexOf("/node_modules/");
  if (at < 0) return null;
  const parts = path.slice(at + "/node_modules/".length).split("/");
  if (parts[0].startsWith("@")) return parts.length > 1 ? `${parts[0]}/${parts[1]}` : null;
  return parts[0] || null;
}

export function bundledPackages(outputFile: string, copiedFrom: readonly string[] = []): Plugin {
  return {
    name: "veltrine-bundled-packages",
    apply: "build",
    generateBundle(_options, bundle) {
      const names = new Set(copiedFrom);
      for (const output of Object.values(bundle)) {
        if (output.type !== "chunk") continue;
        for (const id of output.moduleIds) {
          const name = packageOfModule(id);
          if (name !== null) names.add(name);
        }
      }
      mkdirSync(dirname(outputFile), { recursive: true });
      writeFileSync(outputFile, `${JSON.stringify([...names].sort(), null, 2)}\n`);
    },
  };
}
