// Where the total ink (the sum of the plates that are ink on paper, pixel by
// pixel) passes a limit, for the heat overlay over the composite.

/**
 * The largest total within `limitPercent`: a pixel is over the limit when
 * total / 255 × 100 passes it, as the core counts (-1, none within, for a
 * limit below zero).
 */
export function allowedTotal(limitPercent: number): number {
  const threshold = (limitPercent * 255) / 100;
  return threshold < 0 ? -1 : Math.min(Math.floor(threshold + 1e-9), 65535);
}

// Little-endian RGBA as one 32-bit word: the canvas's byte order.
const heatFill = rgbaWord(255, 48, 0, 110);
const heatEdge = rgbaWord(176, 0, 24, 255);

function rgbaWord(red: number, green: number, blue: number, alpha: number): number {
  return ((alpha << 24) | (blue << 16) | (green << 8) | red) >>> 0;
}

/**
 * The heat overlay's pixels: every pixel over the limit filled, and the edge
 * of each over-limit area (an over pixel beside one within, or at the
 * border) drawn solid, so the regions read as outlined. Null when no pixel
 * is over.
 */
export function heatPixels(total: Uint16Array, width: number, height: number, limitPercent: number): Uint32Array | null {
  const allowed = allowedTotal(limitPercent);
  let any = false;
  for (let index = 0; index < total.length; index += 1) {
    if (total[index] > allowed) {
      any = true;
      break;
    }
  }
  if (!any) return null;
  const heat = new Uint32Array(width * height);
  for (let y = 0; y < height; y += 1) {
    const row = y * width;
    for (let x = 0; x < width; x += 1) {
      const index = row + x;
      if (total[index] <= allowed) continue;
      const edge =
        x === 0 ||
        y === 0 ||
        x === width - 1 ||
        y === height - 1 ||
        total[index - 1] <= allowed ||
        total[index + 1] <= allowed ||
        total[index - width] <= allowed ||
        total[index + width] <= allowed;
      heat[index] = edge ? heatEdge : heatFill;
    }
  }
  return heat;
}

export const heatColours = { fill: heatFill, edge: heatEdge };
