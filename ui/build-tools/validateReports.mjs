// Holds the core to the contract: inspects every PDF below the given folders
// with veltrine-cli and validates each report against
// contract/report.schema.json, then checks them with `veltrine-cli check
// --format json` and validates each line against contract/check.schema.json.
// The PDFs below the folders after --separations are rendered with
// `veltrine-cli separations`, and each line is validated against the
// PageSeparations type of contract/commands.json, which render_separations
// answers. Exits 1 on the first kind of mismatch (all of them listed), 77
// when the page's packages are not installed.
//
//   node validateReports.mjs VELTRINE_CLI FOLDER... [--optional FOLDER...]
//                            [--separations FOLDER...]
//
// Folders after --optional are checked when they exist.
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { pdfsBelow } from "./pdfsBelow.mjs";

const skipped = 77;
const uiDir = join(dirname(fileURLToPath(import.meta.url)), "..");
let Ajv;
try {
  Ajv = (await import("ajv")).default;
} catch {
  console.error("The page's packages are not installed (npm ci in ui/); nothing validated.");
  process.exit(skipped);
}

const [cli, ...given] = process.argv.slice(2);
const separationsAt = given.indexOf("--separations");
const rest = separationsAt < 0 ? given : given.slice(0, separationsAt);
const separationsFolders = separationsAt < 0 ? [] : given.slice(separationsAt + 1);
const optionalAt = rest.indexOf("--optional");
const required = optionalAt < 0 ? rest : rest.slice(0, optionalAt);
const optional = optionalAt < 0 ? [] : rest.slice(optionalAt + 1);
if (!cli || required.length === 0) {
  console.error(
    "usage: node validateReports.mjs VELTRINE_CLI FOLDER... [--optional FOLDER...] [--separations FOLDER...]",
  );
  process.exit(2);
}
const folders = [...required, ...optional.filter((folder) => existsSync(folder))];

const readContract = (name) => JSON.parse(readFileSync(join(uiDir, "..", "contract", name), "utf8"));

function schemaValidator(name) {
  return new Ajv({ allErrors: true, strict: true }).compile(readContract(name));
}

// A type of commands.json on its own.
function contractTypeValidator(type) {
  const { title: _title, ...schema } = readContract("commands.json").types[type];
  return new Ajv({ allErrors: true, strict: true }).compile(schema);
}

const allFiles = folders.flatMap(pdfsBelow).sort();
const separationsFiles = separationsFolders.flatMap(pdfsBelow).sort();
const chunkSize = 100;

// Runs the CLI over every file in chunks and validates each line it writes
// on stdout. A file the core cannot read is named on stderr and left out of
// stdout; only the lines it writes are the contract's business. The exit
// status is not looked at: a check exits 1 when it finds errors.
function validateLines(
  args,
  schemaName,
  label,
  validate = schemaValidator(schemaName),
  files = allFiles,
) {
  let lines = 0;
  const failures = [];
  for (let start = 0; start < files.length; start += chunkSize) {
    const chunk = files.slice(start, start + chunkSize);
    const run = spawnSync(cli, [...args, ...chunk], { encoding: "utf8", maxBuffer: 1 << 30 });
    if (run.error) {
      console.error(`${cli} could not be run: ${run.error.message}`);
      process.exit(1);
    }
    for (const line of run.stdout.split("\n")) {
      if (line === "") continue;
      lines += 1;
      const value = JSON.parse(line);
      if (!validate(value)) {
        const where = validate.errors.map(
          (error) => `${error.instancePath || "/"} ${error.message}`,
        );
        failures.push(`${label(value)}: ${where.slice(0, 5).join("; ")}`);
      }
    }
  }
  const command = args.join(" ");
  console.log(
    `${lines} lines of ${command} from ${files.length} PDFs checked against ${schemaName}.`,
  );
  if (lines === 0) {
    console.error(`${command} wrote nothing, so nothing was checked.`);
    return false;
  }
  if (failures.length > 0) {
    console.error(`${failures.length} lines do not match ${schemaName}:\n${failures.join("\n")}`);
    return false;
  }
  return true;
}

const reportsMatch = validateLines(["inspect"], "report.schema.json", (report) => report.file_name);
const checksMatch = validateLines(
  ["check", "--format", "json"],
  "check.schema.json",
  (check) => check.file,
);
const separationsMatch =
  separationsFiles.length === 0 ||
  validateLines(
    ["separations", "--dpi", "36"],
    "commands.json#/types/PageSeparations",
    (page) => `${page.file} page ${page.page}`,
    contractTypeValidator("PageSeparations"),
    separationsFiles,
  );
if (!reportsMatch || !checksMatch || !separationsMatch) process.exit(1);
