import { describe, expect, it } from "vitest";
import type { CheckFinding, CheckRecordRef } from "../contract/generated";
import { a4Page, colorRegion, emptyReport, spotPath } from "../testing/reportFixture";
import { findingPagesText, findingTarget, groupFindings, recordHighlight } from "./findings";

function finding(
  severity: CheckFinding["severity"],
  message: string,
  pages: number[] = [],
  refs: CheckRecordRef[] = [],
): CheckFinding {
  return { rule: message.toLowerCase(), severity, message, pages, refs };
}

const imageBox = { x: 10, y: 20, width: 30, height: 40 };
const trimBox = { x: 9, y: 9, width: 577, height: 823 };
const report = emptyReport({
  pages: [a4Page(1), a4Page(2, { trim_box: trimBox }), a4Page(3)],
  images: [
    {
      page: 2,
      name: "Im1",
      width_px: 10,
      height_px: 10,
      color_space: "DeviceCMYK",
      effective_ppi_x: 72,
      effective_ppi_y: 72,
      bbox: imageBox,
      inline: false,
      bits_per_component: 8,
      image_mask: false,
    },
    {
      page: 3,
      name: "Inline image 1",
      width_px: 2,
      height_px: 2,
      color_space: null,
      effective_ppi_x: null,
      effective_ppi_y: null,
      bbox: null,
      inline: true,
      bits_per_component: null,
      image_mask: false,
    },
  ],
  spot_paths: [spotPath("Gold", 3)],
  color_regions: [colorRegion("RGB", [1, 0, 0], { page: 2 })],
  printing_annotations: [{ page: 1, kind: "Stamp", bbox: { x: 1, y: 2, width: 3, height: 4 } }],
  fonts: [{ name: "Helvetica", embedded: false, pages: [1], subtype: "Type1" }],
});

describe("groupFindings", () => {
  it("puts errors, then warnings, then notes, leaving out empty groups", () => {
    const groups = groupFindings([
      finding("info", "Type 3 font"),
      finding("warning", "Hairline", [2]),
      finding("info", "Another note"),
    ]);
    expect(groups.map((group) => [group.title, group.findings.map((f) => f.message)])).toEqual([
      ["Warnings", ["Hairline"]],
      ["Notes", ["Type 3 font", "Another note"]],
    ]);
  });

  it("orders a group by first page, whole-document findings first, keeping the core's order on ties", () => {
    const groups = groupFindings([
      finding("error", "Late", [9, 10]),
      finding("error", "Early b", [3]),
      finding("error", "Document", []),
      finding("error", "Early a", [3, 4]),
      finding("error", "First", [1, 12]),
    ]);
    expect(groups).toHaveLength(1);
    expect(groups[0].findings.map((f) => f.message)).toEqual(["Document", "First", "Early b", "Early a", "Late"]);
  });

  it("gives nothing for a check without findings", () => {
    expect(groupFindings([])).toEqual([]);
  });
});

describe("findingPagesText", () => {
  it.each([
    [[], "Whole document"],
    [[4], "Page 4"],
    [[1, 2, 3, 7], "Pages 1–3, 7"],
  ])("%j reads %s", (pages, text) => {
    expect(findingPagesText(finding("warning", "x", pages))).toBe(text);
  });
});

describe("recordHighlight", () => {
  it.each<[CheckRecordRef, ReturnType<typeof recordHighlight>]>([
    [{ kind: "image", index: 0 }, { page: 2, bbox: imageBox, label: "/Im1", tone: "blue" }],
    [{ kind: "image", index: 1 }, null],
    [{ kind: "spot_path", index: 0 }, { page: 3, bbox: spotPath("Gold").bbox, label: "Gold", tone: "purple" }],
    [{ kind: "color_region", index: 0 }, { page: 2, bbox: colorRegion("RGB", []).bbox, label: "RGB", tone: "amber" }],
    [
      { kind: "printing_annotation", index: 0 },
      { page: 1, bbox: { x: 1, y: 2, width: 3, height: 4 }, label: "Stamp", tone: "amber" },
    ],
    [{ kind: "page", index: 1 }, { page: 2, bbox: trimBox, label: "Page 2", tone: "blue" }],
    [{ kind: "page", index: 0 }, { page: 1, bbox: a4Page().crop_box, label: "Page 1", tone: "blue" }],
    [{ kind: "font", index: 0 }, null],
    [{ kind: "spot_ink", index: 0 }, null],
    [{ kind: "image", index: 7 }, null],
    [{ kind: "page", index: 3 }, null],
  ])("%j", (ref, highlight) => {
    expect(recordHighlight(report, ref)).toEqual(highlight);
  });
});

describe("findingTarget", () => {
  it("opens the first page and outlines only the records on it", () => {
    const target = findingTarget(
      report,
      finding("error", "Low resolution", [2, 3], [
        { kind: "spot_path", index: 0 },
        { kind: "image", index: 0 },
        { kind: "color_region", index: 0 },
      ]),
    );
    expect(target?.page).toBe(2);
    expect(target?.highlights.map((highlight) => highlight.label)).toEqual(["/Im1", "RGB"]);
  });

  it("opens a page without outlines when the records have no place on it", () => {
    expect(findingTarget(report, finding("error", "Font", [1], [{ kind: "font", index: 0 }]))).toEqual({
      page: 1,
      highlights: [],
      separations: false,
    });
  });

  it("opens a total ink finding in the separations view with its ink regions outlined", () => {
    const regions = [
      { page: 1, x: 1, y: 2, width: 3, height: 4 },
      { page: 3, x: 5, y: 6, width: 7, height: 8 },
    ];
    const total = { ...finding("error", "Too much ink", [3], [{ kind: "ink_region", index: 1 }, { kind: "ink_region", index: 5 }]), rule: "total-ink-coverage" };
    expect(findingTarget(report, total, regions)).toEqual({
      page: 3,
      highlights: [{ page: 3, bbox: { x: 5, y: 6, width: 7, height: 8 }, label: "Over the ink limit", tone: "red" }],
      separations: true,
    });
  });

  it("takes a record's page when the finding names none, and is null when nothing is on a page", () => {
    expect(findingTarget(report, finding("warning", "Annotation", [], [{ kind: "printing_annotation", index: 0 }]))?.page).toBe(1);
    expect(findingTarget(report, finding("warning", "Intent", [], [{ kind: "font", index: 0 }]))).toBeNull();
    expect(findingTarget(report, finding("warning", "Beyond", [40]))).toBeNull();
  });
});
