// One page's separations fetched from the core and made ready to draw: each
// plate's ink, its picture in the ink's colour on screen, and the total ink.
import { errorText, type CommandResult, type Invoke } from "../../bridge";
import type { PlateFigures } from "../../contract/generated";
import { inkFactor, plateColour, type Rgb } from "./inkColours";
import { totalInk } from "./totalInk";

export type SeparationsRender = CommandResult<"render_separations">;

export interface PlatePicture {
  figures: PlateFigures;
  colour: Rgb;
  /** 0 for no ink to 255 for full ink, row by row from the top. */
  ink: Uint8Array;
  /** The plate's ink in its colour over white: what the composite multiplies. */
  picture: HTMLCanvasElement;
}

export interface SeparationsPicture {
  path: string;
  page: number;
  dpi: number;
  render: SeparationsRender;
  plates: PlatePicture[];
  /** Each pixel's total of the plates that are ink on paper, 255 for 100 %. */
  total: Uint16Array;
}

export interface SeparationsRequest {
  path: string;
  page: number;
  dpi: number;
}

/** A word per ink value, 0 to 255: the colour `ink` of the plate leaves on white, as canvas RGBA. */
export function plateColourWords(colour: Rgb): Uint32Array {
  const words = new Uint32Array(256);
  for (let ink = 0; ink < 256; ink += 1) {
    const [red, green, blue] = colour.map((channel) => Math.round(255 * inkFactor(ink / 255, channel)));
    words[ink] = ((255 << 24) | (blue << 16) | (green << 8) | red) >>> 0;
  }
  return words;
}

function platePicture(ink: Uint8Array, colour: Rgb, width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) throw "The plates cannot be drawn: the page has no canvas to draw them on.";
  const image = context.createImageData(width, height);
  const pixels = new Uint32Array(image.data.buffer);
  const words = plateColourWords(colour);
  for (let index = 0; index < pixels.length; index += 1) pixels[index] = words[ink[index]];
  context.putImageData(image, 0, 0);
  return canvas;
}

/** Lets go of the pictures' memory at once rather than when the page next collects it. */
export function releasePicture(picture: SeparationsPicture): void {
  for (const plate of picture.plates) {
    plate.picture.width = 0;
    plate.picture.height = 0;
  }
}

/**
 * Renders the page's plates in the core and fetches them; rejects with an
 * error text. A signal aborted on the way rejects with null, and what was
 * made is let go.
 */
export async function loadSeparations(
  request: SeparationsRequest,
  invoke: Invoke,
  signal: AbortSignal,
): Promise<SeparationsPicture> {
  let render: SeparationsRender;
  let inks: ArrayBuffer[];
  try {
    render = await invoke("render_separations", { ...request, profile: null });
    if (signal.aborted) throw null;
    inks = await Promise.all(
      render.separations.plates.map((_, plate) => invoke("read_separation_plate", { handle: render.handle, plate })),
    );
  } catch (error) {
    throw error === null ? null : errorText(error);
  }
  if (signal.aborted) throw null;
  const { width, height } = render;
  const pixels = width * height;
  if (inks.some((ink) => !(ink instanceof ArrayBuffer) || ink.byteLength !== pixels)) {
    throw `The plates of page ${request.page} came back with the wrong size.`;
  }
  const plates = render.separations.plates.map((figures, index) => {
    const ink = new Uint8Array(inks[index]);
    const colour = plateColour(figures);
    return { figures, colour, ink, picture: platePicture(ink, colour, width, height) };
  });
  const total = totalInk(
    plates.filter((plate) => plate.figures.in_total_ink).map((plate) => plate.ink),
    pixels,
  );
  return { ...request, render, plates, total };
}
