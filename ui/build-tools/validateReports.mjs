// Holds the core to the contract: inspects every PDF below the given folders
// with veltrine-cli and validates each report against
// contract/report.schema.json. Exits 1 on the first kind of mismatch (all of
// them listed), 77 when the page's packages are not installed.
//
//   node validateReports.mjs VELTRINE_CLI FOLDER... [--optional FOLDER...]
//
// Folders after --optional are checked when they exist.
import { spawnSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const skipped = 77;
const uiDir = join(dirname(fileURLToPath(import.meta.url)), "..");
let Ajv;
try {
  Ajv = (await import("ajv")).default;
} catch {
  console.error("The page's packages are not installed (npm ci in ui/); nothing validated.");
  process.exit(skipped);
}

const [cli, ...rest] = process.argv.slice(2);
const optionalAt = rest.indexOf("--optional");
const required = optionalAt < 0 ? rest : rest.slice(0, optionalAt);
const optional = optionalAt < 0 ? [] : rest.slice(optionalAt + 1);
if (!cli || required.length === 0) {
  console.error("usage: node validateReports.mjs VELTRINE_CLI FOLDER... [--optional FOLDER...]");
  process.exit(2);
}
const folders = [...required, ...optional.filter((folder) => existsSync(folder))];

const schema = JSON.parse(readFileSync(join(uiDir, "..", "contract", "report.schema.json"), "utf8"));
const validate = new Ajv({ allErrors: true, strict: true }).compile(schema);

function pdfsBelow(folder) {
  const found = [];
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) found.push(...pdfsBelow(path));
    else if (entry.isFile() && entry.name.toLowerCase().endsWith(".pdf")) found.push(path);
  }
  return found;
}

const files = folders.flatMap(pdfsBelow).sort();
const chunkSize = 100;
let reports = 0;
const failures = [];
for (let start = 0; start < files.length; start += chunkSize) {
  const chunk = files.slice(start, start + chunkSize);
  // A file the core cannot read is named on stderr and left out of stdout;
  // only the reports it writes are the contract's business.
  const run = spawnSync(cli, ["inspect", ...chunk], { encoding: "utf8", maxBuffer: 1 << 30 });
  if (run.error) {
    console.error(`${cli} could not be run: ${run.error.message}`);
    process.exit(1);
  }
  for (const line of run.stdout.split("\n")) {
    if (line === "") continue;
    reports += 1;
    const report = JSON.parse(line);
    if (!validate(report)) {
      const where = validate.errors.map((error) => `${error.instancePath || "/"} ${error.message}`);
      failures.push(`${report.file_name}: ${where.slice(0, 5).join("; ")}`);
    }
  }
}

console.log(`${reports} reports from ${files.length} PDFs checked against the report schema.`);
if (reports === 0) {
  console.error("No report was written, so nothing was checked.");
  process.exit(1);
}
if (failures.length > 0) {
  console.error(`${failures.length} reports do not match the schema:\n${failures.join("\n")}`);
  process.exit(1);
}
