// Opening documents: the dialogs, drops and the one routine they all end in,
// `openPaths`, which lists the files and has the core inspect them, in the
// order given, a few per request and two requests at a time; stopping that
// batch, removing entries and the failed-only filter.
import { errorText, type Invoke } from "../bridge";
import { maxBatchPaths, type BatchInspection } from "../contract/generated";
import { createEntryWriter, nextAnimationFrame, type ScheduleFrame } from "./entryWriter";
import { batchClosingMessage, batchStoppedMessage } from "./messages";
import type { BatchProgress, DocumentEntry, PageState } from "./pageState";
import type { Store } from "./store";


export const noPdfMessage = "No PDF files found.";
export const batchRunningMessage = "Finish the current inspection before adding more files.";
export const dropFailedMessage = "Could not open the dropped files.";
export const handOverFailedMessage = "Could not open the files given to Veltrine.";

/**
 * How many requests for inspections are in flight at once. The core answers
 * each on its own worker, so while the page reads one answer the next is
 * already being inspected; more than two would only compete for the same
 * cores.
 */
export const inspectionsInFlight = 2;

/**
 * The most files one request carries. A request costs the page several
 * milliseconds whatever it carries, more than a small file's inspection, so
 * files travel together: one per request at first, for the first reports to
 * show at once, then more as the batch goes on.
 */
export const mostFilesPerRequest = Math.min(32, maxBatchPaths);

/** How many files the next request carries, after `done` files. */
export function filesPerRequest(done: number): number {
  return Math.min(mostFilesPerRequest, Math.max(1, Math.floor(done / 4)));
}

/** Shown for a file the core's answer left out. */
export const unansweredMessage = "The inspection gave no answer for this file.";

const pdfName = /\.pdf$/i;

/** Paths with a ".pdf" name (any letter case), each once, in the order given. */
export function keepPdfPaths(paths: readonly string[]): string[] {
  const kept: string[] = [];
  const seen = new Set<string>();
  for (const path of paths) {
    if (typeof path !== "string" || !pdfName.test(path)) continue;
    if (seen.has(path)) continue;
    seen.add(path);
    kept.push(path);
  }
  return kept;
}

/** The paths of a "veltrine://drop-pdfs" payload, or the error text to show. */
export function dropPayloadPaths(payload: unknown): { paths: string[] } | { error: string } {
  if (Array.isArray(payload)) {
    return { paths: payload.filter((p): p is string => typeof p === "string") };
  }
  if (payload && typeof payload === "object") {
    const record = payload as Record<string, unknown>;
    if ("Ok" in record) {
      const list = Array.isArray(record.Ok) ? record.Ok : [];
      return { paths: list.filter((p): p is string => typeof p === "string") };
    }
    if (typeof record.Err === "string" && record.Err !== "") return { error: record.Err };
  }
  return { error: dropFailedMessage };
}

/**
 * The paths and errors of a "veltrine://open-paths" payload: files and
 * folders handed to the app from outside, already granted by the core.
 */
export function openedPayloadPaths(payload: unknown): { paths: string[]; errors: string[] } {
  const strings = (value: unknown): string[] =>
    Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];
  if (!payload || typeof payload !== "object") return { paths: [], errors: [handOverFailedMessage] };
  const record = payload as Record<string, unknown>;
  return { paths: strings(record.paths), errors: strings(record.errors).filter((text) => text !== "") };
}

export interface InspectionListener {
  inspected(paths: readonly string[]): void;
  batchEnded(): void;
}

export interface DocumentActions {
  openPaths(paths: readonly string[]): Promise<void>;
  chooseAndOpenPdfs(): Promise<void>;
  chooseAndOpenFolder(): Promise<void>;
  openDropped(payload: unknown): Promise<void>;
  /**
   * Files handed over from outside (the command line, the file manager, a
   * later start): opened as after an Open, the first shown, once the batch
   * running (if any) has ended; what could not be taken is said in the
   * status bar after.
   */
  openHandedOver(payload: unknown): Promise<void>;
  selectDocument(path: string): void;
  /** Lets the files being inspected finish and inspects no more of the running batch. */
  stopInspection(): void;
  /** Takes an entry off the list (the file itself is left alone); a selected one passes the selection on. */
  removeDocument(path: string): void;
  setShowOnlyFailed(only: boolean): void;
  /** True while a batch runs; read synchronously, outside the rendered state. */
  isInspectionRunning(): boolean;
}

