// How many device pixels a page render gets per CSS pixel: the display's
// ratio, but never more than 2, never more than 8192 pixels on the longer side
// and never more than 20,000,000 pixels in all.

export const maxRenderRatio = 2;
export const maxRenderSide = 8192;
export const maxRenderPixels = 20_000_000;

export function renderRatio(devicePixelRatio: number | undefined, width: number, height: number): number {
  const display = devicePixelRatio && Number.isFinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
  return Math.min(
    display,
    maxRenderRatio,
    maxRenderSide / Math.max(width, height),
    Math.sqrt(maxRenderPixels / (width * height)),
  );
}

/** The bitmap size of a render of width × height CSS pixels at that ratio. */
export function renderSize(width: number, height: number, ratio: number): { width: number; height: number } {
  return { width: Math.ceil(width * ratio), height: Math.ceil(height * ratio) };
}
