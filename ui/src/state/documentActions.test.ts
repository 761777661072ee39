import { fakeInvoke } from "../testing/fakeInvoke";
import { describe, expect, it } from "vitest";
import type { BatchInspection } from "../contract/generated";
import { maxInspectionPaths } from "../contract/generated";
import { createPage } from "../page";
import type { DocumentInspection } from "../report";
import { emptyReport } from "../testing/reportFixture";
import { dropPayloadPaths, keepPdfPaths, unansweredMessage } from "./documentActions";
import { type DocumentEntry, listedDocuments } from "./pageState";

interface Call {
  name: string;
  args: Record<string, unknown>;
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

/**
 * A core whose answers the test gives, command by command, oldest first. A
 * batch of inspections is started with `start_inspection`, and its answers
 * are taken with `inspection_answers`, as the core gives them.
 */
function scriptedCore() {
  const calls: Call[] = [];
  const open: Call[] = [];
  const invoke = fakeInvoke(
    (name, args) =>
      new Promise((resolve, reject) => {
        const call = { name, args, resolve, reject };
        calls.push(call);
        open.push(call);
      }),
  );
  let batches = 0;
  function next(name: string): Call {
    const at = open.findIndex((call) => call.name === name);
    if (at < 0) throw new Error(`no open ${name}; open: ${open.map((call) => call.name).join(", ")}`);
    return open.splice(at, 1)[0];
  }
  return {
    invoke,
    calls: (name?: string) =>
      calls.filter((call) => name === undefined || call.name === name).map(({ name: called, args }) => ({ name: called, args })),
    isOpen: (name: string) => open.some((call) => call.name === name),
    /** The paths of each batch started, in order. */
    batches: () => calls.filter((call) => call.name === "start_inspection").map((call) => call.args.paths as string[]),
    async answer(name: string, value: unknown) {
      next(name).resolve(value);
      await flush();
    },
    async fail(name: string, error: string) {
      next(name).reject(error);
      await flush();
    },
    /** Answers the oldest start with a new batch number. */
    async start() {
      batches += 1;
      await this.answer("start_inspection", { batch: batches });
      return batches;
    },
    /** Answers the oldest request for a batch's answers. */
    async give(answers: BatchInspection[], more: { inspecting?: string[]; finished?: boolean } = {}) {
      await this.answer("inspection_answers", {
        answers,
        inspecting: more.inspecting ?? [],
        finished: more.finished ?? false,
      });
    },
  };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function reportFor(path: string): DocumentInspection {
  return emptyReport({ file_name: path.split("/").pop()! });
}

const ready = (path: string): BatchInspection => ({ path, report: reportFor(path), error: null });
const failed = (path: string, error: string): BatchInspection => ({ path, report: null, error });

/** A page whose entry updates apply at once, not at the next frame. */
const pageOn = (invoke: ReturnType<typeof scriptedCore>["invoke"]) =>
  createPage(invoke, undefined, undefined, (apply) => apply());

/** A page whose entry updates wait for `nextFrame()`. */
function pageWithFrames(invoke: ReturnType<typeof scriptedCore>["invoke"]) {
  const frames: (() => void)[] = [];
  const page = createPage(invoke, undefined, undefined, (apply) => frames.push(apply));
  return {
    page,
    async nextFrame() {
      frames.splice(0).forEach((apply) => apply());
      await flush();
    },
  };
}

const statuses = (documents: readonly DocumentEntry[]) => documents.map((entry) => entry.status);

/** Opens the paths and answers every file with its report, as one batch. */
async function openAll(core: ReturnType<typeof scriptedCore>, page: ReturnType<typeof pageOn>, paths: string[]) {
  const done = page.documents.openPaths(paths);
  await flush();
  await core.start();
  await core.give(paths.map(ready), { finished: true });
  await done;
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
  it("lists the files, has the core inspect them as one batch, and puts each answer in its place", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const done = page.documents.openPaths(["/jobs/a.pdf", "/jobs/b.pdf", "/jobs/c.pdf"]);

    let state = page.store.get();
    expect(state.batchProgress).toEqual({ done: 0, total: 3 });
    expect(state.selectedPath).toBe("/jobs/a.pdf");
    expect(statuses(state.documents)).toEqual(["queued", "queued", "queued"]);
    await flush();
    expect(core.batches()).toEqual([["/jobs/a.pdf", "/jobs/b.pdf", "/jobs/c.pdf"]]);

    const batch = await core.start();
    expect(core.calls("inspection_answers").at(-1)?.args).toEqual({ batch });
    // The second file's answer comes first: it takes its own place, not the first's.
    await core.give([ready("/jobs/b.pdf")], { inspecting: ["/jobs/a.pdf", "/jobs/c.pdf"] });
    state = page.store.get();
    expect(state.batchProgress).toEqual({ done: 1, total: 3 });
    expect(statuses(state.documents)).toEqual(["inspecting", "ready", "inspecting"]);
    expect(state.documents[1].report?.file_name).toBe("b.pdf");

    await core.give([failed("/jobs/a.pdf", "This PDF is protected by a password and cannot be inspected.")], {
      inspecting: ["/jobs/c.pdf"],
    });
    await core.give([ready("/jobs/c.pdf")], { finished: true });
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
    expect(core.calls("start_inspection")).toHaveLength(1);
  });

  it("draws the new list before the batch is asked for, and applies one frame's answers in one update", async () => {
    const core = scriptedCore();
    const { page, nextFrame } = pageWithFrames(core.invoke);
    const done = page.documents.openPaths(["/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf"]);
    await flush();
    expect(core.calls("start_inspection")).toHaveLength(0);
    await nextFrame();
    await core.start();

    const before = page.store.get().documents;
    let listUpdates = 0;
    let listed = before;
    page.store.subscribe(() => {
      if (page.store.get().documents !== listed) listUpdates += 1;
      listed = page.store.get().documents;
    });
    await core.give([ready("/a.pdf")], { inspecting: ["/b.pdf"] });
    await core.give([ready("/b.pdf")], { inspecting: ["/c.pdf"] });
    expect(listUpdates).toBe(0);
    expect(page.store.get().batchProgress).toEqual({ done: 2, total: 4 });

    await nextFrame();
    const after = page.store.get();
    expect(listUpdates).toBe(1);
    expect(statuses(after.documents)).toEqual(["ready", "ready", "inspecting", "queued"]);
    // The entries no answer touched are the same objects: their rows need not render again.
    expect(after.documents[3]).toBe(before[3]);

    await core.give([ready("/c.pdf"), ready("/d.pdf")], { finished: true });
    await nextFrame();
    await done;
    expect(statuses(page.store.get().documents)).toEqual(["ready", "ready", "ready", "ready"]);
    expect(page.store.get().statusMessage).toBe("4 PDFs inspected.");
  });

  it.each([
    ["the start is refused", "start", "The core could not start the inspection."],
    ["the answers can no longer be had", "answers", "This inspection has ended: another one took its place. Open the files again."],
  ] as const)("fails every file not answered yet when %s", async (_, where, error) => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const done = page.documents.openPaths(["/a.pdf", "/b.pdf", "/c.pdf"]);
    await flush();
    if (where === "start") {
      await core.fail("start_inspection", error);
    } else {
      await core.start();
      await core.give([ready("/b.pdf")]);
      await core.fail("inspection_answers", error);
    }
    await done;

    const documents = page.store.get().documents;
    const answered = where === "start" ? [] : ["/b.pdf"];
    expect(documents.filter((entry) => entry.status === "ready").map((entry) => entry.path)).toEqual(answered);
    expect(documents.filter((entry) => entry.status === "error").every((entry) => entry.error === error)).toBe(true);
    expect(page.store.get().statusMessage).toBe(
      `${3 - answered.length} of 3 PDFs could not be inspected. Select a file to see why.`,
    );
  });

