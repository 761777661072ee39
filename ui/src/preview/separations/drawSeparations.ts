// Drawing a page's separations: the composite of the plates that are on,
// each multiplying the paper by its ink's colour (so overprints show as the
// plates hold them), and the heat overlay over the total ink.
import { multiplyPlate, paperWord } from "./multiplyPlate";
import { totalInk, type SeparationsPicture } from "./separationsPicture";
import { heatPixels } from "./totalInk";

function sized(canvas: HTMLCanvasElement, width: number, height: number): CanvasRenderingContext2D | null {
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  return canvas.getContext("2d");
}

/**
 * The first composite as it was made when the plates came, when the same
 * plates are on; else from the plates' pictures once they are all made, the
 * canvas multiplying them; until then worked out in the page's memory.
 */
export function drawComposite(
  canvas: HTMLCanvasElement,
  picture: SeparationsPicture,
  plateOn: (name: string) => boolean,
): void {
  const { width, height } = picture.render;
  const context = sized(canvas, width, height);
  if (!context) return;
  const shown = picture.plates.filter((plate) => plateOn(plate.figures.name));
  const first = picture.firstComposite;
  picture.firstComposite = null;
  if (first && picture.plates.every((plate) => plateOn(plate.figures.name) !== first.off.has(plate.figures.name))) {
    context.putImageData(first.image, 0, 0);
    return;
  }
  if (shown.some((plate) => !plate.picture)) {
    const image = context.createImageData(width, height);
    const pixels = new Uint32Array(image.data.buffer).fill(paperWord);
    for (const plate of shown) multiplyPlate(pixels, plate.ink, plate.colourWords);
    context.putImageData(image, 0, 0);
    return;
  }
  context.globalCompositeOperation = "source-over";
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, width, height);
  context.globalCompositeOperation = "multiply";
  for (const plate of shown) if (plate.picture) context.drawImage(plate.picture, 0, 0);
  context.globalCompositeOperation = "source-over";
}

/** Draws the heat overlay for `limitPercent`; false, leaving the canvas empty, when nothing passes it. */
export function drawHeat(canvas: HTMLCanvasElement, picture: SeparationsPicture, limitPercent: number): boolean {
  const { width, height } = picture.render;
  const heat = heatPixels(totalInk(picture), width, height, limitPercent);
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
