// The sidebar's "Pages": a thumbnail per page of the selected report.
import { useRef } from "react";
import { usePage, usePageState } from "../page";
import { selectedReport } from "../state/pageState";
import { Thumbnail } from "./Thumbnail";
import "./preview.css";

export function PagesSection() {
  const { store } = usePage();
  const report = usePageState(selectedReport);
  const selectedPath = usePageState((state) => state.selectedPath);
  const pdf = usePageState((state) => state.pdf);
  const pageNumber = usePageState((state) => state.pageNumber);
  const listRef = useRef<HTMLDivElement>(null);
  if (!report) return null;
  return (
    <section className="pages-section" aria-labelledby="pages-heading">
      <div className="sidebar-heading pages-heading">
        <h2 id="pages-heading">Pages</h2>
        <span className="pages-count">{report.pages.length}</span>
      </div>
      {/* Rebuilt for each document: every thumbnail starts unseen and undrawn. */}
      <div className="page-list" ref={listRef} key={selectedPath}>
        {report.pages.map((page) => (
          <Thumbnail
            key={page.number}
            pdf={pdf}
            pageNumber={page.number}
            selected={page.number === pageNumber}
            listRef={listRef}
            onSelect={() => store.set({ pageNumber: page.number })}
          />
        ))}
      </div>
    </section>
  );
}
