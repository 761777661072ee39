// Checking for, downloading and installing a newer release through the
// shell's updater, and quitting once it is installed.
import { errorText, type ShellUpdater } from "../bridge";
import type { PageState, UpdatePhase } from "./pageState";
import type { Store } from "./store";

/** From the start of a download on, the sheet only shows how it goes: nothing restarts it. */
export function installStarted(phase: UpdatePhase): boolean {
  return phase === "downloading" || phase === "installing" || phase === "installed";
}

export function createUpdateActions(store: Store<PageState>, updater: ShellUpdater) {
  // Only the answer to the latest check counts: an earlier one that lands
  // late must not bring back a release that a later check no longer found.
  let latestCheck = 0;

  return {
    /** At start-up, when the build has a feed: finds an update without a word. */
    async silentCheck(): Promise<void> {
      if (!store.get().updaterConfigured) return;
      const serial = ++latestCheck;
      try {
        const update = await updater.check();
        if (serial === latestCheck && store.get().phase === "idle") store.set({ update, checked: true });
      } catch {
        // a silent check leaves no trace
      }
    },

    /**
     * The menu item and "Check again": opens the sheet and checks. While a
     * check, download or installation runs, or once one is installed, it only
     * brings the sheet forward as it is.
     */
    async checkForUpdates(): Promise<void> {
      const { phase, updaterConfigured } = store.get();
      if (phase !== "idle") {
        store.set({ updateSheetOpen: true });
        return;
      }
      store.set({ updateSheetOpen: true, updateError: "" });
      if (!updaterConfigured) return;
      const serial = ++latestCheck;
      store.set({ update: null, checked: false, phase: "checking" });
      try {
        const update = await updater.check();
        if (serial === latestCheck) store.set({ update, checked: true });
      } catch (error) {
        // The release found before is no longer known to be there.
        if (serial === latestCheck) store.set({ update: null, updateError: errorText(error) });
      } finally {
        if (serial === latestCheck) store.set({ phase: "idle" });
      }
    },

    async installUpdate(): Promise<void> {
      const { update, phase } = store.get();
      if (!update || update.packageManaged || phase !== "idle") return;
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
