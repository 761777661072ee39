// Memory made ready for a page's plates while the core renders them. A
// large array's or canvas's memory is only found the first time each part
// of it is written, and on some machines that costs more than the work
// done in it; written once while the page waits for the render, it is
// ready when the plates come. Each array goes to one plate or composite
// only, so a plate's array is still all zeros and the composite's still
// paper white.
//
// A canvas also makes its display memory the first time it is shown, and a
// second set when it is drawn on while its first picture is still on
// screen; for a page's plates that costs more than putting the composite on
// it. Shown unseen, beneath the page, and painted white again while the core
// renders, the canvas has both ready when the composite comes.
import { paperWord } from "./multiplyPlate";
import { afterNextFrame, nextTask } from "./nextTask";

/**
 * The pixels the plates most likely have across `points` at `dpi`: the core
 * has Ghostscript render at twice the resolution, a rounded number of
 * pixels, and average them down two by two.
 */
export function renderedPixels(points: number, dpi: number): number {
  return Math.floor(Math.round((Math.abs(points) / 72) * dpi * 2) / 2);
}

/** Paints a canvas white all over; false when it cannot be drawn on. */
function paintPaper(canvas: HTMLCanvasElement): boolean {
  const context = canvas.getContext("2d");
  if (!context) return false;
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, canvas.width, canvas.height);
  return true;
}

/** A canvas painted white all over, which has its memory from then on. */
function paperCanvas(width: number, height: number): HTMLCanvasElement | null {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return paintPaper(canvas) ? canvas : null;
}

/** Lets go of a canvas's memory at once rather than when the page next collects it. */
export function releaseCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

/** What the page can make ready while the core renders. */
export interface SeparationsReady {
  /** What the render will most likely need: a hint, never a reason to render again. */
  expected: SeparationsExpected | null;
  /**
   * Where the canvas made ready is shown while the core renders: an element
   * beneath the page, which hides it. Without one, the canvas's display
   * memory is made when the composite is first shown.
   */
  stage: HTMLElement | null;
}

/** What the render will most likely need, so that its memory is ready when the plates come. */
export interface SeparationsExpected {
  /** Each plate's size in pixels. */
  width: number;
  height: number;
  plates: number;
}

export const nothingReady: SeparationsReady = { expected: null, stage: null };

export class SeparationsMemory {
  private canvas: HTMLCanvasElement | null = null;
  private composite: Uint32Array | null = null;
  private readonly plates: Uint8Array[] = [];
  private stopped = false;
  private readonly width: number;
  private readonly height: number;
  private readonly plateCount: number;
  private readonly pixels: number;
  private readonly stage: HTMLElement | null;

  constructor({ expected, stage }: SeparationsReady) {
    this.width = expected?.width ?? 0;
    this.height = expected?.height ?? 0;
    this.plateCount = expected?.plates ?? 0;
    this.pixels = this.width * this.height;
    this.stage = stage;
  }

  /** Makes the canvas and arrays ready, one in each task so that the page stays responsive, until stop(). */
  async prepare(): Promise<void> {
    if (!(this.pixels > 0)) return;
    await nextTask();
    if (this.stopped) return;
    const canvas = paperCanvas(this.width, this.height);
    this.canvas = canvas;
    const staged = canvas !== null && this.stage !== null;
    if (canvas && this.stage) this.stage.append(canvas);
    await nextTask();
    if (this.stopped) return;
    this.composite = new Uint32Array(this.pixels).fill(paperWord);
    if (staged) {
      // Its first picture is on screen after this frame; the next one,
      // painted over it, has the canvas make its second set.
      await afterNextFrame();
      if (this.stopped) return;
      if (this.canvas) paintPaper(this.canvas);
    }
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
    if (this.canvas) {
      this.canvas.remove();
      releaseCanvas(this.canvas);
    }
    this.canvas = null;
    this.composite = null;
    this.plates.length = 0;
  }

  /**
   * The canvas made ready, when it is `width` × `height`; else it is let go.
   * A canvas taken stays on the stage until its taker puts it in its place.
   */
  takeCanvas(width: number, height: number): HTMLCanvasElement | null {
    const ready = this.canvas;
    this.canvas = null;
    if (ready && ready.width === width && ready.height === height) return ready;
    if (ready) {
      ready.remove();
      releaseCanvas(ready);
    }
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