/** The running batch, as its workers and the removal of entries share it. */
interface Batch {
  /** Listed files whose inspection has not started, in order. */
  waiting: string[];
  next: number;
  /** Files a full answer left for another request; they go first. */
  again: string[];
  /** Files removed from the list before their turn. */
  removed: Set<string>;
  total: number;
  done: number;
  failed: number;
  stopped: boolean;
}

function progressOf(running: Batch): BatchProgress {
  const progress: BatchProgress = { done: running.done, total: running.total };
  if (running.stopped) progress.stopping = true;
  return progress;
}

export function createDocumentActions(
  store: Store<PageState>,
  invoke: Invoke,
  scheduleFrame: ScheduleFrame = nextAnimationFrame,
  /** Told of the files each answer brought reports for, and of the batch's end, to check them. */
  inspections: InspectionListener = { inspected: () => {}, batchEnded: () => {} },
): DocumentActions {
  let batch: Batch | null = null;
  /** Settles when the running batch has ended. */
  let batchOver: Promise<void> = Promise.resolve();
  /** The files handed over from outside, opened one hand-over after the other. */
  let handOvers: Promise<void> = Promise.resolve();
  const writer = createEntryWriter(store, scheduleFrame);

  function takeNext(running: Batch): string | null {
    if (running.stopped) return null;
    while (running.again.length > 0) {
      const path = running.again.shift() as string;
      if (writer.isListed(path)) return path;
      running.done += 1; // removed while it waited for another request
    }
    while (running.next < running.waiting.length) {
      const path = running.waiting[running.next];
      running.next += 1;
      if (!running.removed.has(path)) return path;
    }
    return null;
  }

  function takeChunk(running: Batch): string[] {
    const chunk: string[] = [];
    const size = filesPerRequest(running.done);
    for (let path = chunk.length < size ? takeNext(running) : null; path !== null; ) {
      chunk.push(path);
      path = chunk.length < size ? takeNext(running) : null;
    }
    return chunk;
  }

  async function inspectChunk(chunk: string[]): Promise<Map<string, BatchInspection>> {
    try {
      const answers = await invoke("inspect_pdfs", { paths: chunk });
      return new Map(answers.map((answer) => [answer.path, answer]));
    } catch (error) {
      const text = errorText(error);
      return new Map(chunk.map((path) => [path, { path, report: null, error: text }]));
    }
  }

  async function inspectInTurn(running: Batch): Promise<void> {
    for (let chunk = takeChunk(running); chunk.length > 0; chunk = takeChunk(running)) {
      for (const path of chunk) writer.write({ path, report: null, status: "inspecting" });
      const answers = await inspectChunk(chunk);
      const inspected: string[] = [];
      for (const path of chunk) {
        const answer = answers.get(path) ?? { path, report: null, error: unansweredMessage };
        if (answer.report === null && answer.error === null) {
          // The answer was full before this file's turn: it goes in the next
          // request (the core always answers a request's first file).
          running.again.push(path);
          if (writer.isListed(path)) writer.write({ path, report: null, status: "queued" });
          continue;
        }
        let entry: DocumentEntry;
        if (answer.report !== null) {
          entry = { path, report: answer.report, status: "ready" };
        } else {
          running.failed += 1;
          entry = { path, report: null, status: "error", error: answer.error ?? unansweredMessage };
        }
        // An entry removed while its file was inspected stays removed.
        if (writer.isListed(path)) {
          writer.write(entry);
          if (entry.report !== null) inspected.push(path);
        }
        running.done += 1;
      }
      if (inspected.length > 0) inspections.inspected(inspected);
      store.set({ batchProgress: progressOf(running) });
    }
  }

  async function openPaths(paths: readonly string[]): Promise<void> {
    const kept = keepPdfPaths(paths);
    if (kept.length === 0) {
      store.set({ statusMessage: noPdfMessage });
      return;
    }
    if (batch) {
      store.set({ statusMessage: batchRunningMessage });
      return;
    }
    const total = kept.length;
    const running: Batch = {
      waiting: kept,
      next: 0,
      again: [],
      removed: new Set(),
      total,
      done: 0,
      failed: 0,
      stopped: false,
    };
    batch = running;
    let endBatch = () => {};
    batchOver = new Promise((resolve) => {
      endBatch = resolve;
    });
    writer.flush();
    const keptSet = new Set(kept);
    const starting = Math.min(inspectionsInFlight, total);
    store.set((state) => ({
      batchProgress: { done: 0, total },
      statusMessage: null,
      documents: [
        ...state.documents.filter((entry) => !keptSet.has(entry.path)),
        ...kept.map((path, index): DocumentEntry => ({
          path,
          report: null,
          status: index < starting ? "inspecting" : "queued",
        })),
      ],
      selectedPath: kept[0],
      pageNumber: 1,
      zoom: 1,
      highlights: [],
    }));

    try {
      await Promise.all(Array.from({ length: starting }, () => inspectInTurn(running)));
      writer.flush();
      if (running.stopped) {
        // The files the batch did not reach stay listed, marked as not
        // inspected: the list still shows everything the user chose, and
        // what is left can be dropped again or removed at will.
        const skipped = new Set([...running.again, ...running.waiting.slice(running.next)]);
        const message = batchStoppedMessage(running.done, running.total, running.failed);
        store.set((state) => ({
          documents: state.documents.map((entry) =>
            skipped.has(entry.path) && entry.status === "queued" ? { ...entry, status: "skipped" } : entry,
          ),
          statusMessage: message,
          lastBatch: { message, paths: kept },
        }));
      } else {
        const message = batchClosingMessage(running.failed, running.total);
        store.set({ statusMessage: message, lastBatch: { message, paths: kept } });
      }
    } finally {
      writer.flush();
      batch = null;
      endBatch();
      store.set({ batchProgress: null });
      inspections.batchEnded();
    }
  }

  function removeDocument(path: string): void {
    writer.flush();
    const documents = store.get().documents;
    const at = documents.findIndex((entry) => entry.path === path);
    if (at < 0) return;
    if (batch && batch.waiting.indexOf(path, batch.next) >= 0 && !batch.removed.has(path)) {
      // Not reached yet: the batch will not inspect it, and counts one file fewer.
      batch.removed.add(path);
      batch.total -= 1;
      store.set({ batchProgress: progressOf(batch) });
    }
    const remaining = documents.slice(0, at).concat(documents.slice(at + 1));
    const change: Partial<PageState> = { documents: remaining };
    if (store.get().selectedPath === path) {
      const neighbour = remaining[at] ?? remaining[at - 1] ?? null;
      change.selectedPath = neighbour?.path ?? null;
      change.pageNumber = 1;
      change.highlights = [];
    }
    store.set(change);
  }

  async function chooseAndOpen(command: "choose_pdfs" | "choose_folder_pdfs"): Promise<void> {
    let result: string[] | null;
    try {
      result = await invoke(command);
    } catch (error) {
      store.set({ statusMessage: errorText(error) });
      return;
    }
    if (result) await openPaths(result);
  }

  return {
    openPaths,
    chooseAndOpenPdfs: () => chooseAndOpen("choose_pdfs"),
    chooseAndOpenFolder: () => chooseAndOpen("choose_folder_pdfs"),
    async openDropped(payload) {
      const outcome = dropPayloadPaths(payload);
      if ("error" in outcome) {
        store.set({ statusMessage: outcome.error });
        return;
      }
      await openPaths(outcome.paths);
    },
    openHandedOver(payload) {
      const { paths, errors } = openedPayloadPaths(payload);
      // Files handed over while a batch runs wait for its end instead of
      // being turned away: the user may open one file after another from
      // the file manager faster than they are inspected.
      const turn = handOvers.then(async () => {
        while (batch !== null) await batchOver;
        if (paths.length > 0 || errors.length === 0) await openPaths(paths);
        if (errors.length > 0) store.set({ statusMessage: errors.join(" ") });
      });
      handOvers = turn;
      return turn;
    },
    selectDocument(path) {
      store.set({ selectedPath: path, pageNumber: 1, highlights: [] });
    },
    stopInspection() {
      if (!batch || batch.stopped) return;
      batch.stopped = true;
      writer.flush();
      store.set({ batchProgress: progressOf(batch) });
    },
    removeDocument,
    setShowOnlyFailed(only) {
      store.set({ showOnlyFailed: only });
    },
    isInspectionRunning: () => batch !== null,
  };
}
