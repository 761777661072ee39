import { usePageState } from "../page";
import { currentPageRecord, selectedEntry } from "../state/pageState";
import { EmptyState } from "./EmptyState";
import { PageSheetPlaceholder } from "./PageSheetPlaceholder";

/** The centre of the window: the selected document's page, or the empty state. */
export function Viewer() {
  const entry = usePageState(selectedEntry);
  const page = usePageState(currentPageRecord);
  const pageNumber = usePageState((state) => state.pageNumber);
  return (
    <main className="viewer">
      {entry?.report ? (
        <PageSheetPlaceholder fileName={entry.report.file_name} pageNumber={pageNumber} page={page} />
      ) : (
        <EmptyState entry={entry} />
      )}
    </main>
  );
}
