import { useVirtualizer } from "@tanstack/react-virtual";
import { FilePlusCorner, FolderPlus } from "lucide-react";
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { usePage, usePageState } from "../page";
import { type DocumentCheck, type DocumentEntry, listedDocuments } from "../state/pageState";
import { type RowVerdict, rowVerdict } from "../state/verdicts";
import { DocumentRow } from "./DocumentRow";
import { ToolButton } from "./ToolButton";
import { useNameFit } from "./useNameFit";

// Every row is this tall (see .document-list-item), so the list never measures one.
const rowHeight = 44;

const failed = (entry: DocumentEntry) => entry.status === "error";

/** The verdict against the profile before, while the check for the one chosen now is on its way. */
function earlierVerdict(entry: DocumentEntry, check: DocumentCheck | undefined): RowVerdict | null {
  if (entry.status !== "ready" || check?.status !== "checking" || !check.previous) return null;
  return check.previous.verdict;
}

export function DocumentsSection() {
  const { documents: actions } = usePage();
  const documents = usePageState((state) => state.documents);
  const selectedPath = usePageState((state) => state.selectedPath);
  const showOnlyFailed = usePageState((state) => state.showOnlyFailed);
  const checks = usePageState((state) => state.checks);
  const failedCount = useMemo(() => documents.filter(failed).length, [documents]);
  const shown = useMemo(() => listedDocuments(documents, showOnlyFailed), [documents, showOnlyFailed]);

  const listRef = useRef<HTMLDivElement>(null);
  const shownRef = useRef(shown);
  shownRef.current = shown;
  const fits = useNameFit(listRef);
  // Stable options: the virtualiser lays out all rows again whenever one of
  // them changes, and the list changes every frame while a batch runs.
  const getScrollElement = useCallback(() => listRef.current, []);
  const estimateSize = useCallback(() => rowHeight, []);
  const getItemKey = useCallback((index: number) => shownRef.current[index]?.path ?? index, []);
  const virtualizer = useVirtualizer({
    count: shown.length,
    getScrollElement,
    estimateSize,
    getItemKey,
    overscan: 6,
    paddingEnd: 8,
  });

  // After a removal the focus moves to the row that took the removed one's place.
  const [focusPath, setFocusPath] = useState<string | null>(null);
  const onRemove = useCallback(
    (path: string) => {
      const list = shownRef.current;
      const at = list.findIndex((entry) => entry.path === path);
      const neighbour = list[at + 1] ?? list[at - 1] ?? null;
      const hadFocus = document.activeElement?.closest(".document-list") != null;
      actions.removeDocument(path);
      if (hadFocus) setFocusPath(neighbour?.path ?? null);
    },
    [actions],
  );
  useLayoutEffect(() => {
    if (focusPath === null) return;
    const at = shown.findIndex((entry) => entry.path === focusPath);
    if (at < 0) return;
    virtualizer.scrollToIndex(at);
    const row = listRef.current?.querySelector<HTMLElement>(`.document-row[data-path="${CSS.escape(focusPath)}"]`);
    if (row) {
      row.focus();
      setFocusPath(null);
    }
  });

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
      {(failedCount > 0 || showOnlyFailed) && (
        <label className="failed-filter">
          <input
            type="checkbox"
            checked={showOnlyFailed}
            onChange={(event) => actions.setShowOnlyFailed(event.target.checked)}
          />
          Show only failed ({failedCount})
        </label>
      )}
      {documents.length === 0 ? (
        <p className="sidebar-empty">No documents open</p>
      ) : shown.length === 0 ? (
        <p className="sidebar-empty">No document failed inspection.</p>
      ) : null}
      <div className="document-list" ref={listRef} hidden={shown.length === 0}>
        <ul className="document-list-rows" style={{ height: virtualizer.getTotalSize() }}>
          {virtualizer.getVirtualItems().map((item) => {
            const entry = shown[item.index];
            return (
              <li
                key={item.key}
                className="document-list-item"
                aria-setsize={shown.length}
                aria-posinset={item.index + 1}
                style={{ transform: `translateY(${item.start}px)` }}
              >
                <DocumentRow
                  entry={entry}
                  selected={entry.path === selectedPath}
                  verdict={rowVerdict(entry, checks.get(entry.path))}
                  verdictBefore={earlierVerdict(entry, checks.get(entry.path))}
                  fits={fits}
                  onSelect={actions.selectDocument}
                  onRemove={onRemove}
                />
              </li>
            );
          })}
        </ul>
      </div>
    </section>
  );
}
