// Plates as read_packed_separation_plates answers them, PackBits unpacked:
// a header n from 0 to 127 copies the next n + 1 bytes, from 129 to 255
// repeats the next byte 257 - n times. The plates come one after another,
// each ending where its pixels do, and are unpacked as their bytes come.

/** One plate unpacked piece by piece, as much as the bytes come to at a time. */
export class PlateUnpacker {
  /** 0 for no ink to 255 for full ink, row by row from the top; whole once `done`. */
  readonly ink: Uint8Array;
  private filled = 0;

  /**
   * For a plate of `length` pixels, written into `zeros` (all zero, at
   * least `length` long) when given, else into a new array.
   */
  constructor(length: number, zeros?: Uint8Array) {
    this.ink = zeros && zeros.length >= length ? zeros.subarray(0, length) : new Uint8Array(length);
  }

  get done(): boolean {
    return this.filled === this.ink.length;
  }

  /**
   * Unpacks the plate's sequence from `from` on, as far as the bytes before
   * `available` hold whole runs and copies, and no further than the plate's
   * end. Returns where it stopped, for the next call or the next plate; null
   * when the bytes cannot be this plate's. A run of paper costs nothing.
   */
  unpack(packed: Uint8Array, from: number, available: number = packed.length): number | null {
    const { ink } = this;
    const length = ink.length;
    let at = from;
    let to = this.filled;
    let damaged = false;
    while (to < length && at < available) {
      const header = packed[at];
      if (header < 128) {
        const count = header + 1;
        if (to + count > length) {
          damaged = true;
          break;
        }
        if (at + 1 + count > available) break;
        at += 1;
        const end = to + count;
        for (; to < end; to += 1) ink[to] = packed[at++];
      } else if (header > 128) {
        const count = 257 - header;
        if (to + count > length) {
          damaged = true;
          break;
        }
        if (at + 2 > available) break;
        const value = packed[at + 1];
        at += 2;
        const end = to + count;
        // The array is all zeros: paper needs no writing.
        if (value !== 0) ink.fill(value, to, end);
        to = end;
      } else {
        damaged = true;
        break;
      }
    }
    this.filled = to;
    return damaged ? null : at;
  }
}
