// One page's separations fetched from the core and made ready to draw: each
// plate's ink and the total ink at once, and, once the first composite is
// on screen, each plate's picture in its ink's colour, which later
// composites are drawn from.
import { errorText, type CommandResult, type Invoke, type InvokeBytes } from "../../bridge";
import type { PlateFigures } from "../../contract/generated";
import { inkFactor, plateColour, type Rgb } from "./inkColours";
import { nextTask } from "./nextTask";
import { nothingReady, releaseCanvas, SeparationsMemory, type SeparationsReady } from "./separationsMemory";
import { multiplyPackedPlates } from "./packedComposite";
import { PlateUnpacker } from "./unpackBits";
import { warmUnpacking } from "./warmUnpacking";

export type SeparationsRender = CommandResult<"render_separations">;

export interface PlatePicture {
  figures: PlateFigures;
  colour: Rgb;
  /** The plate's ink in its colour over white, by ink value (plateColourWords). */
  colourWords: Uint32Array;
  /** 0 for no ink to 255 for full ink, row by row from the top. */
  ink: Uint8Array;
  /** The plate's ink in its colour over white, which later composites multiply; null until made. */
  picture: HTMLCanvasElement | null;
}

export interface SeparationsPicture {
  path: string;
  page: number;
  dpi: number;
  render: SeparationsRender;
  plates: PlatePicture[];
  /** Each pixel's total of the plates that are ink on paper, 255 for 100 %; made when first asked for (totalInk). */
  total: Uint16Array | null;
  /** The composite made when the plates came, of all but the plates named off; dropped once drawn. */
  firstComposite: { image: ImageData; off: ReadonlySet<string> } | null;
  /**
   * A canvas of the plates' size made ready for the composite while they
   * were rendered, until it is shown; it waits on the stage, if it had one.
   */
  compositeCanvas: HTMLCanvasElement | null;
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

function platePicture(ink: Uint8Array, words: Uint32Array, width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) throw "The plates cannot be drawn: the page has no canvas to draw them on.";
  const image = context.createImageData(width, height);
  const pixels = new Uint32Array(image.data.buffer);
  for (let index = 0; index < pixels.length; index += 1) pixels[index] = words[ink[index]];
  context.putImageData(image, 0, 0);
  return canvas;
}

/** Each pixel's total of the plates that are ink on paper, worked out once. */
export function totalInk(picture: SeparationsPicture): Uint16Array {
  if (picture.total) return picture.total;
  const total = new Uint16Array(picture.render.width * picture.render.height);
  for (const plate of picture.plates) {
    if (!plate.figures.in_total_ink) continue;
    const { ink } = plate;
    for (let pixel = 0; pixel < total.length; pixel += 1) total[pixel] += ink[pixel];
  }
  picture.total = total;
  return total;
}

/** Lets go of the pictures' memory at once rather than when the page next collects it. */
export function releasePicture(picture: SeparationsPicture): void {
  for (const plate of picture.plates) releasePlate(plate);
  if (picture.compositeCanvas) {
    picture.compositeCanvas.remove();
    releaseCanvas(picture.compositeCanvas);
  }
  picture.compositeCanvas = null;
}

function releasePlate(plate: PlatePicture): void {
  if (!plate.picture) return;
  plate.picture.width = 0;
  plate.picture.height = 0;
  plate.picture = null;
}

/**
 * Makes the plates' pictures one at a time, each in a task of its own so
 * that the page stays responsive, while `wanted` holds.
 */
export async function makePlatePictures(picture: SeparationsPicture, wanted: () => boolean): Promise<void> {
  const { width, height } = picture.render;
  for (const plate of picture.plates) {
    await nextTask();
    if (!wanted()) return;
    plate.picture ??= platePicture(plate.ink, plate.colourWords, width, height);
  }
}

/** The composite as canvas pixels, over the composite's own memory where the canvas takes it. */
function compositeImage(composite: Uint32Array, width: number, height: number): ImageData {
  const bytes = new Uint8ClampedArray(composite.buffer as ArrayBuffer, composite.byteOffset, width * height * 4);
  try {
    return new ImageData(bytes, width, height);
  } catch {
    return new ImageData(new Uint8ClampedArray(bytes), width, height);
  }
}

