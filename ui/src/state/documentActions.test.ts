import { describe, expect, it } from "vitest";
import { createPage } from "../page";
import type { DocumentInspection } from "../report";
import { emptyReport } from "../testing/reportFixture";
import { dropPayloadPaths, keepPdfPaths } from "./documentActions";

/** A core whose answers the test releases one by one. */
function scriptedCore() {
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const pending: { resolve: (value: unknown) => void; reject: (error: unknown) => void }[] = [];
  const invoke = (name: string, args: Record<string, unknown> = {}) =>
    new Promise<unknown>((resolve, reject) => {
      calls.push({ name, args });
      pending.push({ resolve, reject });
    });
  return {
    calls,
    invoke,
    answer(value: unknown) {
      pending.shift()!.resolve(value);
      return flush();
    },
    fail(error: unknown) {
      pending.shift()!.reject(error);
      return flush();
    },
  };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function reportFor(path: string): DocumentInspection {
  return emptyReport({ file_name: path.split("/").pop()! });
}

describe("keepPdfPaths", () => {
  it.each([
    [["/a.pdf", "/b.txt", "/REPORT.PDF"], ["/a.pdf", "/REPORT.PDF"]],
    [["/a.pdf", "/b.pdf", "/a.pdf"], ["/a.pdf", "/b.pdf"]],
    [["/notes.txt", "/pdf", "/a.pdf.bak"], []],
    [[], []],
  ])("%j keeps %j", (paths, kept) => {
    expect(keepPdfPaths(paths)).toEqual(kept);
  });
});

describe("dropPayloadPaths", () => {
  it.each([
    [["/a.pdf"], { paths: ["/a.pdf"] }],
    [{ Ok: ["/a.pdf", "/b.pdf"] }, { paths: ["/a.pdf", "/b.pdf"] }],
    [{ Ok: null }, { paths: [] }],
    [{ Err: "Choose files that exist." }, { error: "Choose files that exist." }],
    [{ Err: "" }, { error: "Could not open the dropped files." }],
    [null, { error: "Could not open the dropped files." }],
    ["nonsense", { error: "Could not open the dropped files." }],
  ])("%j", (payload, outcome) => {
    expect(dropPayloadPaths(payload)).toEqual(outcome);
  });
});

describe("openPaths", () => {
  it("inspects one file at a time, reports progress and the closing message", async () => {
    const core = scriptedCore();
    const page = createPage(core.invoke);
    const done = page.documents.openPaths(["/jobs/a.pdf", "/jobs/b.pdf", "/jobs/c.pdf"]);

    let state = page.store.get();
    expect(state.batchProgress).toEqual({ done: 0, total: 3 });
    expect(state.selectedPath).toBe("/jobs/a.pdf");
    expect(state.documents.map((entry) => entry.status)).toEqual(["inspecting", "queued", "queued"]);
    expect(core.calls).toEqual([{ name: "inspect_pdf", args: { path: "/jobs/a.pdf" } }]);

    await core.answer(reportFor("/jobs/a.pdf"));
    state = page.store.get();
    expect(state.batchProgress).toEqual({ done: 1, total: 3 });
    expect(state.documents.map((entry) => entry.status)).toEqual(["ready", "inspecting", "queued"]);
    expect(core.calls).toHaveLength(2);

    await core.fail("This PDF is protected by a password and cannot be inspected.");
    await core.answer(reportFor("/jobs/c.pdf"));
    await done;

    state = page.store.get();
    expect(state.documents[1]).toEqual({
      path: "/jobs/b.pdf",
      report: null,
      status: "error",
      error: "This PDF is protected by a password and cannot be inspected.",
    });
    expect(state.statusMessage).toBe("1 of 3 PDFs could not be inspected. Select a file to see why.");
    expect(state.batchProgress).toBeNull();
    expect(page.documents.isInspectionRunning()).toBe(false);
  });

  it("refuses a second batch started in the same moment, and lists nothing of it", async () => {
    const core = scriptedCore();
    const page = createPage(core.invoke);
    const first = page.documents.openPaths(["/a.pdf"]);
    await page.documents.openPaths(["/b.pdf"]);
    expect(page.store.get().statusMessage).toBe("Finish the current inspection before adding more files.");
    expect(page.store.get().documents.map((entry) => entry.path)).toEqual(["/a.pdf"]);

    await core.answer(reportFor("/a.pdf"));
    await first;
    expect(page.store.get().statusMessage).toBe("1 PDF inspected.");
  });

  it("says no PDF was found before it checks for a running batch, and changes nothing else", async () => {
    const core = scriptedCore();
    const page = createPage(core.invoke);
    void page.documents.openPaths(["/a.pdf"]);
    const before = page.store.get().documents;
    await page.documents.openPaths(["/notes.txt"]);
    expect(page.store.get().statusMessage).toBe("No PDF files found.");
    expect(page.store.get().documents).toBe(before);
  });

  it("moves a re-opened file to the end, inspects it again and replaces its report", async () => {
    const core = scriptedCore();
    const page = createPage(core.invoke);
    const first = page.documents.openPaths(["/a.pdf", "/b.pdf"]);
    await core.answer(reportFor("/a.pdf"));
    await core.answer(reportFor("/b.pdf"));
    await first;
    page.store.set({ zoom: 2.5, pageNumber: 3, highlights: [{ page: 3, bbox: { x: 0, y: 0, width: 1, height: 1 }, label: "x", tone: "blue" }] });

    const second = page.documents.openPaths(["/a.pdf"]);
    let state = page.store.get();
    expect(state.documents.map((entry) => [entry.path, entry.status])).toEqual([
      ["/b.pdf", "ready"],
      ["/a.pdf", "inspecting"],
    ]);
    expect([state.zoom, state.pageNumber, state.highlights, state.statusMessage]).toEqual([1, 1, [], null]);

    const fresh = emptyReport({ file_name: "a.pdf", pdf_version: "PDF 2.0" });
    await core.answer(fresh);
    await second;
    state = page.store.get();
    expect(state.documents[1].report).toBe(fresh);
  });
});

describe("the dialogs and the drop", () => {
  it.each([
    ["choose_pdfs", "chooseAndOpenPdfs"],
    ["choose_folder_pdfs", "chooseAndOpenFolder"],
  ] as const)("%s: cancel does nothing, an empty list finds no PDF, an error is shown", async (command, action) => {
    const core = scriptedCore();
    const page = createPage(core.invoke);

    let running = page.documents[action]();
    expect(core.calls.at(-1)).toEqual({ name: command, args: {} });
    await core.answer(null);
    await running;
    expect(page.store.get().statusMessage).toBeNull();

    running = page.documents[action]();
    await core.answer([]);
    await running;
    expect(page.store.get().statusMessage).toBe("No PDF files found.");

    running = page.documents[action]();
    await core.fail("The dialog could not be shown.");
    await running;
    expect(page.store.get().statusMessage).toBe("The dialog could not be shown.");
    expect(page.store.get().documents).toEqual([]);
  });

  it("inspects a path dropped twice once", async () => {
    const core = scriptedCore();
    const page = createPage(core.invoke);
    const running = page.documents.openDropped({ Ok: ["/a.pdf", "/a.pdf", "/readme.txt"] });
    await core.answer(reportFor("/a.pdf"));
    await running;
    expect(core.calls).toEqual([{ name: "inspect_pdf", args: { path: "/a.pdf" } }]);
    expect(page.store.get().documents).toHaveLength(1);
  });

  it("shows a refused drop's error", async () => {
    const page = createPage(scriptedCore().invoke);
    await page.documents.openDropped({ Err: "Drop PDF files or folders." });
    expect(page.store.get().statusMessage).toBe("Drop PDF files or folders.");
  });
});
