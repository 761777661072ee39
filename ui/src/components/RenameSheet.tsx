import { ArrowRightLeft, Palette } from "lucide-react";
import { useEffect, useRef } from "react";
import { usePage, usePageState } from "../page";
import { sheetDocumentName } from "../state/pageState";
import { canSaveRename } from "../state/renameActions";
import { SheetFrame } from "./SheetFrame";
import { useSpotNameClash } from "./useSpotNameClash";

/** The sheet that asks for a spot ink's new name; open while renameSource is set. */
export function RenameSheet() {
  const { store, view, rename } = usePage();
  const source = usePageState((state) => state.renameSource);
  const target = usePageState((state) => state.renameTarget);
  const documentPath = usePageState((state) => state.renameDocument);
  const documentName = usePageState((state) => sheetDocumentName(state, state.renameDocument));
  const canSave = usePageState(canSaveRename);
  const clash = useSpotNameClash();
  const field = useRef<HTMLInputElement>(null);
  const open = source !== null;

  useEffect(() => {
    if (!open) return;
    // Focus the new name; give focus back to where it was when the sheet closes.
    const previous = document.activeElement;
    field.current?.focus();
    return () => {
      if (previous instanceof HTMLElement && previous.isConnected) previous.focus();
    };
  }, [open]);

  if (!open) return null;
  return (
    <SheetFrame label="Rename spot ink" onClose={view.closeRename}>
      <form
        className="sheet-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (canSave && clash.confirmSave()) void rename.saveRenamedCopy();
        }}
      >
        <div className="sheet-icon" aria-hidden="true">
          <Palette size={20} />
        </div>
        <h2 className="sheet-title">Rename spot ink</h2>
        <p className="sheet-text" title={documentPath ?? undefined}>
          Saves a copy of <strong className="sheet-document">{documentName}</strong> with the ink renamed; the file
          itself stays as it is.
        </p>
        <label className="sheet-field">
          <span>Current name</span>
          <input type="text" value={source} readOnly />
        </label>
        <label className="sheet-field">
          <span>New spot name</span>
          <input
            ref={field}
            type="text"
            value={target}
            spellCheck={false}
            onChange={(event) => store.set({ renameTarget: event.target.value })}
          />
        </label>
        {clash.warning !== null && (
          <p className="sheet-warning" role="alert">
            “{clash.warning}” is already a spot ink in this PDF. Both will print on one plate.
          </p>
        )}
        <div className="sheet-actions">
          <button type="button" className="secondary-button" onClick={view.closeRename}>
            Cancel
          </button>
          <button type="submit" className="primary-button" disabled={!canSave}>
            <ArrowRightLeft size={15} aria-hidden="true" />
            {clash.warning !== null ? "Save anyway…" : "Save a copy…"}
          </button>
        </div>
      </form>
    </SheetFrame>
  );
}
