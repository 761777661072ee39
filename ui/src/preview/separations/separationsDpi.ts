// The resolution the plates are rendered at: what the zoom shows, rounded up
// to a step of a short ladder (so that small zooms render nothing new), at
// most 300 dpi, and lower when one page's plates and pictures would pass the
// view's memory budget.

import type { PageInfo } from "../../report";
import { renderedPixels } from "./separationsMemory";
import type { SeparationsExpected } from "./separationsMemory";

export const separationsDpiSteps = [36, 54, 72, 100, 150, 200, 250, 300] as const;
export const maxSeparationsDpi = 300;

/**
 * What the separations view holds for the page in view: each plate's ink
 * (1 byte a pixel) and its picture in the plate's colour (4), the total ink
 * (2), the composite and the heat overlay (4 each): an A4 page's five
 * plates at 300 dpi. The render it replaces is let go as soon as the new one
 * is drawn; other pages and documents hold nothing, and the core lets its
 * copy of the plates go once they have been fetched.
 */
export const separationsMemoryBudget = 320 * 2 ** 20;

export function bytesPerPixel(plateCount: number): number {
  return plateCount * 5 + 2 + 4 + 4;
}

/**
 * The dpi for a page of `widthPt` × `heightPt` points shown at
 * `cssPixelsPerPoint` on a display of `devicePixelRatio`, for `plateCount`
 * plates (4 when not yet known).
 */
export function separationsDpi(
  cssPixelsPerPoint: number,
  devicePixelRatio: number,
  widthPt: number,
  heightPt: number,
  plateCount = 4,
): number {
  const ratio = Number.isFinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
  const wanted = cssPixelsPerPoint * 72 * ratio;
  const stepped = separationsDpiSteps.find((step) => step >= wanted - 0.5) ?? maxSeparationsDpi;
  const squareInches = (Math.abs(widthPt) / 72) * (Math.abs(heightPt) / 72);
  if (!(squareInches > 0)) return stepped;
  const affordable = Math.sqrt(separationsMemoryBudget / bytesPerPixel(plateCount) / squareInches);
  if (stepped <= affordable) return stepped;
  const lower = [...separationsDpiSteps].reverse().find((step) => step <= affordable);
  return lower ?? Math.max(18, Math.floor(affordable));
}

/** The most plates worth making memory ready for before a render, whatever the document's spot inks. */
const platesMadeReady = 6;

/**
 * What a render of `page` at `dpi` will most likely need: the area the core
 * renders (the bleed box, else the crop box) in pixels as shown, turned
 * with the page, and the process plates with the document's spot inks.
 * Null when the page is not known.
 */
export function expectedSeparations(
  page: PageInfo | null,
  dpi: number,
  spotInkCount: number,
): SeparationsExpected | null {
  if (!page) return null;
  const rendered = page.bleed_box ?? page.crop_box;
  const turned = page.rotation % 180 !== 0;
  return {
    width: renderedPixels(turned ? rendered.height : rendered.width, dpi),
    height: renderedPixels(turned ? rendered.width : rendered.height, dpi),
    plates: Math.min(platesMadeReady, 4 + spotInkCount),
  };
}
