import { usePageState } from "../page";
import { PageView } from "../preview/PageView";
import { selectedEntry } from "../state/pageState";
import { EmptyState } from "./EmptyState";

/** The centre of the window: the selected document's page, or the empty state. */
export function Viewer() {
  const entry = usePageState(selectedEntry);
  return (
    <main className="viewer">
      {entry?.report ? (
        <PageView />
      ) : (
        <EmptyState entry={entry} />
      )}
    </main>
  );
}
