// The colour of the drawn page under a click, read from the canvas.

/** The pixel index along one side for a position in CSS pixels of the canvas box. */
export function samplePixelIndex(position: number, boxSize: number, pixelSize: number): number {
  const index = Math.floor((position / boxSize) * pixelSize);
  return Math.min(pixelSize - 1, Math.max(0, Number.isFinite(index) ? index : 0));
}

export function hexColor(red: number, green: number, blue: number): string {
  return "#" + [red, green, blue].map((value) => value.toString(16).padStart(2, "0")).join("");
}

/** "#rrggbb" of the canvas pixel under (a, b), or null when it cannot be read or is transparent. */
export function sampleCanvas(canvas: HTMLCanvasElement, a: number, b: number, boxWidth: number, boxHeight: number): string | null {
  if (canvas.width === 0 || canvas.height === 0 || boxWidth <= 0 || boxHeight <= 0) return null;
  try {
    const context = canvas.getContext("2d", { willReadFrequently: false });
    if (!context) return null;
    const column = samplePixelIndex(a, boxWidth, canvas.width);
    const row = samplePixelIndex(b, boxHeight, canvas.height);
    const [red, green, blue, alpha] = context.getImageData(column, row, 1, 1).data;
    return alpha === 0 ? null : hexColor(red, green, blue);
  } catch {
    return null;
  }
}
