// Drawing a page's separations: the composite of the plates that are on,
// each multiplying the paper by its ink's colour (so overprints show as the
// plates hold them), and the heat overlay over the total ink.
import type { SeparationsPicture } from "./separationsPicture";
import { heatPixels } from "./totalInk";

function sized(canvas: HTMLCanvasElement, width: number, height: number): CanvasRenderingContext2D | null {
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  return canvas.getContext("2d");
}

export function drawComposite(
  canvas: HTMLCanvasElement,
  picture: SeparationsPicture,
  plateOn: (name: string) => boolean,
): void {
  const { width, height } = picture.render;
  const context = sized(canvas, width, height);
  if (!context) return;
  context.globalCompositeOperation = "source-over";
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, width, height);
  context.globalCompositeOperation = "multiply";
  for (const plate of picture.plates) {
    if (plateOn(plate.figures.name)) context.drawImage(plate.picture, 0, 0);
  }
  context.globalCompositeOperation = "source-over";
}

/** Draws the heat overlay for `limitPercent`; false, leaving the canvas empty, when nothing passes it. */
export function drawHeat(canvas: HTMLCanvasElement, picture: SeparationsPicture, limitPercent: number): boolean {
  const { width, height } = picture.render;
  const heat = heatPixels(picture.total, width, height, limitPercent);
  if (!heat) {
    canvas.width = 0;
    canvas.height = 0;
    return false;
  }
  const context = sized(canvas, width, height);
  if (!context) return false;
  const image = context.createImageData(width, height);
  new Uint32Array(image.data.buffer).set(heat);
  context.putImageData(image, 0, 0);
  return true;
}
