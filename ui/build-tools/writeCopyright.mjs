// Writes the Debian packages' copyright file, in the machine-readable
// format: Veltrine itself under the Apache License 2.0, then each npm
// package the build put into the page (dist-packages/bundled-packages.json,
// recorded by build-tools/bundledPackages.ts) with the licence and
// copyright that license-checker-rseidelsohn finds in the installed package,
// and the licence files beside the data files the page carries as they are
// (pdf.js's fonts, character maps and image decoders).
//
//   node build-tools/writeCopyright.mjs PAGE_DIR OUTPUT
//
// PAGE_DIR is the page the app embeds; without an index.html there the
// app embeds its stand-in page, which bundles nothing. OUTPUT is rewritten
// only when its text changes.
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const uiDir = join(dirname(fileURLToPath(import.meta.url)), "..");
const bundledList = join(uiDir, "dist-packages", "bundled-packages.json");

// Licences whose full text Debian keeps in /usr/share/common-licenses.
const commonLicences = new Set(["Apache-2.0", "GPL-2.0", "GPL-3.0", "LGPL-2.1", "LGPL-3.0", "MPL-2.0", "CC0-1.0"]);

/** Text as the continuation lines of a field: indented, blank lines as " .". */
export function continuation(text) {
  return text
    .replace(/\r\n?/g, "\n")
    .replace(/^\n+|\s+$/g, "")
    .split("\n")
    .map((line) => (line.trim() === "" ? " ." : ` ${line.trimEnd()}`))
    .join("\n");
}

/**
 * The copyright statements of a licence file: its paragraphs that begin with
 * "Copyright", comment markers aside.
 */
export function copyrightStatements(licenceText) {
  return licenceText
    .replace(/\r\n?/g, "\n")
    .replace(/^[ \t]*(\/\/|#|\*|%%Copyright:)[ \t]?/gm, "")
    .split(/\n\s*\n/)
    .map((paragraph) => paragraph.trim().replace(/\s*\n\s*/g, " "))
    .filter(
      (paragraph) =>
        /^copyright\b/i.test(paragraph) &&
        // The template of a licence's appendix, and a licence text's own notice.
        !/\[yyyy\]|verbatim copies of this license/i.test(paragraph),
    );
}

function packageParagraph(name, version, info) {
  const licence = String(info.licenses ?? "UNKNOWN").replace(/^\((.*)\)$/, "$1");
  const licenceText =
    info.licenseFile && /licen[cs]e|copying/i.test(info.licenseFile) ? readFileSync(info.licenseFile, "utf8") : "";
  const statements = copyrightStatements(licenceText);
  const holders = statements.length > 0 ? statements : [`the authors of ${name}${info.publisher ? `, ${info.publisher}` : ""}`];
  const lines = [
    `Files: ui/node_modules/${name}/*`,
    `Copyright: ${holders.join("\n ")}`,
  ];
  if (commonLicences.has(licence) || licenceText === "") {
    lines.push(`License: ${licence}`);
  } else {
    lines.push(`License: ${licence}`, continuation(licenceText));
  }
  const source = info.repository ? `; ${info.repository}` : "";
  lines.push(`Comment: npm package ${name} ${version}, bundled into the page${source}.`);
  return { text: lines.join("\n"), licence, inline: !commonLicences.has(licence) };
}

/**
 * A copied folder of a package with the licence files that lie in it: one
 * paragraph whose licence is named after the folder and holds each file's
 * text. Nothing for a folder without licence files (the package's own
 * licence covers it).
 */
function copiedFolderParagraph(name, version, packageDir, folder) {
  const dir = join(packageDir, folder);
  const licenceFiles = readdirSync(dir)
    .filter((file) => /^(licen[cs]e|copying)/i.test(file))
    .sort();
  if (licenceFiles.length === 0) return null;
  const texts = licenceFiles.map((file) => ({ file, text: readFileSync(join(dir, file), "utf8") }));
  const statements = [
    ...new Set(
      texts.flatMap(({ file, text }) => {
        const found = copyrightStatements(text);
        return found.length > 0 ? found : [`the copyright holders named in ${file}`];
      }),
    ),
  ];
  const licence = `${name}-${folder}`.replace(/[^A-Za-z0-9.+-]/g, "-");
  return [
    `Files: ui/node_modules/${name}/${folder}/*`,
    `Copyright: ${statements.join("\n ")}`,
    `License: ${licence}`,
    continuation(texts.map(({ file, text }) => `${file}:\n\n${text.trim()}`).join("\n\n")),
    `Comment: files of npm package ${name} ${version} that the page carries as they are, under the licences beside them.`,
  ].join("\n");
}

async function bundledPackageInfo(names) {
  const { init } = await import("license-checker-rseidelsohn");
  const found = await new Promise((resolve, reject) =>
    init({ start: uiDir, production: true, excludePrivatePackages: true }, (error, packages) =>
      error ? reject(error) : resolve(packages),
    ),
  );
  const byName = new Map();
  for (const [key, info] of Object.entries(found)) {
    const at = key.lastIndexOf("@");
    byName.set(key.slice(0, at), { version: key.slice(at + 1), info });
  }
  return names.map((name) => {
    const entry = byName.get(name);
    if (!entry) throw new Error(`The licence checker found no package ${name}, which the page bundles.`);
    return { name, ...entry };
  });
}

export function copyrightText(packages, copiedFolders = []) {
  const paragraphs = [
    [
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
      "Upstream-Name: Veltrine",
      "Upstream-Contact: Veltrine maintainers <maintainers@veltrine.app>",
      "Source: https://veltrine.app",
    ].join("\n"),
    ["Files: *", "Copyright: Veltrine maintainers <maintainers@veltrine.app>", "License: Apache-2.0"].join("\n"),
  ];
  const referenced = new Set(["Apache-2.0"]);
  for (const { name, version, info } of packages) {
    const paragraph = packageParagraph(name, version, info);
    paragraphs.push(paragraph.text);
    if (!paragraph.inline) referenced.add(paragraph.licence);
    for (const copied of copiedFolders.filter((entry) => entry.package === name)) {
      for (const folder of copied.folders) {
        const folderParagraph = copiedFolderParagraph(name, version, info.path, folder);
        if (folderParagraph !== null) paragraphs.push(folderParagraph);
      }
    }
  }
  for (const licence of [...referenced].sort()) {
    paragraphs.push(
      `License: ${licence}\n` +
        continuation(`On Debian systems, the full text of this licence is in\n/usr/share/common-licenses/${licence}.`),
    );
  }
  return `${paragraphs.join("\n\n")}\n`;
}

async function main() {
  const [pageDir, output] = process.argv.slice(2);
  if (!pageDir || !output) {
    console.error("usage: writeCopyright.mjs PAGE_DIR OUTPUT");
    process.exit(2);
  }
  let packages = [];
  let copiedFolders = [];
  if (existsSync(join(pageDir, "index.html"))) {
    if (!existsSync(bundledList)) {
      throw new Error(`${bundledList} is missing: build the page again (npm run build).`);
    }
    const recorded = JSON.parse(readFileSync(bundledList, "utf8"));
    if (!Array.isArray(recorded.packages)) {
      throw new Error(`${bundledList} is from an older build: build the page again (npm run build).`);
    }
    packages = await bundledPackageInfo(recorded.packages);
    copiedFolders = recorded.copiedFolders ?? [];
  }
  const text = copyrightText(packages, copiedFolders);
  if (!existsSync(output) || readFileSync(output, "utf8") !== text) writeFileSync(output, text);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  main().catch((error) => {
    console.error(error instanceof Error ? error.message : String(error));
    process.exit(1);
  });
}
