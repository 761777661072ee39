// One page of the "Pages" list: drawn small, once, when it first comes near
// view (after the page view's own page, one thumbnail at a time).
import { type RefObject, useEffect, useRef, useState } from "react";
import type { PDFDocumentProxy, RenderTask } from "./pdfjs";
import { queueThumbnail } from "./thumbnailQueue";

export const thumbnailScale = 0.22;
/** How close to the visible part of the list a thumbnail must come to be drawn. */
export const thumbnailMarginPx = 120;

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
  const [visible, setVisible] = useState(false);

  useEffect(() => {
    const row = rowRef.current;
    if (visible || !row) return;
    if (typeof IntersectionObserver === "undefined") {
      setVisible(true);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) {
          setVisible(true);
          observer.disconnect();
        }
      },
      { root: listRef.current, rootMargin: `${thumbnailMarginPx}px` },
    );
    observer.observe(row);
    return () => observer.disconnect();
  }, [visible, listRef]);

  useEffect(() => {
    if (!visible || !pdf) return;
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
    });
    return () => {
      cancel();
      task?.cancel();
    };
  }, [visible, pdf, pageNumber]);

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
