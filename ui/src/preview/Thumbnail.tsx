// One page of the "Pages" list: drawn small when it comes near view (after
// the page view's own page, one thumbnail at a time), and let go again when
// it is far from view, so paging through a long document keeps memory flat.
import { type RefObject, useEffect, useRef, useState } from "react";
import type { PDFDocumentProxy, RenderTask } from "./pdfjs";
import { queueThumbnail } from "./thumbnailQueue";

export const thumbnailScale = 0.22;
/** How close to the visible part of the list a thumbnail must come to be drawn. */
export const thumbnailMarginPx = 120;
/** How far from the visible part of the list a drawn thumbnail may go before its picture is let go. */
export const thumbnailReleaseMarginPx = 1000;

/** Watches whether the row is within `marginPx` of the list's visible part. */
function useNearView(
  rowRef: RefObject<HTMLElement | null>,
  listRef: RefObject<HTMLElement | null>,
  marginPx: number,
): boolean {
  const [near, setNear] = useState(false);
  useEffect(() => {
    const row = rowRef.current;
    if (!row) return;
    if (typeof IntersectionObserver === "undefined") {
      setNear(true);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => setNear(entries.some((entry) => entry.isIntersecting)),
      { root: listRef.current, rootMargin: `${marginPx}px` },
    );
    observer.observe(row);
    return () => observer.disconnect();
  }, [rowRef, listRef, marginPx]);
  return near;
}

export function Thumbnail({
  pdf,
  pageNumber,
  selected,
  listRef,
  onSelect,
}: {
  pdf: PDFDocumentProxy | null;
  pageNumber: number;
  selected: boolean;
  listRef: RefObject<HTMLElement | null>;
  onSelect: () => void;
}) {
  const rowRef = useRef<HTMLButtonElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const near = useNearView(rowRef, listRef, thumbnailMarginPx);
  const inReach = useNearView(rowRef, listRef, thumbnailReleaseMarginPx);
  // The document whose page the canvas holds, or null while it holds nothing.
  const drawnFor = useRef<PDFDocumentProxy | null>(null);

  // The current page's row comes into view, whether the user paged or a
  // "Show" moved to another page. A list is built afresh for each document,
  // scrolled to its top, so the first row selected as it is built is in view
  // already: asking would only lay the whole window out ahead of its frame.
  const built = useRef(false);
  useEffect(() => {
    const row = rowRef.current;
    const justBuilt = !built.current;
    built.current = true;
    if (!selected || !row) return;
    if (justBuilt && row.previousElementSibling === null) return;
    row.scrollIntoView?.({ block: "nearest" });
  }, [selected]);

  useEffect(() => {
    if (!near || !pdf || drawnFor.current === pdf) return;
    let task: RenderTask | null = null;
    const cancel = queueThumbnail(async (signal) => {
      const page = await pdf.getPage(pageNumber);
      const canvas = canvasRef.current;
      if (signal.aborted || !canvas) return;
      const viewport = page.getViewport({ scale: thumbnailScale });
      canvas.width = Math.ceil(viewport.width);
      canvas.height = Math.ceil(viewport.height);
      task = page.render({ canvas, viewport });
      // A thumbnail that cannot be drawn stays blank.
      await task.promise;
      drawnFor.current = pdf;
    });
    return () => {
      cancel();
      task?.cancel();
    };
  }, [near, pdf, pageNumber]);

  useEffect(() => {
    const canvas = canvasRef.current;
    // Also a picture left half drawn when its drawing was cancelled.
    if (inReach || !canvas || canvas.width === 0) return;
    canvas.width = 0;
    canvas.height = 0;
    drawnFor.current = null;
  }, [inReach]);

  return (
    <button
      ref={rowRef}
      type="button"
      className={selected ? "page-row selected" : "page-row"}
      aria-label={`Page ${pageNumber}`}
      aria-current={selected ? "page" : undefined}
      onClick={onSelect}
    >
      <span className="thumbnail">
        <canvas ref={canvasRef} width={0} height={0} />
      </span>
      <span className="page-row-label">Page {pageNumber}</span>
    </button>
  );
}
