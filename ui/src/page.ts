// The page's state and the routines that change it, made once at page load.
import { createContext, useContext } from "react";
import { createCheckActions, type CheckActions } from "./state/checkActions";
import { createCoverageActions, type CoverageActions } from "./state/coverageActions";
import { createDocumentActions, type DocumentActions } from "./state/documentActions";
import { nextAnimationFrame, type ScheduleFrame } from "./state/entryWriter";
import { createExportActions, type ExportActions } from "./state/exportActions";
import { initialPageState, type PageState } from "./state/pageState";
import { createRenameActions, type RenameActions } from "./state/renameActions";
import { createStore, useStore, type Store } from "./state/store";
import { createUpdateActions, type UpdateActions } from "./state/updateActions";
import { createViewActions, type ViewActions } from "./state/viewActions";
import { bytesThroughInvoke, shellUpdater, type Invoke, type InvokeBytes, type ShellUpdater } from "./bridge";

export interface Page {
  store: Store<PageState>;
  invoke: Invoke;
  /** Bytes commands answered piece by piece as they come. */
  invokeBytes: InvokeBytes;
  documents: DocumentActions;
  view: ViewActions;
  rename: RenameActions;
  updates: UpdateActions;
  checks: CheckActions;
  exports: ExportActions;
  coverage: CoverageActions;
}

export function createPage(
  invoke: Invoke,
  initial: PageState = initialPageState(),
  updater: ShellUpdater = shellUpdater,
  scheduleFrame: ScheduleFrame = nextAnimationFrame,
  invokeBytes: InvokeBytes = bytesThroughInvoke(invoke),
): Page {
  const store = createStore(initial);
  const checks = createCheckActions(store, invoke);
  return {
    store,
    invoke,
    invokeBytes,
    documents: createDocumentActions(store, invoke, scheduleFrame, {
      inspected: checks.checkInspectedInBatch,
      batchEnded: checks.batchEnded,
    }),
    view: createViewActions(store),
    rename: createRenameActions(store, invoke, checks.checkInspected),
    updates: createUpdateActions(store, updater),
    checks,
    exports: createExportActions(store, invoke, (path) => checks.checkInspected([path])),
    coverage: createCoverageActions(invoke),
  };
}

export const PageContext = createContext<Page | null>(null);

export function usePage(): Page {
  const page = useContext(PageContext);
  if (!page) throw new Error("usePage outside PageContext");
  return page;
}

export function usePageState<T>(select: (state: PageState) => T): T {
  return useStore(usePage().store, select);
}
