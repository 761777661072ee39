// Opening documents: the dialogs, drops and the one routine they all end in,
// `openPaths`, which lists the files and has the core inspect them one after
// another.
import { errorText } from "../bridge";
import type { DocumentInspection } from "../report";
import { batchClosingMessage } from "./messages";
import type { DocumentEntry, PageState } from "./pageState";
import type { Store } from "./store";

export type Invoke = (name: string, args?: Record<string, unknown>) => Promise<unknown>;

export const noPdfMessage = "No PDF files found.";
export const batchRunningMessage = "Finish the current inspection before adding more files.";
export const dropFailedMessage = "Could not open the dropped files.";

/** Paths with a ".pdf" name (any letter case), each once, in the order given. */
export function keepPdfPaths(paths: readonly string[]): string[] {
  const kept: string[] = [];
  const seen = new Set<string>();
  for (const path of paths) {
    if (typeof path !== "string" || !path.toLowerCase().endsWith(".pdf")) continue;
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

export interface DocumentActions {
  openPaths(paths: readonly string[]): Promise<void>;
  chooseAndOpenPdfs(): Promise<void>;
  chooseAndOpenFolder(): Promise<void>;
  openDropped(payload: unknown): Promise<void>;
  selectDocument(path: string): void;
  /** True while a batch runs; read synchronously, outside the rendered state. */
  isInspectionRunning(): boolean;
}

export function createDocumentActions(store: Store<PageState>, invoke: Invoke): DocumentActions {
  let inspectionRunning = false;

  function replaceEntry(path: string, entry: DocumentEntry): void {
    store.set((state) => ({
      documents: state.documents.map((existing) => (existing.path === path ? entry : existing)),
    }));
  }

  async function openPaths(paths: readonly string[]): Promise<void> {
    const kept = keepPdfPaths(paths);
    if (kept.length === 0) {
      store.set({ statusMessage: noPdfMessage });
      return;
    }
    if (inspectionRunning) {
      store.set({ statusMessage: batchRunningMessage });
      return;
    }
    inspectionRunning = true;
    const total = kept.length;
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

    let failed = 0;
    try {
      for (const [index, path] of kept.entries()) {
        replaceEntry(path, { path, report: null, status: "inspecting" });
        try {
          const report = (await invoke("inspect_pdf", { path })) as DocumentInspection;
          replaceEntry(path, { path, report, status: "ready" });
        } catch (error) {
          failed += 1;
          replaceEntry(path, { path, report: null, status: "error", error: errorText(error) });
        }
        store.set({ batchProgress: { done: index + 1, total } });
      }
      store.set({ statusMessage: batchClosingMessage(failed, total) });
    } finally {
      inspectionRunning = false;
      store.set({ batchProgress: null });
    }
  }

  async function chooseAndOpen(command: string): Promise<void> {
    let result: unknown;
    try {
      result = await invoke(command);
    } catch (error) {
      store.set({ statusMessage: errorText(error) });
      return;
    }
    if (Array.isArray(result)) await openPaths(result as string[]);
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
    isInspectionRunning: () => inspectionRunning,
  };
}
