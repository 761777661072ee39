import { describe, expect, it } from "vitest";
import { baseName, colorToCss, countLabel, pagesLabel, sameColor } from "./format";

describe("colorToCss", () => {
  it.each([
    ["CMYK", [0, 0, 0, 0], "#ffffff"],
    ["CMYK", [0, 0, 0, 1], "#000000"],
    ["CMYK", [1, 0, 0, 0], "#00ffff"],
    ["CMYK", [0, 0.5, 1, 0.2], "#cc6600"],
    ["CMYK", [2, -1, 0, 0], "#00ffff"],
    ["RGB", [1.2, 0.5, -1], "#ff8000"],
    ["RGB", [0, 0, 1], "#0000ff"],
    ["Gray", [0.5], "#808080"],
    ["Gray", [0], "#000000"],
    ["Lab", [50, 0, 0], null],
    ["DeviceN", [0.5, 0.5], null],
    ["RGB", [1, 1], null],
    ["Gray", [0.5, 0.5], null],
    ["CMYK", [0, 0, 0], null],
    ["RGB", [NaN, 0, 0], null],
    ["Gray", [Infinity], null],
    ["RGB", [null, 0, 0], null],
  ] as [string, (number | null)[], string | null][])("%s %j gives %s", (space, components, css) => {
    expect(colorToCss(space, components)).toBe(css);
  });
});

describe("pagesLabel", () => {
  it.each([
    [[4], "Page 4"],
    [[1, 2, 5], "Pages 1, 2, 5"],
    [[], "Pages "],
  ])("%j gives %s", (pages, label) => {
    expect(pagesLabel(pages)).toBe(label);
  });
});

describe("baseName", () => {
  it.each([
    ["/Users/ana/jobs/brochure.pdf", "brochure.pdf"],
    ["C:\\Jobs\\Print\\flyer.PDF", "flyer.PDF"],
    ["/Users/ana/jobs/", "/Users/ana/jobs/"],
    ["C:\\Jobs\\", "C:\\Jobs\\"],
    ["mixed/dir\\file.pdf", "file.pdf"],
    ["plain.pdf", "plain.pdf"],
  ])("%s gives %s", (path, name) => {
    expect(baseName(path)).toBe(name);
  });
});

describe("sameColor", () => {
  it.each([
    [{ space: "CMYK", components: [0.501, 0, 0, 0] }, { space: "CMYK", components: [0.499, 0, 0, 0] }, true],
    [{ space: "CMYK", components: [0.504, 0, 0, 0] }, { space: "CMYK", components: [0.506, 0, 0, 0] }, false],
    [{ space: "RGB", components: [0, 0, 0] }, { space: "CMYK", components: [0, 0, 0] }, false],
    [{ space: "Gray", components: [0.2] }, { space: "Gray", components: [0.2, 0] }, false],
    [{ space: "Gray", components: [null] }, { space: "Gray", components: [null] }, false],
  ])("%j and %j: %s", (a, b, same) => {
    expect(sameColor(a, b)).toBe(same);
  });
});

describe("countLabel", () => {
  it.each([
    [0, "0 pages"],
    [1, "1 page"],
    [2, "2 pages"],
  ])("%i", (count, label) => {
    expect(countLabel(count, "page", "pages")).toBe(label);
  });
});
