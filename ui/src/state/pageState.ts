// The page's state: everything the window shows, created empty at page load.
import type { PDFDocumentProxy } from "pdfjs-dist";
import type { CheckResult, ProfileChoices } from "../contract/generated";
import { baseName } from "../format";
import type { DocumentInspection, PageInfo, PdfBox } from "../report";

/** "skipped": the batch that listed the file was stopped before reaching it. */
export type DocumentStatus = "queued" | "inspecting" | "ready" | "error" | "skipped";

export interface DocumentEntry {
  path: string;
  report: DocumentInspection | null;
  status: DocumentStatus;
  error?: string;
}

/** A document's check against the chosen profile, kept apart from its entry (the check follows it). */
export type DocumentCheck =
  /** `previous`: the result against the profile chosen before, while the new one is on its way. */
  | { status: "checking"; previous?: CheckResult }
  | { status: "done"; result: CheckResult }
  | { status: "failed"; error: string };

export interface ProfileState {
  /** The profiles as the core last listed them; null until it answered. */
  choices: ProfileChoices | null;
  /** Why the profiles could not be listed, or why a profile could not be opened or chosen. */
  error: string | null;
}

export type ReportFormat = "html" | "json";

/** The message that closed the last batch, and the files it inspected, for their verdicts' counts. */
export interface FinishedBatch {
  message: string;
  paths: readonly string[];
}

export type HighlightTone = "purple" | "amber" | "blue" | "red";

export interface Highlight {
  page: number;
  bbox: PdfBox;
  label: string;
  tone: HighlightTone;
}

export interface PreviewFailure {
  path: string;
  /** The page that could not be loaded or drawn; absent when the whole document failed. */
  page?: number;
  message: string;
}

export interface BatchProgress {
  done: number;
  total: number;
  /** Set once the user stopped the batch, while the files being inspected finish. */
  stopping?: boolean;
}

export type UpdatePhase = "idle" | "checking" | "downloading" | "installing" | "installed";

export interface AvailableUpdate {
  version: string;
  currentVersion: string;
  body: string;
  /** The package manager that installed this copy brings the update; the sheet offers no installation. */
  packageManaged: boolean;
}

export interface PageState {
  documents: DocumentEntry[];
  selectedPath: string | null;
  /** The list shows only the entries whose inspection failed. */
  showOnlyFailed: boolean;
  /** The selected file opened for drawing, or null while it opens, after a failure or without a selection. */
  pdf: PDFDocumentProxy | null;
  pageNumber: number;
  zoom: number;
  inspectorVisible: boolean;
  showBoxes: boolean;
  highlights: Highlight[];
  /** The preview shows the page's plates (the separations) instead of the page. */
  separationsView: boolean;
  /** The plates switched off in the separations view, by name, on every page. */
  platesOff: ReadonlySet<string>;
  /** The separations view's ink limit in percent; null for the chosen profile's. */
  inkLimit: number | null;
  renameSource: string | null;
  /** The document the rename sheet was opened for: it stays the rename's file whatever the selection does. */
  renameDocument: string | null;
  renameTarget: string;
  renaming: boolean;
  batchProgress: BatchProgress | null;
  statusMessage: string | null;
  lastBatch: FinishedBatch | null;
  /** By path; only an inspected document's check is shown. */
  checks: ReadonlyMap<string, DocumentCheck>;
  profiles: ProfileState;
  /** The document the export sheet was opened for; the sheet is open while set. */
  exportDocument: string | null;
  exportFormat: ReportFormat;
  exporting: boolean;
  /** Why the selected document's preview cannot be shown, for the viewer; null while nothing failed. */
  previewFailure: PreviewFailure | null;
  updaterConfigured: boolean;
  updateSheetOpen: boolean;
  phase: UpdatePhase;
  update: AvailableUpdate | null;
  checked: boolean;
  updateError: string;
  downloadedBytes: number;
  totalBytes: number | null;
  currentVersion: string;
}

export function initialPageState(): PageState {
  return {
    documents: [],
    selectedPath: null,
    showOnlyFailed: false,
    pdf: null,
    pageNumber: 1,
    zoom: 1,
    inspectorVisible: true,
    showBoxes: false,
    highlights: [],
    separationsView: false,
    platesOff: new Set(),
    inkLimit: null,
    renameSource: null,
    renameDocument: null,
    renameTarget: "",
    renaming: false,
    batchProgress: null,
    statusMessage: null,
    lastBatch: null,
    checks: new Map(),
    profiles: { choices: null, error: null },
    exportDocument: null,
    exportFormat: "html",
    exporting: false,
    previewFailure: null,
    updaterConfigured: false,
    updateSheetOpen: false,
    phase: "idle",
    update: null,
    checked: false,
    updateError: "",
    downloadedBytes: 0,
    totalBytes: null,
    currentVersion: "",
  };
}

export function selectedEntry(state: PageState): DocumentEntry | null {
  return state.documents.find((entry) => entry.path === state.selectedPath) ?? null;
}

/** The entries the list shows: all of them, or only those whose inspection failed. */
export function listedDocuments(documents: readonly DocumentEntry[], onlyFailed: boolean): readonly DocumentEntry[] {
  return onlyFailed ? documents.filter((entry) => entry.status === "error") : documents;
}

/** How a sheet names the document it was opened for: its report's file name, else the path's last part. */
export function sheetDocumentName(state: PageState, path: string | null): string {
  if (path === null) return "";
  const entry = state.documents.find((candidate) => candidate.path === path);
  return entry?.report?.file_name ?? baseName(path);
}

export function selectedReport(state: PageState): DocumentInspection | null {
  return selectedEntry(state)?.report ?? null;
}

export function currentPageRecord(state: PageState): PageInfo | null {
  return selectedReport(state)?.pages.find((page) => page.number === state.pageNumber) ?? null;
}
