// Writes src/contract/generated.ts from the contract in ../contract: the
// report's types from report.schema.json, a check's from check.schema.json,
// and from commands.json its shared types, the arguments and result of every
// command, the event names, the limits and the standing notes.
// Run before every type check, build and test (the npm "pre" scripts); the
// output is not kept in the repository.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { compile } from "json-schema-to-typescript";

const uiDir = join(dirname(fileURLToPath(import.meta.url)), "..");
const contractDir = join(uiDir, "..", "contract");
const outputFile = join(uiDir, "src", "contract", "generated.ts");

const readJson = (name) =>
  JSON.parse(readFileSync(join(contractDir, name), "utf8"));
const reportSchema = readJson("report.schema.json");
const checkSchema = readJson("check.schema.json");
const commands = readJson("commands.json");

const options = {
  bannerComment: "",
  additionalProperties: false,
  strictIndexSignatures: false,
  unknownAny: true,
  format: true,
};

// A result is a schema, which may refer to the report, or raw bytes.
function resultSchema(result) {
  if (result === "bytes") return { tsType: "ArrayBuffer" };
  if (Array.isArray(result)) return result.map(resultSchema);
  if (result === null || typeof result !== "object") return result;
  if (result.$ref === "report.schema.json")
    return { tsType: "DocumentInspection" };
  if (result.$ref === "check.schema.json") return { tsType: "CheckResult" };
  if (result.$ref?.startsWith("#/types/"))
    return { tsType: result.$ref.slice("#/types/".length) };
  return Object.fromEntries(
    Object.entries(result).map(([key, value]) => [key, resultSchema(value)]),
  );
}

function argumentsSchema(properties) {
  return {
    type: "object",
    properties,
    required: Object.keys(properties),
    additionalProperties: false,
  };
}

// One interface mapping each command name to its arguments and result.
function commandMapSchema(title, list) {
  const properties = {};
  for (const command of list) {
    properties[command.name] = {
      description: command.description,
      type: "object",
      properties: {
        arguments: argumentsSchema(command.arguments),
        result: resultSchema(command.result),
      },
      required: ["arguments", "result"],
      additionalProperties: false,
    };
  }
  return {
    title,
    type: "object",
    properties,
    required: Object.keys(properties),
    additionalProperties: false,
  };
}

const eventPayloads = {};
for (const event of commands.events) {
  eventPayloads[event.name] = event.payload ?? { type: "null" };
}

const parts = [
  "// Generated from contract/ by build-tools/generateContract.mjs. Do not edit.",
  "/* eslint-disable */",
  await compile(reportSchema, "DocumentInspection", options),
  await compile(checkSchema, "CheckResult", options),
  ...(await Promise.all(
    Object.entries(commands.types).map(([name, schema]) =>
      compile({ ...schema, title: name }, name, options),
    ),
  )),
  await compile(
    commandMapSchema("CoreCommands", commands.commands),
    "CoreCommands",
    options,
  ),
  await compile(
    commandMapSchema("ShellCommands", commands.shell_commands),
    "ShellCommands",
    options,
  ),
  await compile(
    {
      title: "EventPayloads",
      type: "object",
      properties: eventPayloads,
      required: Object.keys(eventPayloads),
      additionalProperties: false,
    },
    "EventPayloads",
    options,
  ),
  `export const coreCommandNames = ${JSON.stringify(commands.commands.map((command) => command.name))} as const;`,
  `export const eventNames = ${JSON.stringify(commands.events.map((event) => event.name))} as const;`,
  `/** ${commands.standing_notes.description} */\nexport const standingNotes = ${JSON.stringify(commands.standing_notes.texts)} as const;`,
  ...Object.entries(commands.limits).map(
    ([name, limit]) =>
      `/** ${limit.description} */\nexport const ${name.replace(/_([a-z])/g, (_, letter) => letter.toUpperCase())} = ${JSON.stringify(limit.value)};`,
  ),
];

mkdirSync(dirname(outputFile), { recursive: true });
const text = parts.join("\n") + "\n";
let previous = "";
try {
  previous = readFileSync(outputFile, "utf8");
} catch {
  // first run
}
// Left alone when unchanged, so watchers and incremental builds stay quiet.
if (text !== previous) writeFileSync(outputFile, text);
