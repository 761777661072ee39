import { fakeInvoke } from "../testing/fakeInvoke";
import { describe, expect, it } from "vitest";
import { createPage } from "../page";
import type { DocumentInspection } from "../report";
import { emptyReport } from "../testing/reportFixture";
import {
  dropPayloadPaths,
  filesPerRequest,
  keepPdfPaths,
  mostFilesPerRequest,
  openedPayloadPaths,
  unansweredMessage,
} from "./documentActions";
import { type DocumentEntry, listedDocuments } from "./pageState";

/**
 * A core whose answers the test releases one by one. A request for one file's
 * inspection is answered with that file's report; `answerAll` answers a
 * request with a list of answers as the core gives them.
 */
function scriptedCore() {
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const pending: { paths: string[]; resolve: (value: unknown) => void; reject: (error: unknown) => void }[] = [];
  const invoke = fakeInvoke(
    (name, args) =>
      new Promise<unknown>((resolve, reject) => {
        calls.push({ name, args });
        pending.push({ paths: (args.paths as string[] | undefined) ?? [], resolve, reject });
      }),
  );
  return {
    calls,
    invoke,
    /** The files of the oldest request still open. */
    nextPaths: () => pending[0]?.paths ?? [],
    /** The files asked for so far, in order. */
    paths: () => calls.flatMap((call) => (call.args.paths as string[] | undefined) ?? []),
    /** Answers the oldest request still open, or the `which`-th of them, with one report. */
    answer(value: unknown, which = 0) {
      const request = pending.splice(which, 1)[0];
      const single = request.paths.length === 1 && value !== null && typeof value === "object" && !Array.isArray(value);
      request.resolve(single ? [{ path: request.paths[0], report: value, error: null }] : value);
      return flush();
    },
    /** Answers the oldest request still open with `answers(paths)`. */
    answerAll(answers: (paths: string[]) => unknown) {
      const request = pending.shift()!;
      request.resolve(answers(request.paths));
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

/** A page whose entry updates apply at once, not at the next frame. */
const pageOn = (invoke: ReturnType<typeof scriptedCore>["invoke"]) =>
  createPage(invoke, undefined, undefined, (apply) => apply());

/** A page whose entry updates wait for `nextFrame()`. */
function pageWithFrames(invoke: ReturnType<typeof scriptedCore>["invoke"]) {
  const frames: (() => void)[] = [];
  const page = createPage(invoke, undefined, undefined, (apply) => frames.push(apply));
  return { page, nextFrame: () => frames.splice(0).forEach((apply) => apply()) };
}

const statuses = (documents: readonly DocumentEntry[]) => documents.map((entry) => entry.status);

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

describe("openedPayloadPaths", () => {
  it.each([
    [{ paths: ["/a.pdf"], errors: [] }, { paths: ["/a.pdf"], errors: [] }],
    [{ paths: ["/a.pdf", 3], errors: ["Choose a PDF file.", ""] }, { paths: ["/a.pdf"], errors: ["Choose a PDF file."] }],
    [{}, { paths: [], errors: [] }],
    [null, { paths: [], errors: ["Could not open the files given to Veltrine."] }],
    ["nonsense", { paths: [], errors: ["Could not open the files given to Veltrine."] }],
  ])("%j", (payload, outcome) => {
    expect(openedPayloadPaths(payload)).toEqual(outcome);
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

describe("filesPerRequest", () => {
  it.each([
    [0, 1],
    [7, 1],
    [8, 2],
    [40, 10],
    [100_000, mostFilesPerRequest],
  ])("after %i files, %i per request", (done, files) => {
    expect(filesPerRequest(done)).toBe(files);
  });
});

const answered = (path: string) => ({ path, report: reportFor(path), error: null });

describe("openPaths in requests of several files", () => {
  it("carries more files per request as the batch goes on, keeping the list's order", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const paths = Array.from({ length: 60 }, (_, index) => `/series/${String(index).padStart(2, "0")}.pdf`);
    const done = page.documents.openPaths(paths);
    while (page.documents.isInspectionRunning()) await core.answerAll((asked) => asked.map(answered));
    await done;

    const sizes = core.calls.map((call) => (call.args.paths as string[]).length);
    expect(sizes.slice(0, 8)).toEqual([1, 1, 1, 1, 1, 1, 1, 1]);
    expect(Math.max(...sizes)).toBeGreaterThan(4);
    expect(core.calls.length).toBeLessThan(paths.length / 2);
    expect(core.paths()).toEqual(paths);
    const state = page.store.get();
    expect(state.documents.every((entry) => entry.status === "ready")).toBe(true);
    expect(state.statusMessage).toBe("60 PDFs inspected.");
  });

  it("asks again for a file a full answer left out, and fails a file the answer forgot", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const paths = Array.from({ length: 16 }, (_, index) => `/f${index}.pdf`);
    const done = page.documents.openPaths(paths);
    let deferred: string | null = null;
    let forgotten: string | null = null;
    while (page.documents.isInspectionRunning()) {
      await core.answerAll((asked) => {
        if (asked.length < 2 || (deferred && forgotten)) return asked.map(answered);
        if (!deferred) {
          deferred = asked[1];
          return [answered(asked[0]), { path: asked[1], report: null, error: null }, ...asked.slice(2).map(answered)];
        }
        forgotten = asked[1];
        return [answered(asked[0]), ...asked.slice(2).map(answered)];
      });
    }
    await done;

    expect(deferred).not.toBeNull();
    expect(forgotten).not.toBeNull();
    expect(core.paths().filter((path) => path === deferred)).toHaveLength(2);
    const entry = (path: string | null) => page.store.get().documents.find((document) => document.path === path);
    expect(entry(deferred)?.status).toBe("ready");
    expect(entry(forgotten)).toMatchObject({ status: "error", error: unansweredMessage });
    expect(page.store.get().statusMessage).toBe("1 of 16 PDFs could not be inspected. Select a file to see why.");
  });

  it("fails every file of a request the core could not answer", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const paths = Array.from({ length: 16 }, (_, index) => `/f${index}.pdf`);
    const done = page.documents.openPaths(paths);
    let failedPaths: string[] = [];
    while (page.documents.isInspectionRunning()) {
      if (failedPaths.length === 0 && core.nextPaths().length >= 2) {
        failedPaths = core.nextPaths();
        await core.fail("The connection to the core was lost.");
      } else {
        await core.answerAll((asked) => asked.map(answered));
      }
    }
    await done;

    const failed = page.store.get().documents.filter((entry) => entry.status === "error");
    expect(failed.map((entry) => entry.path)).toEqual(failedPaths);
    expect(failed.every((entry) => entry.error === "The connection to the core was lost.")).toBe(true);
    expect(page.store.get().statusMessage).toBe(
      `${failedPaths.length} of 16 PDFs could not be inspected. Select a file to see why.`,
    );
  });
});

describe("openPaths", () => {
  it("inspects two files at a time, keeps the list's order, reports progress and the closing message", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const done = page.documents.openPaths(["/jobs/a.pdf", "/jobs/b.pdf", "/jobs/c.pdf"]);

    let state = page.store.get();
    expect(state.batchProgress).toEqual({ done: 0, total: 3 });
    expect(state.selectedPath).toBe("/jobs/a.pdf");
    expect(statuses(state.documents)).toEqual(["inspecting", "inspecting", "queued"]);
    expect(core.paths()).toEqual(["/jobs/a.pdf", "/jobs/b.pdf"]);
    expect(core.calls.every((call) => call.name === "inspect_pdfs")).toBe(true);

    // The second file's answer comes first: it takes its own place, not the first's.
    await core.answer(reportFor("/jobs/b.pdf"), 1);
    state = page.store.get();
    expect(state.batchProgress).toEqual({ done: 1, total: 3 });
    expect(statuses(state.documents)).toEqual(["inspecting", "ready", "inspecting"]);
    expect(state.documents[1].report?.file_name).toBe("b.pdf");
    expect(core.calls).toHaveLength(3);

    await core.fail("This PDF is protected by a password and cannot be inspected.");
    await core.answer(reportFor("/jobs/c.pdf"));
    await done;

    state = page.store.get();
    expect(state.documents.map((entry) => entry.path)).toEqual(["/jobs/a.pdf", "/jobs/b.pdf", "/jobs/c.pdf"]);
    expect(state.documents[0]).toEqual({
      path: "/jobs/a.pdf",
      report: null,
      status: "error",
      error: "This PDF is protected by a password and cannot be inspected.",
    });
    expect(state.statusMessage).toBe("1 of 3 PDFs could not be inspected. Select a file to see why.");
    expect(state.batchProgress).toBeNull();
    expect(page.documents.isInspectionRunning()).toBe(false);
  });

  it("applies the answers of one frame in one update, leaving the other entries as they were", async () => {
    const core = scriptedCore();
    const { page, nextFrame } = pageWithFrames(core.invoke);
    const done = page.documents.openPaths(["/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf"]);
    const before = page.store.get().documents;
    let listUpdates = 0;
    let listed = before;
    page.store.subscribe(() => {
      if (page.store.get().documents !== listed) listUpdates += 1;
      listed = page.store.get().documents;
    });

    await core.answer(reportFor("/a.pdf"));
    await core.answer(reportFor("/b.pdf"));
    expect(listUpdates).toBe(0);
    expect(page.store.get().batchProgress).toEqual({ done: 2, total: 4 });

    nextFrame();
    const after = page.store.get();
    expect(listUpdates).toBe(1);
    expect(statuses(after.documents)).toEqual(["ready", "ready", "inspecting", "inspecting"]);
    expect(after.documents[2]).not.toBe(before[2]);
    // The entries no answer touched are the same objects: their rows need not render again.
    nextFrame();
    await core.answer(reportFor("/c.pdf"));
    const unchanged = page.store.get().documents;
    nextFrame();
    expect(page.store.get().documents[0]).toBe(unchanged[0]);
    expect(page.store.get().documents[1]).toBe(unchanged[1]);

    await core.answer(reportFor("/d.pdf"));
    await done;
    expect(statuses(page.store.get().documents)).toEqual(["ready", "ready", "ready", "ready"]);
    expect(page.store.get().statusMessage).toBe("4 PDFs inspected.");
  });

  it("refuses a second batch started in the same moment, and lists nothing of it", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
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
    const page = pageOn(core.invoke);
    void page.documents.openPaths(["/a.pdf"]);
    const before = page.store.get().documents;
    await page.documents.openPaths(["/notes.txt"]);
    expect(page.store.get().statusMessage).toBe("No PDF files found.");
    expect(page.store.get().documents).toBe(before);
  });

  it("moves a re-opened file to the end, inspects it again and replaces its report", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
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

describe("stopping a batch", () => {
  it.each([
    ["all answers arrive", "report", "The batch was stopped after 2 of 4 PDFs were inspected.", "ready"],
    [
      "one inspection fails",
      "failure",
      "The batch was stopped after 2 of 4 PDFs were inspected. 1 of them could not be inspected.",
      "error",
    ],
  ] as const)("lets the files being inspected finish and lists the rest as not inspected: %s", async (_, second, message, secondStatus) => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const done = page.documents.openPaths(["/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf"]);
    page.documents.stopInspection();
    expect(page.store.get().batchProgress).toEqual({ done: 0, total: 4, stopping: true });

    await core.answer(reportFor("/a.pdf"));
    if (second === "report") await core.answer(reportFor("/b.pdf"));
    else await core.fail("This file is not a PDF.");
    await done;

    const state = page.store.get();
    expect(core.calls).toHaveLength(2);
    expect(statuses(state.documents)).toEqual(["ready", secondStatus, "skipped", "skipped"]);
    expect(state.statusMessage).toBe(message);
    expect(state.batchProgress).toBeNull();
    expect(page.documents.isInspectionRunning()).toBe(false);
  });

  it("does nothing without a running batch, and a later batch runs to its end", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    page.documents.stopInspection();
    expect(page.store.get().batchProgress).toBeNull();

    const first = page.documents.openPaths(["/a.pdf", "/b.pdf", "/c.pdf"]);
    page.documents.stopInspection();
    await core.answer(reportFor("/a.pdf"));
    await core.answer(reportFor("/b.pdf"));
    await first;

    const second = page.documents.openPaths(["/c.pdf", "/d.pdf"]);
    await core.answer(reportFor("/c.pdf"));
    await core.answer(reportFor("/d.pdf"));
    await second;
    expect(statuses(page.store.get().documents)).toEqual(["ready", "ready", "ready", "ready"]);
    expect(page.store.get().statusMessage).toBe("2 PDFs inspected.");
  });
});

describe("removing a document", () => {
  async function pageListing(paths: string[]) {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const done = page.documents.openPaths(paths);
    for (const path of paths) await core.answer(reportFor(path));
    await done;
    return { core, page };
  }

  it.each([
    ["the selected middle entry selects the next", "/b.pdf", "/b.pdf", "/c.pdf"],
    ["the selected last entry selects the previous", "/c.pdf", "/c.pdf", "/b.pdf"],
    ["another entry keeps the selection", "/a.pdf", "/c.pdf", "/a.pdf"],
  ])("%s", async (_, selected, removed, selectedAfter) => {
    const { core, page } = await pageListing(["/a.pdf", "/b.pdf", "/c.pdf"]);
    page.documents.selectDocument(selected);
    page.store.set({ pageNumber: 2 });
    page.documents.removeDocument(removed);
    const state = page.store.get();
    expect(state.documents.map((entry) => entry.path)).toEqual(["/a.pdf", "/b.pdf", "/c.pdf"].filter((p) => p !== removed));
    expect(state.selectedPath).toBe(selectedAfter);
    expect(state.pageNumber).toBe(selected === removed ? 1 : 2);
    expect(core.calls.map((call) => call.name)).toEqual(["inspect_pdfs", "inspect_pdfs", "inspect_pdfs"]);
  });

  it("leaves nothing selected when the only entry goes", async () => {
    const { page } = await pageListing(["/a.pdf"]);
    page.documents.removeDocument("/a.pdf");
    expect([page.store.get().documents, page.store.get().selectedPath]).toEqual([[], null]);
  });

  it("during a batch: a file not reached is not inspected, one being inspected is not listed again", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const seen: unknown[] = [];
    page.store.subscribe(() => seen.push(page.store.get().batchProgress));
    const done = page.documents.openPaths(["/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf"]);

    page.documents.removeDocument("/c.pdf");
    expect(page.store.get().batchProgress).toEqual({ done: 0, total: 3 });
    page.documents.removeDocument("/b.pdf");
    await core.answer(reportFor("/a.pdf"));
    await core.answer(reportFor("/b.pdf"));
    await core.answer(reportFor("/d.pdf"));
    await done;

    const state = page.store.get();
    expect(core.paths()).toEqual(["/a.pdf", "/b.pdf", "/d.pdf"]);
    expect(state.documents.map((entry) => [entry.path, entry.status])).toEqual([
      ["/a.pdf", "ready"],
      ["/d.pdf", "ready"],
    ]);
    expect(state.statusMessage).toBe("3 PDFs inspected.");
    const progress = seen.filter((value): value is { done: number; total: number } => value !== null);
    expect(progress.every(({ done: count, total }) => count <= total)).toBe(true);
    expect(progress.at(-1)).toEqual({ done: 3, total: 3 });
  });
});

describe("the failed-only list", () => {
  it("shows the failed entries in their order, or all of them", () => {
    const entry = (path: string, status: DocumentEntry["status"]): DocumentEntry => ({ path, report: null, status });
    const documents = [entry("/a.pdf", "error"), entry("/b.pdf", "ready"), entry("/c.pdf", "skipped"), entry("/d.pdf", "error")];
    expect(listedDocuments(documents, true).map((e) => e.path)).toEqual(["/a.pdf", "/d.pdf"]);
    expect(listedDocuments(documents, false)).toBe(documents);
    expect(listedDocuments(documents.slice(1, 3), true)).toEqual([]);
  });
});

describe("the dialogs and the drop", () => {
  it.each([
    ["choose_pdfs", "chooseAndOpenPdfs"],
    ["choose_folder_pdfs", "chooseAndOpenFolder"],
  ] as const)("%s: cancel does nothing, an empty list finds no PDF, an error is shown", async (command, action) => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);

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
    const page = pageOn(core.invoke);
    const running = page.documents.openDropped({ Ok: ["/a.pdf", "/a.pdf", "/readme.txt"] });
    await core.answer(reportFor("/a.pdf"));
    await running;
    expect(core.calls).toEqual([{ name: "inspect_pdfs", args: { paths: ["/a.pdf"] } }]);
    expect(page.store.get().documents).toHaveLength(1);
  });

  it("opens files handed over as after an Open, showing the first, then says what could not be taken", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const running = page.documents.openHandedOver({
      paths: ["/d/a.pdf", "/d/f/x.pdf"],
      errors: ["No such file or directory (os error 2)", "Choose a PDF file."],
    });
    await flush();
    await core.answer(reportFor("/d/a.pdf"));
    await core.answer(reportFor("/d/f/x.pdf"));
    await running;
    expect(core.paths()).toEqual(["/d/a.pdf", "/d/f/x.pdf"]);
    expect(page.store.get().selectedPath).toBe("/d/a.pdf");
    expect(page.store.get().statusMessage).toBe("No such file or directory (os error 2) Choose a PDF file.");
  });

  it("opens files handed over during a batch once it has ended, in the order handed over", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const first = page.documents.openPaths(["/d/a.pdf"]);
    await flush();
    const second = page.documents.openHandedOver({ paths: ["/d/b.pdf"], errors: [] });
    const third = page.documents.openHandedOver({ paths: ["/d/c.pdf"], errors: [] });
    await flush();
    expect(core.paths()).toEqual(["/d/a.pdf"]);
    await core.answer(reportFor("/d/a.pdf"));
    await first;
    await flush();
    expect(core.paths()).toEqual(["/d/a.pdf", "/d/b.pdf"]);
    await core.answer(reportFor("/d/b.pdf"));
    await second;
    await flush();
    await core.answer(reportFor("/d/c.pdf"));
    await third;
    expect(core.paths()).toEqual(["/d/a.pdf", "/d/b.pdf", "/d/c.pdf"]);
    expect(page.store.get().documents.map((entry) => entry.path)).toEqual(["/d/a.pdf", "/d/b.pdf", "/d/c.pdf"]);
    expect(page.store.get().selectedPath).toBe("/d/c.pdf");
  });

  it.each([
    [{ paths: [], errors: ["Choose a PDF file."] }, "Choose a PDF file."],
    [{ paths: [], errors: [] }, "No PDF files found."],
  ])("opens nothing for %j and says why", async (payload, message) => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    await page.documents.openHandedOver(payload);
    expect(core.calls).toEqual([]);
    expect(page.store.get().documents).toEqual([]);
    expect(page.store.get().statusMessage).toBe(message);
  });

  it("shows a refused drop's error", async () => {
    const page = pageOn(scriptedCore().invoke);
    await page.documents.openDropped({ Err: "Drop PDF files or folders." });
    expect(page.store.get().statusMessage).toBe("Drop PDF files or folders.");
  });
});
