// Paging, zooming from the keyboard and the menu, the toolbar toggles, the
// separations view's plates and ink limit, the inspector's "Show" and
// "Rename spot…" actions, and Escape.
import type { PlateFigures } from "../contract/generated";
import { clampZoom, zoomStep } from "../preview/zoom";
import type { Highlight, PageState } from "./pageState";
import { selectedReport } from "./pageState";
import type { Store } from "./store";

/** The separations view's quick choices of plates. */
export type PlateChoice = "all" | "process" | "spot";

export interface ViewActions {
  nextPage(): void;
  previousPage(): void;
  firstPage(): void;
  lastPage(): void;
  /** Goes to page `number` of the selected report; false, changing nothing, when it has no such page. */
  goToPage(number: number): boolean;
  zoomIn(): void;
  zoomOut(): void;
  /** Zoom 1: the whole page fitted into the view, as the zoom bar's "Fit page". */
  fitPage(): void;
  toggleInspector(): void;
  toggleGuides(): void;
  /** The preview between the page and its separations. */
  toggleSeparations(): void;
  setPlateShown(name: string, shown: boolean): void;
  /** Shows every plate, only the process plates or only the spot plates of `plates`. */
  choosePlates(choice: PlateChoice, plates: readonly Pick<PlateFigures, "name" | "kind">[]): void;
  setInkLimit(percent: number | null): void;
  showObject(highlight: Highlight): void;
  /** Opens page `page` of the selected report with these outlines on it, in the separations view if asked. */
  showOnPage(page: number, highlights: Highlight[], inSeparations?: boolean): void;
  startRename(inkName: string): void;
  closeRename(): void;
  escape(): void;
}

export function createViewActions(store: Store<PageState>): ViewActions {
  return {
    nextPage() {
      const report = selectedReport(store.get());
      if (!report) return;
      store.set((state) => ({
        pageNumber: Math.max(1, Math.min(report.pages.length, state.pageNumber + 1)),
      }));
    },
    previousPage() {
      store.set((state) => ({ pageNumber: Math.max(1, state.pageNumber - 1) }));
    },
    firstPage() {
      if (selectedReport(store.get())) store.set({ pageNumber: 1 });
    },
    lastPage() {
      const report = selectedReport(store.get());
      if (report) store.set({ pageNumber: Math.max(1, report.pages.length) });
    },
    goToPage(number) {
      const report = selectedReport(store.get());
      if (!report || !Number.isInteger(number) || number < 1 || number > report.pages.length) return false;
      store.set({ pageNumber: number });
      return true;
    },
    zoomIn() {
      if (selectedReport(store.get())) store.set((state) => ({ zoom: clampZoom(state.zoom + zoomStep) }));
    },
    zoomOut() {
      if (selectedReport(store.get())) store.set((state) => ({ zoom: clampZoom(state.zoom - zoomStep) }));
    },
    fitPage() {
      if (selectedReport(store.get())) store.set({ zoom: 1 });
    },
    toggleInspector() {
      store.set((state) => ({ inspectorVisible: !state.inspectorVisible }));
    },
    toggleGuides() {
      store.set((state) => ({ showBoxes: !state.showBoxes }));
    },
    toggleSeparations() {
      if (selectedReport(store.get())) store.set((state) => ({ separationsView: !state.separationsView }));
    },
    setPlateShown(name, shown) {
      store.set((state) => {
        if (state.platesOff.has(name) === !shown) return {};
        const platesOff = new Set(state.platesOff);
        if (shown) platesOff.delete(name);
        else platesOff.add(name);
        return { platesOff };
      });
    },
    choosePlates(choice, plates) {
      store.set({
        platesOff: new Set(
          plates.filter((plate) => choice !== "all" && plate.kind !== choice).map((plate) => plate.name),
        ),
      });
    },
    setInkLimit(percent) {
      store.set({ inkLimit: percent });
    },
    showObject(highlight) {
      store.set({ pageNumber: highlight.page, highlights: [highlight], showBoxes: false });
    },
    showOnPage(page, highlights, inSeparations = false) {
      store.set({ pageNumber: page, highlights, showBoxes: false, ...(inSeparations ? { separationsView: true } : {}) });
    },
    startRename(inkName) {
      const document = store.get().selectedPath;
      if (document === null) return;
      store.set({ renameSource: inkName, renameDocument: document, renameTarget: inkName });
    },
    closeRename() {
      store.set({ renameSource: null, renameDocument: null });
    },
    escape() {
      const { exporting } = store.get();
      store.set({
        renameSource: null,
        renameDocument: null,
        statusMessage: null,
        ...(exporting ? {} : { exportDocument: null }),
      });
    },
  };
}
