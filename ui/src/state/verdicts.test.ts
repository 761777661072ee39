import { describe, expect, it } from "vitest";
import type { CheckResult } from "../contract/generated";
import type { DocumentCheck, DocumentEntry, DocumentStatus } from "./pageState";
import { batchRechecking, batchVerdictsText, rowVerdict, shownCheck, verdictCounts, verdictCountsText } from "./verdicts";

const result = (verdict: CheckResult["verdict"]): CheckResult => ({
  file: "/a.pdf",
  profile: "sheetfed-offset",
  verdict,
  findings: [],
});
const done = (verdict: CheckResult["verdict"]): DocumentCheck => ({ status: "done", result: result(verdict) });
const entry = (status: DocumentStatus): DocumentEntry => ({ path: "/a.pdf", report: null, status });

describe("rowVerdict", () => {
  it.each<[DocumentStatus, DocumentCheck | undefined, string]>([
    ["ready", done("pass"), "pass"],
    ["ready", done("warning"), "warning"],
    ["ready", done("error"), "error"],
    ["ready", { status: "checking" }, "pending"],
    ["ready", undefined, "pending"],
    ["ready", { status: "failed", error: "No." }, "unavailable"],
    // A check left from an earlier inspection says nothing of the file being inspected again.
    ["inspecting", done("pass"), "pending"],
    ["queued", undefined, "pending"],
    ["error", done("pass"), "unavailable"],
    ["skipped", undefined, "unavailable"],
  ])("%s with %j is %s", (status, check, verdict) => {
    expect(rowVerdict(entry(status), check)).toBe(verdict);
  });
});

describe("verdict counts", () => {
  const checks = new Map<string, DocumentCheck>([
    ["/p1.pdf", done("pass")],
    ["/p2.pdf", done("pass")],
    ["/w.pdf", done("warning")],
    ["/e.pdf", done("error")],
    ["/c.pdf", { status: "checking" }],
    ["/f.pdf", { status: "failed", error: "No." }],
  ]);

  it.each<[string[], string]>([
    [["/p1.pdf", "/p2.pdf", "/w.pdf", "/e.pdf"], "2 passed, 1 with warnings, 1 with errors."],
    [["/e.pdf", "/c.pdf"], "1 with errors, 1 being checked."],
    [["/f.pdf", "/p1.pdf"], "1 passed, 1 not checked."],
    [["/broken.pdf"], ""],
    [[], ""],
  ])("%j: %s", (paths, text) => {
    expect(verdictCountsText(verdictCounts(paths, checks))).toBe(text);
  });

  it("follow the batch's closing message only while it stands", () => {
    const lastBatch = { message: "2 PDFs inspected.", paths: ["/p1.pdf", "/w.pdf"] };
    expect(batchVerdictsText({ statusMessage: "2 PDFs inspected.", lastBatch, checks })).toBe(
      "1 passed, 1 with warnings.",
    );
    expect(batchVerdictsText({ statusMessage: "Saved copy.pdf.", lastBatch, checks })).toBe("");
    expect(batchVerdictsText({ statusMessage: null, lastBatch, checks })).toBe("");
    expect(batchVerdictsText({ statusMessage: "2 PDFs inspected.", lastBatch: null, checks })).toBe("");
  });

  it("count a check run again for another profile by its result before, until it has taken long", () => {
    const rechecks = new Map<string, DocumentCheck>([
      ["/p.pdf", { status: "checking", previous: result("pass") }],
      ["/e.pdf", { status: "checking" }],
    ]);
    const lastBatch = { message: "2 PDFs inspected.", paths: ["/p.pdf", "/e.pdf"] };
    const state = { statusMessage: "2 PDFs inspected.", lastBatch, checks: rechecks };
    expect(batchRechecking(state)).toBe(true);
    expect(batchVerdictsText(state, false)).toBe("1 passed, 1 being checked.");
    expect(batchVerdictsText(state, true)).toBe("2 being checked.");
    expect(batchRechecking({ lastBatch, checks })).toBe(false);
  });
});

describe("shownCheck", () => {
  const before = result("warning");
  it.each<[DocumentCheck | undefined, boolean, DocumentCheck | undefined]>([
    [{ status: "checking", previous: before }, false, { status: "done", result: before }],
    [{ status: "checking", previous: before }, true, { status: "checking", previous: before }],
    [{ status: "checking" }, false, { status: "checking" }],
    [done("error"), false, done("error")],
    [undefined, false, undefined],
  ])("%j, waited long: %s", (check, waitedLong, shown) => {
    expect(shownCheck(check, waitedLong)).toEqual(shown);
  });
});
