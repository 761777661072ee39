// What a click on the page hits: the report's spot paths, colour regions and
// placed images whose boxes hold the click, smallest first.
import type { ColorRegion, DocumentInspection, ImageResource, PdfBox, SpotPath } from "../report";

export type Candidate =
  | { kind: "spot"; item: SpotPath; area: number }
  | { kind: "process"; item: ColorRegion; area: number }
  | { kind: "image"; item: ImageResource; area: number };

/** Click tolerance in CSS pixels. */
export const clickTolerancePixels = 5;

/**
 * Whether (px, py) lies in the box grown by t on every side; a hit's area
 * counts each side as at least t, so a line with a zero-width box has an area
 * of t times its length.
 */
export function boxHit(box: PdfBox, px: number, py: number, t: number): number | null {
  const left = Math.min(box.x, box.x + box.width);
  const bottom = Math.min(box.y, box.y + box.height);
  const width = Math.abs(box.width);
  const height = Math.abs(box.height);
  if (px < left - t || px > left + width + t || py < bottom - t || py > bottom + height + t) return null;
  return Math.max(width, t) * Math.max(height, t);
}

/** Everything hit at (px, py) on the page, in user space, ordered smallest area first. */
export function hitCandidates(
  report: DocumentInspection,
  page: number,
  px: number,
  py: number,
  t: number,
): Candidate[] {
  const candidates: Candidate[] = [];
  for (const item of report.spot_paths) {
    if (item.page !== page) continue;
    const area = boxHit(item.bbox, px, py, t);
    if (area !== null) candidates.push({ kind: "spot", item, area });
  }
  for (const item of report.color_regions) {
    if (item.page !== page) continue;
    const area = boxHit(item.bbox, px, py, t);
    if (area !== null) candidates.push({ kind: "process", item, area });
  }
  for (const item of report.images) {
    if (item.page !== page || !item.bbox) continue;
    const area = boxHit(item.bbox, px, py, t);
    if (area !== null) candidates.push({ kind: "image", item, area });
  }
  // Array sort is stable: equal areas keep the report's order, spots first.
  return candidates.sort((a, b) => a.area - b.area);
}
