import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CheckFinding } from "../contract/generated";
import type { DocumentCheck, ProfileState } from "../state/pageState";
import { a4Page, emptyReport, spotPath } from "../testing/reportFixture";
import { ChecksPanel } from "./ChecksTab";

afterEach(cleanup);

const report = emptyReport({ pages: [a4Page(1), a4Page(2)], spot_paths: [spotPath("Gold", 2)] });
const profiles: ProfileState = {
  choices: {
    profiles: [
      { id: "sheetfed-offset", title: "Sheetfed offset", file: null },
      { id: "digital-press", title: "Digital press", file: null },
      { id: "/p/house.json", title: "House rules", file: "/p/house.json" },
    ],
    selected: "sheetfed-offset",
    notice: "The remembered profile file could not be read, so the default is used.",
  },
  error: null,
};

const finding = (severity: CheckFinding["severity"], message: string, pages: number[], refs: CheckFinding["refs"] = []) => ({
  rule: "rule",
  severity,
  message,
  pages,
  refs,
});

function show(check: DocumentCheck | undefined, state: ProfileState = profiles) {
  const handlers = { onSelectProfile: vi.fn(), onOpenProfile: vi.fn(), onExport: vi.fn(), onShowFinding: vi.fn() };
  render(<ChecksPanel report={report} check={check} profiles={state} {...handlers} />);
  return handlers;
}

const done = (findings: CheckFinding[]): DocumentCheck => ({
  status: "done",
  result: { file: "/a.pdf", profile: "sheetfed-offset", verdict: "error", findings },
});

describe("the checks view", () => {
  it("groups the findings by severity, and a finding on a page shows its records there", () => {
    const handlers = show(
      done([
        finding("warning", "Hairline of 0.1 pt.", [1]),
        finding("error", "The Gold path overprints white.", [2], [{ kind: "spot_path", index: 0 }]),
        finding("warning", "The file claims no PDF/X conformance.", []),
      ]),
    );
    // A finding on no page has nothing to show: text, not a button.
    expect(screen.getByText("The file claims no PDF/X conformance.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /PDF\/X/ })).toBeNull();
    const groups = screen.getAllByRole("region").slice(1);
    expect(groups.map((group) => group.getAttribute("aria-label"))).toEqual(["Errors", "Warnings"]);
    fireEvent.click(within(groups[0]).getByRole("button", { name: /overprints white/ }));
    expect(handlers.onShowFinding).toHaveBeenCalledWith({
      page: 2,
      highlights: [{ page: 2, bbox: spotPath("Gold").bbox, label: "Gold", tone: "purple" }],
      separations: false,
    });
  });

  it.each<[string, DocumentCheck | undefined, string]>([
    ["checking", { status: "checking" }, "Checking against Sheetfed offset…"],
    ["not yet asked", undefined, "Checking against Sheetfed offset…"],
    ["failed", { status: "failed", error: "The PDF is gone." }, "The PDF is gone."],
    ["without findings", done([]), "No findings: this PDF passes Sheetfed offset."],
  ])("says so when %s", (_, check, text) => {
    show(check);
    expect(screen.getByText(text)).toBeTruthy();
  });

  it("lists the built-in profiles and the opened files, and passes on the choices", () => {
    const handlers = show(done([]));
    const picker = screen.getByLabelText("Print profile") as HTMLSelectElement;
    expect([...picker.options].map((option) => [option.textContent, option.parentElement?.tagName])).toEqual([
      ["Sheetfed offset", "SELECT"],
      ["Digital press", "SELECT"],
      ["House rules", "OPTGROUP"],
    ]);
    expect(picker.value).toBe("sheetfed-offset");
    expect(screen.getByText(profiles.choices!.notice!)).toBeTruthy();
    fireEvent.change(picker, { target: { value: "digital-press" } });
    expect(handlers.onSelectProfile).toHaveBeenCalledWith("digital-press");
    fireEvent.click(screen.getByRole("button", { name: "Open profile…" }));
    expect(handlers.onOpenProfile).toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Export report…" }));
    expect(handlers.onExport).toHaveBeenCalled();
  });

  it("shows why a profile file was refused, and a picker that waits while the profiles load", () => {
    show(done([]), { ...profiles, error: "The profile has no rules." });
    expect(screen.getByRole("alert").textContent).toBe("The profile has no rules.");
    cleanup();
    show(undefined, { choices: null, error: null });
    const picker = screen.getByLabelText("Print profile") as HTMLSelectElement;
    expect(picker.disabled).toBe(true);
    expect(picker.options[0].textContent).toBe("Loading…");
  });
});
