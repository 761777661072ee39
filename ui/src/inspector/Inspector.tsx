import { FileX, Layers } from "lucide-react";
import { type ReactNode, useState } from "react";
import { usePage, usePageState } from "../page";
import type { DocumentInspection, PageInfo } from "../report";
import type { Highlight, PageState } from "../state/pageState";
import { currentPageRecord, selectedEntry, selectedReport } from "../state/pageState";
import { AssetsTab } from "./AssetsTab";
import { ChecksTab } from "./ChecksTab";
import { CoverageSection } from "./CoverageSection";
import { InksTab } from "./InksTab";
import { OverviewTab } from "./OverviewTab";

/** The right-hand column, fed from the page state. */
export function Inspector() {
  const { view } = usePage();
  const report = usePageState(selectedReport);
  const page = usePageState(currentPageRecord);
  const failure = usePageState(selectedFailure);
  const path = usePageState((state) => state.selectedPath);
  return (
    <InspectorPanels
      report={report}
      page={page}
      failure={failure}
      onRename={view.startRename}
      onShowObject={view.showObject}
      checks={report && <ChecksTab report={report} />}
      coverage={report && path !== null && <CoverageSection key={path} path={path} report={report} />}
    />
  );
}

/** Why the selected document could not be inspected, or null when it did not fail. */
function selectedFailure(state: PageState): string | null {
  const entry = selectedEntry(state);
  if (entry?.status !== "error") return null;
  return entry.error || "The PDF could not be inspected.";
}

export type InspectorTab = "overview" | "inks" | "assets" | "checks";

const tabs: readonly { id: InspectorTab; label: string }[] = [
  { id: "overview", label: "Overview" },
  { id: "inks", label: "Inks" },
  { id: "assets", label: "Assets" },
  { id: "checks", label: "Checks" },
];

export interface InspectorPanelsProps {
  report: DocumentInspection | null;
  page: PageInfo | null;
  /** The error of a selected document that could not be inspected. */
  failure?: string | null;
  onRename: (inkName: string) => void;
  onShowObject: (highlight: Highlight) => void;
  /** The "Checks" tab's content, for the selected report. */
  checks?: ReactNode;
  /** The Inks tab's coverage table, for the selected report. */
  coverage?: ReactNode;
}

export function InspectorPanels({
  report,
  page,
  failure = null,
  onRename,
  onShowObject,
  checks = null,
  coverage = null,
}: InspectorPanelsProps) {
  const [tab, setTab] = useState<InspectorTab>("overview");
  const heading = report ? "Document details" : failure !== null ? "Could not inspect this PDF" : "No selection";
  return (
    <aside className="inspector" aria-label="Inspector">
      <div className="inspector-header">
        <div className="inspector-label">INSPECTOR</div>
        <h2 className="inspector-heading">{heading}</h2>
      </div>
      {report ? (
        <>
          <div className="segmented-control" role="tablist" aria-label="Inspector sections">
            {tabs.map(({ id, label }) => (
              <button
                key={id}
                type="button"
                role="tab"
                id={`inspector-tab-${id}`}
                aria-selected={tab === id}
                aria-controls="inspector-panel"
                className={tab === id ? "selected" : undefined}
                onClick={() => setTab(id)}
              >
                {label}
              </button>
            ))}
          </div>
          <div
            className="inspector-scroll"
            role="tabpanel"
            id="inspector-panel"
            aria-labelledby={`inspector-tab-${tab}`}
          >
            {tab === "overview" && <OverviewTab report={report} page={page} />}
            {tab === "inks" && (
              <InksTab report={report} onRename={onRename} onShowObject={onShowObject} coverage={coverage} />
            )}
            {tab === "assets" && <AssetsTab report={report} onShowObject={onShowObject} />}
            {tab === "checks" && checks}
          </div>
        </>
      ) : failure !== null ? (
        <div className="inspector-placeholder">
          <FileX size={28} strokeWidth={1.4} aria-hidden="true" />
          <p className="inspector-error">{failure}</p>
        </div>
      ) : (
        <div className="inspector-placeholder">
          <Layers size={28} strokeWidth={1.4} aria-hidden="true" />
          <p>Open a PDF to view its properties.</p>
        </div>
      )}
    </aside>
  );
}
