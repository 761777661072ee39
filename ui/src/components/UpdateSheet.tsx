import { Check, Download, RefreshCw } from "lucide-react";
import { usePage, usePageState } from "../page";
import { downloadPercent, updateHeading, updateNote, updateSymbol } from "../state/updateText";
import { SheetFrame } from "./SheetFrame";

/** The software update sheet; open while updateSheetOpen is set. */
export function UpdateSheet() {
  const { updates } = usePage();
  const open = usePageState((state) => state.updateSheetOpen);
  const configured = usePageState((state) => state.updaterConfigured);
  const phase = usePageState((state) => state.phase);
  const update = usePageState((state) => state.update);
  const error = usePageState((state) => state.updateError);
  const currentVersion = usePageState((state) => state.currentVersion);
  const heading = usePageState(updateHeading);
  const symbol = usePageState(updateSymbol);
  const note = usePageState((state) => updateNote(state.update));
  const percent = usePageState((state) => downloadPercent(state.downloadedBytes, state.totalBytes));

  if (!open) return null;
  const idle = phase === "idle";
  return (
    <SheetFrame label="Software Update" className="update-sheet" onClose={idle ? updates.closeSheet : undefined}>
      <div className={symbol === "available" ? "update-symbol available" : "update-symbol"} aria-hidden="true">
        {symbol === "available" && <Download size={21} />}
        {symbol === "current" && <Check size={21} />}
        {symbol === "refresh" && <RefreshCw size={21} className={phase === "checking" ? "spinning" : undefined} />}
      </div>
      <h2 className="update-heading">{heading}</h2>

      {!configured && <p className="update-text">This build has no update feed.</p>}

      {update ? (
        <div className="update-versions">
          <div>
            <span>Installed</span>
            <strong>{update.currentVersion}</strong>
          </div>
          <div>
            <span>Available</span>
            <strong>{update.version}</strong>
          </div>
        </div>
      ) : (
        currentVersion && <p className="update-text">Version {currentVersion}</p>
      )}

      {phase === "downloading" && (
        <div className="update-download">
          <div
            className={percent === null ? "update-progress indeterminate" : "update-progress"}
            role="progressbar"
            aria-label="Downloading update"
            aria-valuemin={percent === null ? undefined : 0}
            aria-valuemax={percent === null ? undefined : 100}
            aria-valuenow={percent ?? undefined}
          >
            <div className="update-progress-fill" style={percent === null ? undefined : { width: `${percent}%` }} />
          </div>
          <p className="update-text">{percent === null ? "Downloading…" : `${percent}% downloaded`}</p>
        </div>
      )}
      {phase === "installing" && <p className="update-text">Finishing installation…</p>}
      {phase === "installed" && update && (
        <p className="update-text">
          Quit Veltrine, then open it again from Applications to use version {update.version}.
        </p>
      )}
      {error && (
        <p className="sheet-error" role="alert">
          {error}
        </p>
      )}
      {idle && note && <p className="update-text">{note}</p>}
      {idle && update && update.body !== "" && (
        <div className="update-notes">
          <h3>What’s new</h3>
          <p>{update.body}</p>
        </div>
      )}

      {idle && (
        <div className="sheet-actions">
          {note ? (
            <button type="button" className="secondary-button" onClick={updates.closeSheet}>
              Close
            </button>
          ) : update ? (
            <>
              <button type="button" className="secondary-button" onClick={updates.closeSheet}>
                Later
              </button>
              <button type="button" className="primary-button" onClick={() => void updates.installUpdate()}>
                Install update
              </button>
            </>
          ) : !configured ? (
            <button type="button" className="secondary-button" onClick={updates.closeSheet}>
              Close
            </button>
          ) : (
            <button type="button" className="secondary-button" onClick={() => void updates.checkForUpdates()}>
              Check again
            </button>
          )}
        </div>
      )}
      {phase === "installed" && (
        <div className="sheet-actions">
          <button type="button" className="primary-button" onClick={() => void updates.quit()}>
            Quit Veltrine
          </button>
        </div>
      )}
    </SheetFrame>
  );
}
