import { FilePlusCorner, FileText, FolderPlus } from "lucide-react";
import { baseName } from "../format";
import { usePage, usePageState } from "../page";
import { documentSubtitle } from "../state/messages";
import { ToolButton } from "./ToolButton";

export function DocumentsSection() {
  const { documents: actions } = usePage();
  const documents = usePageState((state) => state.documents);
  const selectedPath = usePageState((state) => state.selectedPath);

  return (
    <section className="documents-section" aria-labelledby="documents-heading">
      <div className="sidebar-heading">
        <h2 id="documents-heading">Documents</h2>
        <div className="sidebar-heading-actions">
          <ToolButton label="Add PDFs" onClick={() => void actions.chooseAndOpenPdfs()}>
            <FilePlusCorner size={15} />
          </ToolButton>
          <ToolButton label="Inspect a folder" onClick={() => void actions.chooseAndOpenFolder()}>
            <FolderPlus size={15} />
          </ToolButton>
        </div>
      </div>
      {documents.length === 0 ? (
        <p className="sidebar-empty">No documents open</p>
      ) : (
        <ul className="document-list">
          {documents.map((entry) => {
            const selected = entry.path === selectedPath;
            const classes = ["document-row", selected ? "selected" : "", entry.status === "error" ? "error" : ""]
              .filter(Boolean)
              .join(" ");
            const title = entry.report ? entry.report.file_name : baseName(entry.path);
            const subtitle = documentSubtitle(entry);
            return (
              <li key={entry.path}>
                <button
                  type="button"
                  className={classes}
                  aria-current={selected ? "true" : undefined}
                  title={entry.path}
                  onClick={() => actions.selectDocument(entry.path)}
                >
                  <FileText size={17} className="document-icon" aria-hidden="true" />
                  <span className="document-text">
                    <span className="document-title">{title}</span>
                    <span className="document-subtitle">{subtitle}</span>
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
