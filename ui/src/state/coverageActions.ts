// The ink coverage table of each document, for the Inks tab. The core keeps
// the table of a file with its report once a render has made it (a check
// against a profile with the total-ink rule renders every page): the page
// first asks only for a kept table, which costs no render, and renders the
// pages only when the user asks. A table belongs to the report it was asked
// for and to the chosen profile, whose resolution it was rendered at; a new
// report or another profile asks again.
import { errorText, type Invoke } from "../bridge";
import type { CoverageTable } from "../contract/generated";
import type { DocumentInspection } from "../report";
import { createStore, type Store } from "./store";

export type CoverageStatus =
  /** Asking the core whether a table is kept. */
  | { status: "looking" }
  /** None is kept: the pages render only when asked. */
  | { status: "absent" }
  | { status: "rendering" }
  | { status: "done"; table: CoverageTable }
  | { status: "failed"; error: string };

export interface CoverageEntry {
  report: DocumentInspection;
  /** The chosen profile the table was asked under; null before the profiles are known. */
  profile: string | null;
  coverage: CoverageStatus;
}

export interface CoverageState {
  /** By path. */
  entries: ReadonlyMap<string, CoverageEntry>;
}

export interface CoverageActions {
  store: Store<CoverageState>;
  /**
   * Shows the kept table of the file, if the core has one, without
   * rendering; asks again when the last answer was that none is kept (a
   * check may have rendered since) or is for another report or profile.
   */
  look(path: string, report: DocumentInspection, profile: string | null): void;
  /** Renders every page of the file for its table. */
  render(path: string, report: DocumentInspection, profile: string | null): void;
}

/** The entry of the file when it is for this report and profile, else null. */
export function currentCoverage(
  state: CoverageState,
  path: string,
  report: DocumentInspection,
  profile: string | null,
): CoverageStatus | null {
  const entry = state.entries.get(path);
  return entry && entry.report === report && entry.profile === profile ? entry.coverage : null;
}

export function createCoverageActions(invoke: Invoke): CoverageActions {
  const store = createStore<CoverageState>({ entries: new Map() });

  function set(path: string, entry: CoverageEntry): void {
    store.set((state) => {
      const entries = new Map(state.entries);
      entries.set(path, entry);
      return { entries };
    });
  }

  // The latest question about each file: only its answer is taken.
  const latest = new Map<string, object>();

  async function ask(path: string, report: DocumentInspection, profile: string | null, render: boolean) {
    const question = {};
    latest.set(path, question);
    const current = currentCoverage(store.get(), path, report, profile);
    // Looking again after "none kept" keeps the offer to render on screen
    // rather than flashing a wait.
    if (render || current === null) {
      set(path, { report, profile, coverage: { status: render ? "rendering" : "looking" } });
    }
    let coverage: CoverageStatus;
    try {
      const table = await invoke("separations_coverage", { path, dpi: null, render });
      coverage = table ? { status: "done", table } : { status: "absent" };
    } catch (error) {
      coverage = { status: "failed", error: errorText(error) };
    }
    if (latest.get(path) !== question) return;
    latest.delete(path);
    set(path, { report, profile, coverage });
  }

  return {
    store,
    look(path, report, profile) {
      const current = currentCoverage(store.get(), path, report, profile);
      if (current !== null && (current.status !== "absent" || latest.has(path))) return;
      void ask(path, report, profile, false);
    },
    render(path, report, profile) {
      const current = currentCoverage(store.get(), path, report, profile);
      if (current?.status === "rendering") return;
      void ask(path, report, profile, true);
    },
  };
}
