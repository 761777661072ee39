// Checking for, downloading and installing a newer release through the
// shell's updater, and quitting once it is installed.
import { errorText, type ShellUpdater } from "../bridge";
import type { PageState } from "./pageState";
import type { Store } from "./store";

export function createUpdateActions(store: Store<PageState>, updater: ShellUpdater) {
  return {
    /** At start-up, when the build has a feed: finds an update without a word. */
    async silentCheck(): Promise<void> {
      if (!store.get().updaterConfigured) return;
      try {
        const update = await updater.check();
        store.set({ update, checked: true });
      } catch {
        // a silent check leaves no trace
      }
    },

    /** The menu item and "Check again": opens the sheet and checks. */
    async checkForUpdates(): Promise<void> {
      store.set({ updateSheetOpen: true, updateError: "" });
      if (!store.get().updaterConfigured) return;
      store.set({ update: null, checked: false, phase: "checking" });
      try {
        const update = await updater.check();
        store.set({ update, checked: true });
      } catch (error) {
        store.set({ updateError: errorText(error) });
      } finally {
        store.set({ phase: "idle" });
      }
    },

    async installUpdate(): Promise<void> {
      if (!store.get().update) return;
      store.set({ phase: "downloading", updateError: "", downloadedBytes: 0, totalBytes: null });
      try {
        await updater.downloadAndInstall((progress) => {
          switch (progress.event) {
            case "Started":
              store.set({ totalBytes: progress.data.contentLength ?? null });
              break;
            case "Progress":
              store.set((state) => ({ downloadedBytes: state.downloadedBytes + progress.data.chunkLength }));
              break;
            case "Finished":
              store.set({ phase: "installing" });
              break;
          }
        });
        store.set({ phase: "installed" });
      } catch (error) {
        store.set({ updateError: errorText(error), phase: "idle" });
      }
    },

    closeSheet(): void {
      if (store.get().phase === "idle") store.set({ updateSheetOpen: false });
    },

    async quit(): Promise<void> {
      try {
        await updater.exit(0);
      } catch (error) {
        store.set({ updateError: errorText(error) });
      }
    },
  };
}

export type UpdateActions = ReturnType<typeof createUpdateActions>;
