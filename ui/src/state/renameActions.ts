// Renaming a spot ink into a saved copy: the destination dialog, then the
// core's rename, then the copy joins the document list already inspected.
import { errorText, type Invoke } from "../bridge";
import { baseName } from "../format";
import type { PageState } from "./pageState";
import type { Store } from "./store";

/** Whether "Save a copy…" may run for the sheet's current fields. */
export function canSaveRename(
  state: Pick<PageState, "renameSource" | "renameDocument" | "renameTarget" | "renaming">,
): boolean {
  const target = state.renameTarget.trim();
  return (
    state.renameSource !== null &&
    state.renameDocument !== null &&
    target !== "" &&
    target !== state.renameSource &&
    !state.renaming
  );
}

export function createRenameActions(
  store: Store<PageState>,
  invoke: Invoke,
  /** Told of the saved copy, to check it. */
  onSaved: (paths: readonly string[]) => void = () => {},
) {
  return {
    async saveRenamedCopy(): Promise<void> {
      const state = store.get();
      // The document the sheet was opened for, whatever is selected now.
      const path = state.renameDocument;
      const source = state.renameSource;
      const target = state.renameTarget.trim();
      if (path === null || source === null || target === "") return;
      store.set({ renaming: true, statusMessage: null });
      try {
        const destination = await invoke("choose_spot_destination", { path });
        if (typeof destination !== "string") return;
        const report = await invoke("rename_spot", {
          path,
          source,
          target,
          destination,
        });
        store.set((current) => ({
          documents: [...current.documents, { path: destination, report, status: "ready" }],
          selectedPath: destination,
          pageNumber: 1,
          renameSource: null,
          renameDocument: null,
          statusMessage: `Saved ${baseName(destination)}.`,
        }));
        onSaved([destination]);
      } catch (error) {
        store.set({ statusMessage: errorText(error) });
      } finally {
        store.set({ renaming: false });
      }
    },
  };
}

export type RenameActions = ReturnType<typeof createRenameActions>;
