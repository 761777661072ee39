// A click on the drawn page: what the report says is painted there, or the
// screen pixel, and where the popover opens.
import type { DocumentInspection } from "../report";
import { clickTolerancePixels, hitCandidates } from "./hitTest";
import type { PopoverState } from "./ElementPopover";
import { popoverContent } from "./popoverContent";
import { popoverPosition } from "./popoverPlacement";
import { sampleCanvas } from "./screenSample";
import { pixelsPerUnit, type ViewportLike } from "./viewportMapping";

export interface PageClick {
  canvas: HTMLCanvasElement;
  clientX: number;
  clientY: number;
}

export function inspectAt(
  click: PageClick,
  report: DocumentInspection,
  pageNumber: number,
  viewport: ViewportLike,
): PopoverState {
  const box = click.canvas.getBoundingClientRect();
  const a = click.clientX - box.left;
  const b = click.clientY - box.top;
  const [px, py] = viewport.convertToPdfPoint(a, b);
  const tolerance = clickTolerancePixels / pixelsPerUnit(viewport);
  const [hit] = hitCandidates(report, pageNumber, px, py, tolerance);
  const sample = sampleCanvas(click.canvas, a, b, box.width, box.height);
  const content = popoverContent(report, hit ?? null, sample);
  return { ...content, ...popoverPosition(click.clientX, click.clientY, window.innerWidth, window.innerHeight) };
}
