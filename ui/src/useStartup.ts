// Start-up: the version, whether this build has an update feed, the print
// profiles, the core's events and the window's keyboard shortcuts.
import { useEffect } from "react";
import { type EventName, listen } from "./bridge";
import { isFieldTarget, keyCommand, type KeyCommand } from "./keyboard";
import type { Page } from "./page";
import { openPdfDocument } from "./preview/openPdfDocument";
import { followSelectionForPreview } from "./state/previewDocument";

export function useStartup(page: Page): void {
  useEffect(() => {
    let live = true;
    const { store, invoke, documents, view, updates, checks, exports } = page;

    invoke("shell:version").then(
      (version) => {
        if (live && typeof version === "string") store.set({ currentVersion: version });
      },
      () => {},
    );
    void checks.loadProfiles();
    invoke("shell:updater_configured").then(
      (configured) => {
        if (!live) return;
        store.set({ updaterConfigured: configured === true });
        void updates.silentCheck();
      },
      () => {},
    );

    // Paging, zooming and the separations, from keys and from the View menu alike; not while
    // a sheet covers the page.
    const viewCommands: Partial<Record<KeyCommand, () => void>> = {
      "next-page": view.nextPage,
      "previous-page": view.previousPage,
      "first-page": view.firstPage,
      "last-page": view.lastPage,
      "zoom-in": view.zoomIn,
      "zoom-out": view.zoomOut,
      "zoom-fit": view.fitPage,
      separations: view.toggleSeparations,
    };
    const menuCommands: [EventName, KeyCommand][] = [
      ["veltrine://next-page", "next-page"],
      ["veltrine://previous-page", "previous-page"],
      ["veltrine://first-page", "first-page"],
      ["veltrine://last-page", "last-page"],
      ["veltrine://zoom-in", "zoom-in"],
      ["veltrine://zoom-out", "zoom-out"],
      ["veltrine://zoom-fit", "zoom-fit"],
      ["veltrine://separations", "separations"],
    ];
    function runViewCommand(command: KeyCommand): boolean {
      const run = viewCommands[command];
      if (!run) return false;
      const { renameSource, updateSheetOpen, exportDocument } = store.get();
      if (renameSource === null && !updateSheetOpen && exportDocument === null) run();
      return true;
    }

    const unlisten = [
      listen("veltrine://open", () => void documents.chooseAndOpenPdfs()),
      listen("veltrine://open-folder", () => void documents.chooseAndOpenFolder()),
      listen("veltrine://check-updates", () => void updates.checkForUpdates()),
      listen("veltrine://export-report", exports.openExport),
      listen("veltrine://drop-pdfs", (payload) => void documents.openDropped(payload)),
      listen("veltrine://open-paths", (payload) => void documents.openHandedOver(payload)),
      ...menuCommands.map(([name, command]) => listen(name, () => runViewCommand(command))),
    ];

    function onKeyDown(event: KeyboardEvent): void {
      const command = keyCommand({
        key: event.key,
        metaKey: event.metaKey,
        ctrlKey: event.ctrlKey,
        shiftKey: event.shiftKey,
        targetIsField: isFieldTarget(event.target),
      });
      switch (command) {
        case "open-pdfs":
          event.preventDefault();
          void documents.chooseAndOpenPdfs();
          break;
        case "open-folder":
          event.preventDefault();
          void documents.chooseAndOpenFolder();
          break;
        case "escape":
          view.escape();
          break;
        case null:
          break;
        default:
          // The arrows keep scrolling as well; the other keys would scroll
          // the view or zoom the web view itself.
          if (runViewCommand(command) && !event.key.startsWith("Arrow")) event.preventDefault();
          break;
      }
    }
    window.addEventListener("keydown", onKeyDown);

    const stopPreview = followSelectionForPreview(store, (path, signal, onLateFailure) =>
      openPdfDocument(path, invoke, signal, onLateFailure),
    );

    return () => {
      live = false;
      stopPreview();
      for (const stop of unlisten) stop();
      window.removeEventListener("keydown", onKeyDown);
    };
  }, [page]);
}
