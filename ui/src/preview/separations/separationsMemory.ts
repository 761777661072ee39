// Memory made ready for a page's plates while the core renders them. A
// large array's or canvas's memory is only found the first time each part
// of it is written, and on some machines that costs more than the work
// done in it; written once while the page waits for the render, it is
// ready when the plates come. Each array goes to one plate or composite
// only, so a plate's array is still all zeros and the composite's still
// paper white.
import { paperWord } from "./multiplyPlate";
import { nextTask } from "./nextTask";

/**
 * The pixels the plates most likely have across `points` at `dpi`: the core
 * has Ghostscript render at twice the resolution, a rounded number of
 * pixels, and average them down two by two.
 */
export function renderedPixels(points: number, dpi: number): number {
  return Math.floor(Math.round((Math.abs(points) / 72) * dpi * 2) / 2);
}

/** A canvas painted white all over, which has its memory from then on. */
function paperCanvas(width: number, height: number): HTMLCanvasElement | null {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) return null;
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, width, height);
  return canvas;
}

/** Lets go of a canvas's memory at once rather than when the page next collects it. */
export function releaseCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

export class SeparationsMemory {
  private canvas: HTMLCanvasElement | null = null;
  private composite: Uint32Array | null = null;
  private readonly plates: Uint8Array[] = [];
  private stopped = false;
  private readonly pixels: number;

  /** For plates of about `width` × `height` pixels, `plateCount` of them. */
  constructor(
    private readonly width: number,
    private readonly height: number,
    private readonly plateCount: number,
  ) {
    this.pixels = width * height;
  }

  /** Makes the canvas and arrays ready, one in each task so that the page stays responsive, until stop(). */
  async prepare(): Promise<void> {
    if (!(this.pixels > 0)) return;
    await nextTask();
    if (this.stopped) return;
    this.canvas = paperCanvas(this.width, this.height);
    await nextTask();
    if (this.stopped) return;
    this.composite = new Uint32Array(this.pixels).fill(paperWord);
    while (this.plates.length < this.plateCount) {
      await nextTask();
      if (this.stopped) return;
      this.plates.push(new Uint8Array(this.pixels).fill(0));
    }
  }

  /** Nothing more is made ready: what is not ready yet is made when taken. */
  stop(): void {
    this.stopped = true;
  }

  /** Nothing more is made ready, and what was and is not taken is let go at once. */
  release(): void {
    this.stop();
    if (this.canvas) releaseCanvas(this.canvas);
    this.canvas = null;
    this.composite = null;
    this.plates.length = 0;
  }

  /** The canvas made ready, when it is `width` × `height`; else it is let go. */
  takeCanvas(width: number, height: number): HTMLCanvasElement | null {
    const ready = this.canvas;
    this.canvas = null;
    if (ready && ready.width === width && ready.height === height) return ready;
    if (ready) releaseCanvas(ready);
    return null;
  }

  /** A composite of `pixels` pixels, paper white. */
  takeComposite(pixels: number): Uint32Array {
    const ready = this.composite;
    this.composite = null;
    if (ready && ready.length >= pixels) return ready.subarray(0, pixels);
    return new Uint32Array(pixels).fill(paperWord);
  }

  /** An array of at least `pixels` zeros for a plate, or undefined when none is ready. */
  takePlate(pixels: number): Uint8Array | undefined {
    const index = this.plates.findIndex((plate) => plate.length >= pixels);
    return index < 0 ? undefined : this.plates.splice(index, 1)[0];
  }
}
