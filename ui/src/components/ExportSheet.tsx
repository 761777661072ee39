import { FileDown } from "lucide-react";
import { usePage, usePageState } from "../page";
import { type ReportFormat, sheetDocumentName } from "../state/pageState";
import { SheetFrame } from "./SheetFrame";

const formats: readonly { id: ReportFormat; label: string; detail: string }[] = [
  { id: "html", label: "HTML page", detail: "One self-contained page to read or print." },
  { id: "json", label: "JSON", detail: "The report and its check, for other tools." },
];

/** Asks which format the selected document's report is exported in; open while exportDocument is set. */
export function ExportSheet() {
  const { exports } = usePage();
  const path = usePageState((state) => state.exportDocument);
  const format = usePageState((state) => state.exportFormat);
  const exporting = usePageState((state) => state.exporting);
  const documentName = usePageState((state) => sheetDocumentName(state, state.exportDocument));
  if (path === null) return null;
  return (
    <SheetFrame label="Export report" onClose={exports.closeExport}>
      <form
        className="sheet-form"
        onSubmit={(event) => {
          event.preventDefault();
          void exports.exportReport();
        }}
      >
        <div className="sheet-icon" aria-hidden="true">
          <FileDown size={20} />
        </div>
        <h2 className="sheet-title">Export report</h2>
        <p className="sheet-text" title={path}>
          Writes the report of <strong className="sheet-document">{documentName}</strong> with its check against the
          chosen profile to a new file.
        </p>
        <fieldset className="format-choice">
          <legend>Format</legend>
          {formats.map((choice) => (
            <label key={choice.id} className="format-option">
              <input
                type="radio"
                name="report-format"
                value={choice.id}
                checked={format === choice.id}
                onChange={() => exports.setFormat(choice.id)}
              />
              <span className="row-text">
                <span className="row-title">{choice.label}</span>
                <span className="row-detail">{choice.detail}</span>
              </span>
            </label>
          ))}
        </fieldset>
        <div className="sheet-actions">
          <button type="button" className="secondary-button" onClick={exports.closeExport} disabled={exporting}>
            Cancel
          </button>
          <button type="submit" className="primary-button" disabled={exporting}>
            <FileDown size={15} aria-hidden="true" />
            {exporting ? "Exporting…" : "Export…"}
          </button>
        </div>
      </form>
    </SheetFrame>
  );
}