/** The bytes that have come so far, in one array; as long as the answer when its length is known. */
class ComingBytes {
  bytes = new Uint8Array(0);
  received = 0;

  add(piece: Uint8Array, length: number | null): void {
    const needed = this.received + piece.length;
    if (needed > this.bytes.length) {
      const grown = new Uint8Array(Math.max(needed, length ?? 0, this.bytes.length * 2));
      grown.set(this.bytes.subarray(0, this.received));
      this.bytes = grown;
    }
    this.bytes.set(piece, this.received);
    this.received = needed;
  }
}

/**
 * Renders the page's plates in the core and fetches them all in one
 * answer; then the core lets its copy go. Each plate is unpacked as its
 * bytes come; once all have come, those not in `platesOff` make the first
 * composite. While the core renders, the memory `ready` says the plates
 * will need is made ready, then the code that unpacks them. Rejects with an
 * error text; a signal aborted on the way rejects with null.
 */
export async function loadSeparations(
  request: SeparationsRequest,
  invoke: Invoke,
  invokeBytes: InvokeBytes,
  signal: AbortSignal,
  platesOff: ReadonlySet<string>,
  ready: SeparationsReady = nothingReady,
): Promise<SeparationsPicture> {
  const memory = new SeparationsMemory(ready);
  try {
    return await renderAndFetch(request, invoke, invokeBytes, signal, platesOff, memory);
  } finally {
    // What was made ready and not taken, after a failure or an abort.
    memory.release();
  }
}

async function renderAndFetch(
  request: SeparationsRequest,
  invoke: Invoke,
  invokeBytes: InvokeBytes,
  signal: AbortSignal,
  platesOff: ReadonlySet<string>,
  memory: SeparationsMemory,
): Promise<SeparationsPicture> {
  let render: SeparationsRender;
  let rendered = false;
  try {
    const rendering = invoke("render_separations", { ...request, profile: null });
    void memory.prepare().then(() => warmUnpacking(() => rendered));
    render = await rendering;
  } catch (error) {
    throw errorText(error);
  } finally {
    rendered = true;
    memory.stop();
  }
  if (signal.aborted) throw null;
  const damaged = `The plates of page ${request.page} came back damaged; show the separations again.`;
  const { width, height } = render;
  const pixels = width * height;
  const composite = memory.takeComposite(pixels);
  const wanted = render.separations.plates;
  const plates: PlatePicture[] = [];
  // Where each plate's sequence begins in the bytes, for the composite.
  const starts: number[] = [];
  const coming = new ComingBytes();
  // Where the plate being unpacked, plates.length, goes on in the bytes.
  let from = 0;
  let unpacker: PlateUnpacker | null = null;
  const unpackComing = (piece: Uint8Array, length: number | null) => {
    if (signal.aborted) throw null;
    coming.add(piece, length);
    while (plates.length < wanted.length && from < coming.received) {
      if (!unpacker) {
        starts.push(from);
        unpacker = new PlateUnpacker(pixels, memory.takePlate(pixels));
      }
      const stopped = unpacker.unpack(coming.bytes, from, coming.received);
      if (stopped === null) throw damaged;
      from = stopped;
      if (!unpacker.done) return;
      const figures = wanted[plates.length];
      const colour = plateColour(figures);
      plates.push({ figures, colour, colourWords: plateColourWords(colour), ink: unpacker.ink, picture: null });
      unpacker = null;
    }
    if (from < coming.received) throw damaged;
  };
  try {
    await invokeBytes("read_packed_separation_plates", { handle: render.handle }, unpackComing);
  } catch (error) {
    if (signal.aborted) throw null;
    throw error === damaged ? damaged : errorText(error);
  } finally {
    invoke("release_separation_plates", { handle: render.handle }).catch(() => {});
  }
  if (signal.aborted) throw null;
  if (plates.length < wanted.length) throw damaged;
  const shownPlates = plates.flatMap((plate, index) =>
    platesOff.has(plate.figures.name) ? [] : [{ start: starts[index], colourWords: plate.colourWords }],
  );
  multiplyPackedPlates(composite, coming.bytes, shownPlates);
  return {
    ...request,
    render,
    plates,
    total: null,
    firstComposite: { image: compositeImage(composite, width, height), off: new Set(platesOff) },
    compositeCanvas: memory.takeCanvas(width, height),
  };
}
