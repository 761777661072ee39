// What the update sheet says in each state.
import type { PageState } from "./pageState";

type UpdateView = Pick<PageState, "updaterConfigured" | "phase" | "update" | "updateError" | "checked">;

export function updateHeading(state: UpdateView): string {
  if (!state.updaterConfigured) return "Updates unavailable";
  switch (state.phase) {
    case "checking":
      return "Checking for updates";
    case "downloading":
      return "Downloading update";
    case "installing":
      return "Installing update";
    case "installed":
      return "Update installed";
    case "idle":
      break;
  }
  if (state.updateError) return state.update ? "Couldn\u2019t install update" : "Couldn\u2019t check for updates";
  if (state.update) return `Veltrine ${state.update.version} is available`;
  if (state.checked) return "Veltrine is up to date";
  return "Software Update";
}

/** Why the sheet offers no installation of the release it shows; null when it offers one. */
export function updateNote(update: PageState["update"]): string | null {
  return update?.packageManaged ? "Veltrine was installed by your package manager. Updates come through it." : null;
}

/** The share downloaded, 0 to 100, or null when the size is not known. */
export function downloadPercent(downloadedBytes: number, totalBytes: number | null): number | null {
  if (totalBytes === null || totalBytes === 0) return null;
  return Math.min(100, Math.round((downloadedBytes / totalBytes) * 100));
}

export type UpdateSymbol = "available" | "current" | "refresh";

export function updateSymbol(state: UpdateView): UpdateSymbol {
  if (state.update) return "available";
  if (state.phase === "idle" && state.checked && !state.updateError) return "current";
  return "refresh";
}
