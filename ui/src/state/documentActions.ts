// Opening documents: the dialogs, drops and the one routine they all end in,
// `openPaths`, which lists the files and has the core inspect them as one
// batch that it runs on its own cores, taking the answers as they come;
// stopping that batch, removing entries and the failed-only filter.
import { errorText, type Invoke } from "../bridge";
import { maxInspectionPaths, type BatchInspection, type InspectionAnswers } from "../contract/generated";
import { createEntryWriter, nextAnimationFrame, type ScheduleFrame } from "./entryWriter";
import { batchClosingMessage, batchStoppedMessage } from "./messages";
import type { BatchProgress, DocumentEntry, PageState } from "./pageState";
import type { Store } from "./store";


export const noPdfMessage = "No PDF files found.";
export const batchRunningMessage = "Finish the current inspection before adding more files.";
export const dropFailedMessage = "Could not open the dropped files.";

/** Shown for a file the core's batch ended without answering. */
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

export interface InspectionListener {
  inspected(paths: readonly string[]): void;
  batchEnded(): void;
}

export interface DocumentActions {
  openPaths(paths: readonly string[]): Promise<void>;
  chooseAndOpenPdfs(): Promise<void>;
  chooseAndOpenFolder(): Promise<void>;
  openDropped(payload: unknown): Promise<void>;
  selectDocument(path: string): void;
  /** Lets the files being inspected finish and inspects no more of the running batch. */
  stopInspection(): void;
  /** Takes an entry off the list (the file itself is left alone); a selected one passes the selection on. */
  removeDocument(path: string): void;
  setShowOnlyFailed(only: boolean): void;
  /** True while a batch runs; read synchronously, outside the rendered state. */
  isInspectionRunning(): boolean;
}

/** The running batch, as the answers and the removal of entries share it. */
interface Batch {
  /** Listed files not answered yet. */
  pending: Set<string>;
  /** Files whose rows show them being inspected. */
  shownInspecting: Set<string>;
  /** The core's number for the batch it runs now, while it runs. */
  coreBatch: number | null;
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
  const writer = createEntryWriter(store, scheduleFrame);

  function answered(running: Batch, answer: BatchInspection, inspected: string[]): void {
    const { path } = answer;
    // An entry removed while its file waited or was inspected stays removed.
    if (!running.pending.delete(path)) return;
    running.shownInspecting.delete(path);
    let entry: DocumentEntry;
    if (answer.report !== null) {
      entry = { path, report: answer.report, status: "ready" };
      inspected.push(path);
    } else {
      running.failed += 1;
      entry = { path, report: null, status: "error", error: answer.error ?? unansweredMessage };
    }
    writer.write(entry);
    running.done += 1;
  }

  function takeAnswers(running: Batch, answers: InspectionAnswers): void {
    const inspected: string[] = [];
    for (const answer of answers.answers) answered(running, answer, inspected);
    for (const path of answers.inspecting) {
      if (!running.pending.has(path) || running.shownInspecting.has(path)) continue;
      running.shownInspecting.add(path);
      writer.write({ path, report: null, status: "inspecting" });
    }
    if (inspected.length > 0) inspections.inspected(inspected);
    store.set({ batchProgress: progressOf(running) });
  }

  function failUnanswered(running: Batch, paths: readonly string[], error: string): void {
    for (const path of paths) {
      if (running.pending.has(path)) answered(running, { path, report: null, error }, []);
    }
    store.set({ batchProgress: progressOf(running) });
  }

  /** Resolves once the frame after this moment has been drawn. */
  function frameDrawn(): Promise<void> {
    return new Promise((resolve) => scheduleFrame(() => setTimeout(resolve, 0)));
  }

  /** One batch of the core's, over at most `maxInspectionPaths` files. */
  async function inspectPart(running: Batch, part: string[]): Promise<void> {
    let coreBatch: number;
    try {
      coreBatch = (await invoke("start_inspection", { paths: part })).batch;
    } catch (error) {
      failUnanswered(running, part, errorText(error));
      return;
    }
    running.coreBatch = coreBatch;
    if (running.stopped) stopCoreBatch(coreBatch);
    try {
      for (;;) {
        let answers: InspectionAnswers;
        try {
          answers = await invoke("inspection_answers", { batch: coreBatch });
        } catch (error) {
          // The core can no longer tell what became of the rest; after a
          // stop, what it did not answer is listed as not inspected.
          if (!running.stopped) failUnanswered(running, part, errorText(error));
          return;
        }
        takeAnswers(running, answers);
        if (answers.finished) break;
      }
    } finally {
      running.coreBatch = null;
    }
    // A stopped batch leaves the files it did not start unanswered; they are
    // listed as not inspected at its end.
    if (!running.stopped) failUnanswered(running, part, unansweredMessage);
  }

  function stopCoreBatch(coreBatch: number): void {
    // If the core no longer knows the batch, it has ended anyway.
    invoke("stop_inspection", { batch: coreBatch }).catch(() => {});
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
      pending: new Set(kept),
      shownInspecting: new Set(),
      coreBatch: null,
      total,
      done: 0,
      failed: 0,
      stopped: false,
    };
    batch = running;
    writer.flush();
    const keptSet = new Set(kept);
    store.set((state) => ({
      batchProgress: { done: 0, total },
      statusMessage: null,
      documents: [
        ...state.documents.filter((entry) => !keptSet.has(entry.path)),
        ...kept.map((path): DocumentEntry => ({ path, report: null, status: "queued" })),
      ],
      selectedPath: kept[0],
      pageNumber: 1,
      zoom: 1,
      highlights: [],
    }));

    try {
      // The new list is drawn before the request goes out: both take a
      // while for a large folder, and in one task they would hold up a frame.
      await frameDrawn();
      for (let from = 0; from < kept.length && !running.stopped; from += maxInspectionPaths) {
        const part = kept.slice(from, from + maxInspectionPaths).filter((path) => running.pending.has(path));
        if (part.length > 0) await inspectPart(running, part);
      }
      writer.flush();
      if (running.stopped) {
        // The files the batch did not reach stay listed, marked as not
        // inspected: the list still shows everything the user chose, and
        // what is left can be dropped again or removed at will.
        const skipped = running.pending;
        const message = batchStoppedMessage(running.done, running.total, running.failed);
        store.set((state) => ({
          documents: state.documents.map((entry) =>
            skipped.has(entry.path) && (entry.status === "queued" || entry.status === "inspecting")
              ? { ...entry, status: "skipped" }
              : entry,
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
      store.set({ batchProgress: null });
      inspections.batchEnded();
    }
  }

  function removeDocument(path: string): void {
    writer.flush();
    const documents = store.get().documents;
    const at = documents.findIndex((entry) => entry.path === path);
    if (at < 0) return;
    if (batch && batch.pending.delete(path)) {
      // Not answered yet: the batch counts one file fewer and lists no
      // answer for it (a file the core has already started is finished,
      // and its report kept, but not shown).
      batch.shownInspecting.delete(path);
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
    selectDocument(path) {
      store.set({ selectedPath: path, pageNumber: 1, highlights: [] });
    },
    stopInspection() {
      if (!batch || batch.stopped) return;
      batch.stopped = true;
      if (batch.coreBatch !== null) stopCoreBatch(batch.coreBatch);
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
