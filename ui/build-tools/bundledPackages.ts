// Records which npm packages the build put into the page: every package
// that a module of an output chunk came from, and the packages whose folders
// other plugins copy in, with those folders (data files such as fonts carry
// licences of their own beside them). The packages' copyright file lists
// these with the licences a licence checker finds for them
// (build-tools/writeCopyright.mjs).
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

/** Folders of a package whose files the build copies into the page as they are. */
export interface CopiedFolders {
  package: string;
  folders: readonly string[];
}

export function bundledPackages(outputFile: string, copied: readonly CopiedFolders[] = []): Plugin {
  return {
    name: "veltrine-bundled-packages",
    apply: "build",
    generateBundle(_options, bundle) {
      const names = new Set(copied.map((entry) => entry.package));
      for (const output of Object.values(bundle)) {
        if (output.type !== "chunk") continue;
        for (const id of output.moduleIds) {
          const name = packageOfModule(id);
          if (name !== null) names.add(name);
        }
      }
      mkdirSync(dirname(outputFile), { recursive: true });
      const recorded = { packages: [...names].sort(), copiedFolders: copied };
      writeFileSync(outputFile, `${JSON.stringify(recorded, null, 2)}\n`);
    },
  };
}
