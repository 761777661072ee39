import { usePage, usePageState } from "../page";
import { statusBarLeftText } from "../state/messages";
import { installStarted } from "../state/updateActions";
import { useDelayedFlag } from "../preview/useDelayedFlag";
import { batchRechecking, batchVerdictsText, recheckNoticeDelayMs } from "../state/verdicts";

/**
 * The window's last line: what is selected or running on the left, the last
 * message on the right, and an available update beside it. A long message
 * wraps onto more lines, so all of it can be read.
 */
export function StatusBar() {
  const { store, documents } = usePage();
  const progress = usePageState((state) => state.batchProgress);
  const left = usePageState(statusBarLeftText);
  const message = usePageState((state) => state.statusMessage);
  const waitedLong = useDelayedFlag(usePageState(batchRechecking), recheckNoticeDelayMs);
  const verdicts = usePageState((state) => batchVerdictsText(state, waitedLong));
  // Once its installation has started, the update is the sheet's alone.
  const update = usePageState((state) => (installStarted(state.phase) ? null : state.update));
  return (
    <footer className="statusbar">
      <span className="status-progress">
        <span className="status-text" role="status">
          {left}
        </span>
        {progress && (
          <button
            type="button"
            className="status-stop"
            aria-label={progress.stopping ? "Stopping the inspection" : "Stop inspecting"}
            disabled={progress.stopping}
            onClick={documents.stopInspection}
          >
            {progress.stopping ? "Stopping…" : "Stop"}
          </button>
        )}
      </span>
      <span className="status-message" aria-live="polite">
        {message ?? ""}
      </span>
      {verdicts !== "" && (
        <span className="status-verdicts" aria-live="polite">
          {verdicts}
        </span>
      )}
      {update && (
        <button type="button" className="status-action" onClick={() => store.set({ updateSheetOpen: true })}>
          Update {update.version} available
        </button>
      )}
    </footer>
  );
}
