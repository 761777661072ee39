// Zoom arithmetic of the page view: the allowed range, the wheel step, the
// scale that fits the page into the view, and the anchor that keeps a point of
// the page under the pointer while the page grows or shrinks.

export const minZoom = 0.4;
export const maxZoom = 5;
export const zoomStep = 0.15;
/** The page is never drawn larger than this multiple of its natural size at zoom 1. */
export const maxFitScale = 1.9;

export function clampZoom(value: number): number {
  return Number.isFinite(value) ? Math.min(maxZoom, Math.max(minZoom, value)) : 1;
}

const wheelLineHeight = 16;
const wheelDeltaLimit = 80;

/** The zoom after one Control/Command-wheel event (trackpad pinches arrive this way). */
export function wheelZoom(zoom: number, deltaY: number, deltaMode: number, surfaceHeight: number): number {
  const unit = deltaMode === 1 ? wheelLineHeight : deltaMode === 2 ? surfaceHeight : 1;
  let delta = deltaY * unit;
  if (!Number.isFinite(delta)) delta = 0;
  delta = Math.min(wheelDeltaLimit, Math.max(-wheelDeltaLimit, delta));
  return clampZoom(zoom * Math.exp(-0.01 * delta));
}

/** Scale at which a page of width × height (at scale 1) fits the surface. */
export function fitScale(pageWidth: number, pageHeight: number, surfaceWidth: number, surfaceHeight: number): number {
  return Math.min((surfaceWidth - 100) / pageWidth, (surfaceHeight - 110) / pageHeight, maxFitScale);
}

/** The scale of the drawn page: the fit scale times the zoom, never below 0.1. */
export function viewScale(fit: number, zoom: number): number {
  const scale = fit * zoom;
  return Number.isFinite(scale) ? Math.max(0.1, scale) : 1;
}

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface ZoomAnchor {
  /** Fractions of the sheet's width and height, each in [0, 1]. */
  x: number;
  y: number;
  /** Window position where that point of the sheet must stay. */
  clientX: number;
  clientY: number;
}

const unit = (value: number) => (Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0.5);

export function zoomAnchor(sheet: Rect, clientX: number, clientY: number): ZoomAnchor {
  return {
    x: unit((clientX - sheet.left) / sheet.width),
    y: unit((clientY - sheet.top) / sheet.height),
    clientX,
    clientY,
  };
}

/** How far to scroll so that the anchored point of the resized sheet is back at its window position. */
export function anchorScroll(sheet: Rect, anchor: ZoomAnchor): { dx: number; dy: number } {
  return {
    dx: sheet.left + anchor.x * sheet.width - anchor.clientX,
    dy: sheet.top + anchor.y * sheet.height - anchor.clientY,
  };
}
