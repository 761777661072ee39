// Drawing the loaded page into the visible canvas: after 90 ms of calm, into an
// off-screen canvas at a capped pixel ratio, then copied in at once. Until
// then the canvas keeps its previous picture, stretched by its CSS size.
import { type RefObject, useEffect } from "react";
import type { PDFDocumentProxy, PageViewport, RenderTask } from "./pdfjs";
import { renderRatio, renderSize } from "./renderRatio";
import { holdThumbnails } from "./thumbnailQueue";
import type { LoadedPage } from "./usePageLoad";

export const renderCalmMs = 90;

/** Performance marks the page leaves for each page render started and each one drawn. */
export const renderStartedMark = "veltrine:page-render";
export const renderDrawnMark = "veltrine:page-drawn";

/** Whether a render ended because it was cancelled (a newer one replaced it), not because it failed. */
function wasCancelled(error: unknown): boolean {
  return typeof error === "object" && error !== null && (error as { name?: unknown }).name === "RenderingCancelledException";
}

export function usePageRender(
  canvasRef: RefObject<HTMLCanvasElement | null>,
  pdf: PDFDocumentProxy | null,
  loaded: LoadedPage | null,
  viewport: PageViewport | null,
  onFailure: (pageNumber: number) => void,
  /** The page is not shown (the separations are): nothing is drawn, the canvas keeps its picture. */
  paused = false,
): void {
  useEffect(() => {
    if (!pdf || paused) return;
    // From the moment there is a document until its page is drawn, the
    // thumbnails wait.
    const release = holdThumbnails();
    if (!loaded || !viewport) return release;
    let current = true;
    let task: RenderTask | null = null;
    const timer = window.setTimeout(() => {
      const visible = canvasRef.current;
      if (!visible) return release();
      const ratio = renderRatio(window.devicePixelRatio, viewport.width, viewport.height);
      const size = renderSize(viewport.width, viewport.height, ratio);
      const offscreen = document.createElement("canvas");
      offscreen.width = size.width;
      offscreen.height = size.height;
      performance.mark(renderStartedMark, { detail: { page: loaded.pageNumber } });
      // A large off-screen bitmap is let go as soon as it has served.
      const discard = () => {
        offscreen.width = 0;
        offscreen.height = 0;
        release();
      };
      task = loaded.page.render({ canvas: offscreen, viewport, transform: [ratio, 0, 0, ratio, 0, 0] });
      task.promise.then(
        () => {
          if (current && canvasRef.current === visible) {
            visible.width = offscreen.width;
            visible.height = offscreen.height;
            visible.getContext("2d")?.drawImage(offscreen, 0, 0);
            visible.dataset.drawn = "true";
            performance.mark(renderDrawnMark, { detail: { page: loaded.pageNumber } });
          }
          discard();
        },
        // Cancelled or failed: the previous picture stays; a failure is told.
        (error: unknown) => {
          discard();
          if (current && !wasCancelled(error)) onFailure(loaded.pageNumber);
        },
      );
    }, renderCalmMs);
    return () => {
      release();
      current = false;
      window.clearTimeout(timer);
      task?.cancel();
    };
  }, [canvasRef, pdf, loaded, viewport, onFailure, paused]);
}
