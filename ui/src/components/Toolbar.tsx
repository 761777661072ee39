import { ChevronLeft, ChevronRight, PanelRight } from "lucide-react";
import type { MouseEvent } from "react";
import { usePage, usePageState } from "../page";
import { selectedReport } from "../state/pageState";
import { dragUnavailableMessage, startsWindowDrag } from "../windowDrag";
import { PageNumberField } from "./PageNumberField";
import { ToolButton } from "./ToolButton";

export function Toolbar() {
  const { store, invoke, view } = usePage();
  const report = usePageState(selectedReport);
  const pageNumber = usePageState((state) => state.pageNumber);
  const showBoxes = usePageState((state) => state.showBoxes);
  const separationsView = usePageState((state) => state.separationsView);
  const inspectorVisible = usePageState((state) => state.inspectorVisible);
  const pageCount = report?.pages.length ?? 0;

  function onMouseDown(event: MouseEvent<HTMLElement>) {
    if (!startsWindowDrag(event.button, event.target)) return;
    invoke("shell:start_dragging").catch(() => store.set({ statusMessage: dragUnavailableMessage }));
  }

  return (
    <header className="toolbar" onMouseDown={onMouseDown}>
      <div className="toolbar-leading" />
      <div className="toolbar-title" title={report?.file_name}>
        {report ? report.file_name : "Veltrine"}
      </div>
      <div className="toolbar-actions">
        {report && (
          <>
            <div className="page-stepper">
              <ToolButton label="Previous page" onClick={view.previousPage} disabled={pageNumber <= 1}>
                <ChevronLeft size={17} />
              </ToolButton>
              {/* The count reads "2 / 3" as text; the field stands in for its number on screen. */}
              <span className="page-count">
                <PageNumberField pageNumber={pageNumber} pageCount={pageCount} />
                <span className="page-count-current" aria-hidden="true">
                  {pageNumber}
                </span>
                <span className="page-count-slash"> / </span>
                {pageCount}
              </span>
              <ToolButton label="Next page" onClick={view.nextPage} disabled={pageNumber >= pageCount}>
                <ChevronRight size={17} />
              </ToolButton>
            </div>
            <div className="toolbar-divider" />
            <button
              type="button"
              className={showBoxes ? "toolbar-text-button selected" : "toolbar-text-button"}
              aria-pressed={showBoxes}
              onClick={view.toggleGuides}
            >
              Guides
            </button>
            <button
              type="button"
              className={separationsView ? "toolbar-text-button selected" : "toolbar-text-button"}
              aria-pressed={separationsView}
              title="Separations (Ctrl+Y)"
              aria-keyshortcuts="Control+Y"
              onClick={view.toggleSeparations}
            >
              Separations
            </button>
          </>
        )}
        <ToolButton
          label={inspectorVisible ? "Hide inspector" : "Show inspector"}
          onClick={view.toggleInspector}
          active={inspectorVisible}
        >
          <PanelRight size={17} />
        </ToolButton>
      </div>
    </header>
  );
}
