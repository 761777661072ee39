// From PDF user space to the sheet and back, through the page's viewport
// (which applies the page's crop, rotation and user unit).
import type { PageInfo, PdfBox } from "../report";
import type { Rect } from "./zoom";

/** The parts of a pdf.js viewport the overlays use. */
export interface ViewportLike {
  width: number;
  height: number;
  /** [a, b, c, d, e, f] from user space to CSS pixels of the sheet. */
  transform: number[];
  convertToViewportPoint(x: number, y: number): number[];
  convertToPdfPoint(x: number, y: number): number[];
}

/** Boxes smaller than this on screen are drawn at this size, so they stay visible. */
export const minBoxPixels = 8;

export function mapRect(viewport: ViewportLike, box: PdfBox): Rect {
  const [x1, y1] = viewport.convertToViewportPoint(box.x, box.y);
  const [x2, y2] = viewport.convertToViewportPoint(box.x + box.width, box.y + box.height);
  return {
    left: Math.min(x1, x2),
    top: Math.min(y1, y2),
    width: Math.max(minBoxPixels, Math.abs(x2 - x1)),
    height: Math.max(minBoxPixels, Math.abs(y2 - y1)),
  };
}

/** CSS pixels per unit of user space. */
export function pixelsPerUnit(viewport: ViewportLike): number {
  const [a, b] = viewport.transform;
  return Math.hypot(a, b);
}

export type GuideKind = "bleed" | "trim";

export interface Guide {
  kind: GuideKind;
  box: PdfBox;
}

/**
 * The page's bleed and trim boxes in user space. The report gives page boxes
 * in points times the page's user unit; object boxes are already in user space.
 */
export function guideBoxes(page: PageInfo): Guide[] {
  const unit = page.user_unit > 0 && Number.isFinite(page.user_unit) ? page.user_unit : 1;
  const inUserSpace = (box: PdfBox): PdfBox => ({
    x: box.x / unit,
    y: box.y / unit,
    width: box.width / unit,
    height: box.height / unit,
  });
  const guides: Guide[] = [];
  if (page.bleed_box) guides.push({ kind: "bleed", box: inUserSpace(page.bleed_box) });
  if (page.trim_box) guides.push({ kind: "trim", box: inUserSpace(page.trim_box) });
  return guides;
}
