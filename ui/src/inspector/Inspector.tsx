import { Layers } from "lucide-react";
import { useState } from "react";
import { usePage, usePageState } from "../page";
import type { DocumentInspection, PageInfo } from "../report";
import type { Highlight } from "../state/pageState";
import { currentPageRecord, selectedReport } from "../state/pageState";
import { AssetsTab } from "./AssetsTab";
import { InksTab } from "./InksTab";
import { OverviewTab } from "./OverviewTab";

/** The right-hand column, fed from the page state. */
export function Inspector() {
  const { view } = usePage();
  const report = usePageState(selectedReport);
  const page = usePageState(currentPageRecord);
  return (
    <InspectorPanels report={report} page={page} onRename={view.startRename} onShowObject={view.showObject} />
  );
}

export type InspectorTab = "overview" | "inks" | "assets";

const tabs: readonly { id: InspectorTab; label: string }[] = [
  { id: "overview", label: "Overview" },
  { id: "inks", label: "Inks" },
  { id: "assets", label: "Assets" },
];

export interface InspectorPanelsProps {
  report: DocumentInspection | null;
  page: PageInfo | null;
  onRename: (inkName: string) => void;
  onShowObject: (highlight: Highlight) => void;
}

export function InspectorPanels({ report, page, onRename, onShowObject }: InspectorPanelsProps) {
  const [tab, setTab] = useState<InspectorTab>("overview");
  return (
    <aside className="inspector" aria-label="Inspector">
      <div className="inspector-header">
        <div className="inspector-label">INSPECTOR</div>
        <h2 className="inspector-heading">{report ? "Document details" : "No selection"}</h2>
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
            {tab === "inks" && <InksTab report={report} onRename={onRename} onShowObject={onShowObject} />}
            {tab === "assets" && <AssetsTab report={report} onShowObject={onShowObject} />}
          </div>
        </>
      ) : (
        <div className="inspector-placeholder">
          <Layers size={28} strokeWidth={1.4} aria-hidden="true" />
          <p>Open a PDF to view its properties.</p>
        </div>
      )}
    </aside>
  );
}
