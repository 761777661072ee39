import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CoverageTable } from "../contract/generated";
import type { CoverageStatus } from "../state/coverageActions";
import { CoveragePanel } from "./CoverageSection";

afterEach(cleanup);

const noGhostscript =
  "Separations need Ghostscript, which is not installed here: install the package ghostscript.";

// Page 1 half in 80 % cyan, page 2 not rendered, page 3 in the spot Gold.
const table: CoverageTable = {
  file: "/jobs/a.pdf",
  dpi: 150,
  colour_profile: "Coated FOGRA39",
  plates: [
    { name: "Cyan", kind: "process", cmyk: [100, 0, 0, 0], coverage_percent: 20, ink_area_mm2: 24948.2 },
    { name: "Gold", kind: "spot", cmyk: [0, 20, 100, 0], coverage_percent: 50, ink_area_mm2: 31185.3 },
  ],
  pages: [
    { page: 1, coverage_percent: [40, 0], error: null },
    { page: 2, coverage_percent: null, error: "The render of page 2 took longer than 90 s." },
    { page: 3, coverage_percent: [0, 100], error: null },
  ],
};

function show(coverage: CoverageStatus | null, pageCount = 3) {
  const onRender = vi.fn();
  render(<CoveragePanel coverage={coverage} pageCount={pageCount} onRender={onRender} />);
  return { onRender };
}

const cellTexts = (row: HTMLElement) => [...row.querySelectorAll("th, td")].map((cell) => cell.textContent);

describe("the coverage table", () => {
  it("lists plates across and pages down, with the document's figures at the foot", () => {
    show({ status: "done", table });
    const grid = screen.getByRole("table", { name: "Mean ink coverage at 150 dpi" });
    const headers = within(grid).getAllByRole("columnheader").map((header) => header.textContent);
    expect(headers).toEqual(["Page", "Cyan", "Gold"]);
    const rows = within(grid).getAllByRole("row").slice(1);
    expect(rows.map(cellTexts)).toEqual([
      ["1", "40.0 %", "0.0 %"],
      // A page that could not be rendered says why across the plates.
      ["2", "The render of page 2 took longer than 90 s."],
      ["3", "0.0 %", "100.0 %"],
      ["Document", "20.0 %", "50.0 %"],
      ["Ink area", "24,948 mm²", "31,185 mm²"],
    ]);
    expect(within(rows[1]).getByRole("cell").getAttribute("colspan")).toBe("2");
    // Each row is named by its page, or as the document's.
    expect(within(grid).getAllByRole("rowheader").map((header) => header.textContent)).toEqual([
      "1",
      "2",
      "3",
      "Document",
      "Ink area",
    ]);
    expect(screen.getByRole("img", { name: "Gold, spot ink" })).toBeTruthy();
    expect(screen.getByText(/Rendered with Coated FOGRA39\./).textContent).toContain(
      "1 page could not be rendered and is left out.",
    );
    // The table scrolls within the column and can be reached by keyboard.
    expect(screen.getByRole("region", { name: "Coverage table" }).getAttribute("tabindex")).toBe("0");
  });

  it.each<[string, CoverageStatus | null, RegExp]>([
    ["before the first answer", null, /Looking for the coverage of an earlier render/],
    ["while looking", { status: "looking" }, /Looking for the coverage of an earlier render/],
    ["while rendering", { status: "rendering" }, /Rendering 3 pages for the coverage/],
  ])("says it is waiting %s, with no table", (_, coverage, text) => {
    show(coverage);
    expect(screen.getByRole("status").textContent).toMatch(text);
    expect(screen.queryByRole("table")).toBeNull();
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("renders the pages only when asked", () => {
    const { onRender } = show({ status: "absent" }, 1);
    expect(screen.getByText(/It renders 1 page with Ghostscript/)).toBeTruthy();
    expect(onRender).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Work out coverage" }));
    expect(onRender).toHaveBeenCalledOnce();
  });

  it("names the package to install when Ghostscript is missing, and offers to try again", () => {
    const { onRender } = show({ status: "failed", error: noGhostscript });
    expect(screen.getByRole("alert").textContent).toBe(noGhostscript);
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(onRender).toHaveBeenCalledOnce();
  });
});
