// Copies the data files pdf.js loads at run time (standard font programs,
// character maps and the JavaScript image decoders) into the build under
// assets/pdfjs/, so the page fetches them from its own origin. Their names
// stay as pdf.js expects them: it builds each URL from a folder and a file
// name.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Plugin } from "vite";

export const pdfjsAssetsFolder = "assets/pdfjs";

interface Folder {
  from: string;
  to: string;
  keep: (name: string) => boolean;
}

const folders: Folder[] = [
  { from: "standard_fonts", to: "standard_fonts", keep: (name) => !name.startsWith("LICENSE") },
  { from: "cmaps", to: "cmaps", keep: (name) => name.endsWith(".bcmap") },
  // WebAssembly is not allowed by the page's content security policy, so
  // only the decoders' JavaScript versions are shipped.
  { from: "wasm", to: "wasm", keep: (name) => name.endsWith("_nowasm_fallback.js") },
];

/** The package's folders whose files the build copies, for the copyright file. */
export const pdfjsCopiedFolders = folders.map((folder) => folder.from);

export function pdfjsAssets(packageDir: string): Plugin {
  return {
    name: "veltrine-pdfjs-assets",
    apply: "build",
    generateBundle() {
      for (const folder of folders) {
        const source = join(packageDir, folder.from);
        for (const name of readdirSync(source).sort()) {
          if (!folder.keep(name)) continue;
          this.emitFile({
            type: "asset",
            fileName: `${pdfjsAssetsFolder}/${folder.to}/${name}`,
            source: readFileSync(join(source, name)),
          });
        }
      }
    },
  };
}