  it("fails a file that a finished batch never answered", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const done = page.documents.openPaths(["/a.pdf", "/b.pdf"]);
    await flush();
    await core.start();
    await core.give([ready("/a.pdf")], { finished: true });
    await done;
    expect(page.store.get().documents[1]).toMatchObject({ status: "error", error: unansweredMessage });
  });

  it("inspects a list longer than one batch may hold as several batches, in order", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const paths = Array.from({ length: maxInspectionPaths + 3 }, (_, index) => `/series/${index}.pdf`);
    const done = page.documents.openPaths(paths);
    await flush();
    await core.start();
    await core.give(core.batches()[0].map(ready), { finished: true });
    await core.start();
    await core.give(core.batches()[1].map(ready), { finished: true });
    await done;

    expect(core.batches().map((batch) => batch.length)).toEqual([maxInspectionPaths, 3]);
    expect(core.batches().flat()).toEqual(paths);
    expect(page.store.get().statusMessage).toBe("10,003 PDFs inspected.");
  });

  it("refuses a second batch started in the same moment, and lists nothing of it", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const first = page.documents.openPaths(["/a.pdf"]);
    await page.documents.openPaths(["/b.pdf"]);
    expect(page.store.get().statusMessage).toBe("Finish the current inspection before adding more files.");
    expect(page.store.get().documents.map((entry) => entry.path)).toEqual(["/a.pdf"]);

    await flush();
    await core.start();
    await core.give([ready("/a.pdf")], { finished: true });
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
    await openAll(core, page, ["/a.pdf", "/b.pdf"]);
    page.store.set({ zoom: 2.5, pageNumber: 3, highlights: [{ page: 3, bbox: { x: 0, y: 0, width: 1, height: 1 }, label: "x", tone: "blue" }] });

    const second = page.documents.openPaths(["/a.pdf"]);
    let state = page.store.get();
    expect(state.documents.map((entry) => [entry.path, entry.status])).toEqual([
      ["/b.pdf", "ready"],
      ["/a.pdf", "queued"],
    ]);
    expect([state.zoom, state.pageNumber, state.highlights, state.statusMessage]).toEqual([1, 1, [], null]);

    const fresh = emptyReport({ file_name: "a.pdf", pdf_version: "PDF 2.0" });
    await flush();
    await core.start();
    await core.give([{ path: "/a.pdf", report: fresh, error: null }], { finished: true });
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
    await flush();
    const batch = await core.start();
    await core.give([ready("/a.pdf")], { inspecting: ["/b.pdf"] });
    page.documents.stopInspection();
    expect(page.store.get().batchProgress).toEqual({ done: 1, total: 4, stopping: true });
    expect(core.calls("stop_inspection")).toEqual([{ name: "stop_inspection", args: { batch } }]);
    await core.give([second === "report" ? ready("/b.pdf") : failed("/b.pdf", "This file is not a PDF.")], {
      finished: true,
    });
    await done;

    const state = page.store.get();
    expect(statuses(state.documents)).toEqual(["ready", secondStatus, "skipped", "skipped"]);
    expect(state.statusMessage).toBe(message);
    expect(state.batchProgress).toBeNull();
    expect(page.documents.isInspectionRunning()).toBe(false);
  });

  it("asks the core for nothing when stopped before the batch went out", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const done = page.documents.openPaths(["/a.pdf", "/b.pdf"]);
    page.documents.stopInspection();
    await done;
    expect(core.calls()).toEqual([]);
    expect(statuses(page.store.get().documents)).toEqual(["skipped", "skipped"]);
    expect(page.store.get().statusMessage).toBe("The batch was stopped after 0 of 2 PDFs were inspected.");
  });

  it("tells a core that started the batch meanwhile to stop it", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const done = page.documents.openPaths(["/a.pdf", "/b.pdf", "/c.pdf"]);
    await flush();
    page.documents.stopInspection();
    const batch = await core.start();
    expect(core.calls("stop_inspection")).toEqual([{ name: "stop_inspection", args: { batch } }]);
    await core.give([ready("/a.pdf")], { finished: true });
    await done;
    expect(statuses(page.store.get().documents)).toEqual(["ready", "skipped", "skipped"]);
  });

  it("starts no further batch once stopped, and a stop the core no longer knows of changes nothing", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const paths = Array.from({ length: maxInspectionPaths + 2 }, (_, index) => `/series/${index}.pdf`);
    const done = page.documents.openPaths(paths);
    await flush();
    await core.start();
    page.documents.stopInspection();
    await core.fail("stop_inspection", "This inspection has ended: another one took its place. Open the files again.");
    await core.give([ready(paths[0])], { finished: true });
    await done;

    expect(core.calls("start_inspection")).toHaveLength(1);
    const state = page.store.get();
    expect(state.documents.filter((entry) => entry.status === "skipped")).toHaveLength(paths.length - 1);
    expect(state.statusMessage).toBe(`The batch was stopped after 1 of ${paths.length} PDFs were inspected.`);
  });

  it("does nothing without a running batch, and a later batch runs to its end", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    page.documents.stopInspection();
    expect(page.store.get().batchProgress).toBeNull();
    expect(core.calls()).toEqual([]);

    const first = page.documents.openPaths(["/a.pdf", "/b.pdf", "/c.pdf"]);
    page.documents.stopInspection();
    await first;

    await openAll(core, page, ["/c.pdf", "/d.pdf"]);
    expect(statuses(page.store.get().documents)).toEqual(["skipped", "skipped", "ready", "ready"]);
    expect(page.store.get().statusMessage).toBe("2 PDFs inspected.");
  });
});

