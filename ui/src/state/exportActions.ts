// Exporting the selected document's report with its check: the sheet picks
// the format, the native dialog the destination, and the core writes it.
import { errorText, type Invoke } from "../bridge";
import type { PageState, ReportFormat } from "./pageState";
import { selectedEntry } from "./pageState";
import { withReportsReadAgain } from "./reportsReadAgain";
import type { Store } from "./store";

export const nothingToExportMessage = "Select an inspected PDF to export its report.";

export function exportedMessage(path: string): string {
  return `Exported the report to ${path}.`;
}

export interface ExportActions {
  /** Opens the export sheet for the selected document; says why not when it has no report. */
  openExport(): void;
  setFormat(format: ReportFormat): void;
  closeExport(): void;
  /** Asks for the destination, then has the core write the report there. */
  exportReport(): Promise<void>;
}

/** Whether the selected document has a report to export. */
export function canExport(state: PageState): boolean {
  return selectedEntry(state)?.report != null;
}

export function createExportActions(
  store: Store<PageState>,
  invoke: Invoke,
  /** Told of a document whose report the export read again, to check it anew. */
  reportReadAgain: (path: string) => void = () => {},
): ExportActions {
  return {
    openExport() {
      const state = store.get();
      if (state.exportDocument !== null || state.renameSource !== null || state.updateSheetOpen) return;
      if (!canExport(state)) {
        store.set({ statusMessage: nothingToExportMessage });
        return;
      }
      store.set({ exportDocument: state.selectedPath, statusMessage: null });
    },
    setFormat(format) {
      store.set({ exportFormat: format });
    },
    closeExport() {
      if (!store.get().exporting) store.set({ exportDocument: null });
    },
    async exportReport() {
      const { exportDocument: path, exportFormat: format, profiles, exporting } = store.get();
      const profile = profiles.choices?.selected;
      if (path === null || exporting) return;
      if (profile === undefined) {
        store.set({ statusMessage: profiles.error ?? "The print profiles are not loaded yet." });
        return;
      }
      store.set({ exporting: true, statusMessage: null });
      try {
        const destination = await invoke("choose_report_destination", { path, format });
        if (destination === null) return;
        const written = await invoke("export_report", { path, profile, format, destination });
        const { report } = written;
        store.set((state) => ({
          exportDocument: null,
          statusMessage: exportedMessage(written.path),
          ...(report ? { documents: withReportsReadAgain(state.documents, new Map([[path, report]])) } : {}),
        }));
        // The list's verdict was of the report replaced.
        if (report) reportReadAgain(path);
      } catch (error) {
        store.set({ statusMessage: errorText(error) });
      } finally {
        store.set({ exporting: false });
      }
    },
  };
}
