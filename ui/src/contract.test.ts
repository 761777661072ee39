// @vitest-environment node
// The page's report fixtures and the core's reports share one schema: a
// fixture that drifts from what the core writes fails here, not in a
// browser. The core's side is held to the same schema over the corpus.
import Ajv from "ajv";
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { coreCommandNames, eventNames } from "./contract/generated";
import { a4Page, colorRegion, emptyReport, spotPath } from "./testing/reportFixture";

const contractDir = new URL("../../contract/", import.meta.url);
const schema = JSON.parse(readFileSync(new URL("report.schema.json", contractDir), "utf8"));
const commands = JSON.parse(readFileSync(new URL("commands.json", contractDir), "utf8"));
const validate = new Ajv({ allErrors: true, strict: true }).compile(schema);

describe("the report schema", () => {
  it.each([
    ["an empty report", emptyReport()],
    [
      "a report with pages, paths, regions and an image",
      emptyReport({
        pages: [a4Page(1), a4Page(2, { trim_box: { x: 10, y: 10, width: 575, height: 822 } })],
        spot_paths: [spotPath("Gold", 2)],
        color_regions: [colorRegion("DeviceCMYK", [0, 0, 0, 1])],
        images: [
          {
            page: 1,
            name: "Im1",
            width_px: 10,
            height_px: 10,
            color_space: "DeviceGray",
            effective_ppi_x: 72,
            effective_ppi_y: null,
            bbox: null,
            inline: false,
            bits_per_component: 8,
            image_mask: false,
          },
        ],
      }),
    ],
  ])("holds %s the page's tests build", (_label, report) => {
    expect(validate(report), JSON.stringify(validate.errors)).toBe(true);
  });

  it.each([
    ["a key the core never writes", { ...emptyReport(), extra: 1 }],
    ["a missing key", (({ limitations: _gone, ...rest }) => rest)(emptyReport())],
    ["a page number of 0", emptyReport({ pages: [a4Page(0)] })],
    ["a box without its height", emptyReport({ pages: [{ ...a4Page(1), trim_box: { x: 0, y: 0, width: 1 } as never }] })],
  ])("refuses %s", (_label, report) => {
    expect(validate(report)).toBe(false);
  });
});

describe("the generated contract", () => {
  it("names only the contract's commands and events in the placeholder page", () => {
    const placeholder = readFileSync(
      new URL("../../src/app/page_placeholder/assets/placeholder.js", import.meta.url),
      "utf8",
    );
    const named = [...placeholder.matchAll(/"((?:choose|inspect|read|rename|pdf|shell:|veltrine:\/\/)[^"]*)"/g)].map(
      (match) => match[1],
    );
    expect(named.length).toBeGreaterThan(0);
    const known = new Set<string>([
      ...coreCommandNames,
      ...eventNames,
      ...commands.shell_commands.map((command: { name: string }) => command.name),
    ]);
    expect(named.filter((name) => !known.has(name))).toEqual([]);
  });

  it("lists the contract's commands and events in its order", () => {
    expect(coreCommandNames).toEqual(commands.commands.map((command: { name: string }) => command.name));
    expect(eventNames).toEqual(commands.events.map((event: { name: string }) => event.name));
  });
});