describe("removing a document", () => {
  it.each([
    ["the selected middle entry selects the next", "/b.pdf", "/b.pdf", "/c.pdf"],
    ["the selected last entry selects the previous", "/c.pdf", "/c.pdf", "/b.pdf"],
    ["another entry keeps the selection", "/a.pdf", "/c.pdf", "/a.pdf"],
  ])("%s", async (_, selected, removed, selectedAfter) => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    await openAll(core, page, ["/a.pdf", "/b.pdf", "/c.pdf"]);
    page.documents.selectDocument(selected);
    page.store.set({ pageNumber: 2 });
    const calls = core.calls().length;
    page.documents.removeDocument(removed);
    const state = page.store.get();
    expect(state.documents.map((entry) => entry.path)).toEqual(["/a.pdf", "/b.pdf", "/c.pdf"].filter((p) => p !== removed));
    expect(state.selectedPath).toBe(selectedAfter);
    expect(state.pageNumber).toBe(selected === removed ? 1 : 2);
    expect(core.calls()).toHaveLength(calls);
  });

  it("leaves nothing selected when the only entry goes", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    await openAll(core, page, ["/a.pdf"]);
    page.documents.removeDocument("/a.pdf");
    expect([page.store.get().documents, page.store.get().selectedPath]).toEqual([[], null]);
  });

  it("during a batch: a removed file counts no more and its answer, when it comes, is not listed", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const seen: unknown[] = [];
    page.store.subscribe(() => seen.push(page.store.get().batchProgress));
    const done = page.documents.openPaths(["/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf"]);

    // Removed before the batch is asked for: it is not part of it.
    page.documents.removeDocument("/c.pdf");
    expect(page.store.get().batchProgress).toEqual({ done: 0, total: 3 });
    await flush();
    await core.start();
    expect(core.batches()).toEqual([["/a.pdf", "/b.pdf", "/d.pdf"]]);
    await core.give([], { inspecting: ["/a.pdf", "/b.pdf"] });
    // Removed while the core inspects it: its answer still comes.
    page.documents.removeDocument("/b.pdf");
    await core.give([ready("/a.pdf"), ready("/b.pdf")], { inspecting: ["/d.pdf"] });
    await core.give([ready("/d.pdf")], { finished: true });
    await done;

    const state = page.store.get();
    expect(state.documents.map((entry) => [entry.path, entry.status])).toEqual([
      ["/a.pdf", "ready"],
      ["/d.pdf", "ready"],
    ]);
    expect(state.statusMessage).toBe("2 PDFs inspected.");
    const progress = seen.filter((value): value is { done: number; total: number } => value !== null);
    expect(progress.every(({ done: count, total }) => count <= total)).toBe(true);
    expect(progress.at(-1)).toEqual({ done: 2, total: 2 });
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
    expect(core.calls().at(-1)).toEqual({ name: command, args: {} });
    await core.answer(command, null);
    await running;
    expect(page.store.get().statusMessage).toBeNull();

    running = page.documents[action]();
    await core.answer(command, []);
    await running;
    expect(page.store.get().statusMessage).toBe("No PDF files found.");

    running = page.documents[action]();
    await core.fail(command, "The dialog could not be shown.");
    await running;
    expect(page.store.get().statusMessage).toBe("The dialog could not be shown.");
    expect(page.store.get().documents).toEqual([]);
  });

  it("inspects a path dropped twice once", async () => {
    const core = scriptedCore();
    const page = pageOn(core.invoke);
    const running = page.documents.openDropped({ Ok: ["/a.pdf", "/a.pdf", "/readme.txt"] });
    await flush();
    await core.start();
    await core.give([ready("/a.pdf")], { finished: true });
    await running;
    expect(core.batches()).toEqual([["/a.pdf"]]);
    expect(page.store.get().documents).toHaveLength(1);
  });

  it("shows a refused drop's error", async () => {
    const page = pageOn(scriptedCore().invoke);
    await page.documents.openDropped({ Err: "Drop PDF files or folders." });
    expect(page.store.get().statusMessage).toBe("Drop PDF files or folders.");
  });
});
