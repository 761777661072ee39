// Memory made ready for a page's plates while the core renders them. A
// large array's memory is only found the first time each part of it is
// written, and on some machines that costs more than the work done in it;
// written once while the page waits for the render, it is ready when the
// plates come. Each array goes to one plate or composite only, so a plate's
// array is still all zeros and the composite's still paper white.
import { paperWord } from "./multiplyPlate";

/** The pixels across `points` at `dpi`, the last one partly covered included, as the core counts them. */
export function pixelsAcross(points: number, dpi: number): number {
  return Math.ceil((Math.abs(points) / 72) * dpi - 1e-6);
}

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

export class SeparationsMemory {
  private composite: Uint32Array | null = null;
  private readonly plates: Uint8Array[] = [];
  private stopped = false;

  /** For plates of about `pixels` pixels, `plateCount` of them. */
  constructor(
    private readonly pixels: number,
    private readonly plateCount: number,
  ) {}

  /** Makes the arrays ready, one in each task so that the page stays responsive, until stop(). */
  async prepare(): Promise<void> {
    if (!(this.pixels > 0)) return;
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
