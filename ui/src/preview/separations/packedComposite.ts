// A page's first composite worked out from its packed plates once they have
// all come, their runs side by side: where every plate that is on holds one
// value, the colour they make together is worked out once and written over
// the whole stretch, and only where some plate copies bytes, at the edges of
// its areas, pixel by pixel.
import { multipliedWord, paperWord } from "./multiplyPlate";

export interface PackedPlate {
  /** Where the plate's sequence begins in the bytes. */
  start: number;
  /** The plate's colour word for each ink value (plateColourWords). */
  colourWords: Uint32Array;
}

/**
 * Writes every pixel of `composite`: paper white multiplied by each of
 * `plates` in turn, exactly as multiplyPlate would multiply them one after
 * another. Each plate's sequence must be whole and sound, as unpacking it
 * has found it, and as long as the composite.
 */
export function multiplyPackedPlates(composite: Uint32Array, packed: Uint8Array, plates: readonly PackedPlate[]): void {
  const count = plates.length;
  const words = plates.map((plate) => plate.colourWords);
  // Each plate's place in its sequence, the pixels left in its current run
  // or copy, whether that is a copy, and a run's value.
  const at = Int32Array.from(plates, (plate) => plate.start);
  const left = new Int32Array(count);
  const copying = new Uint8Array(count);
  const value = new Uint8Array(count);
  const length = composite.length;
  let pixel = 0;
  while (pixel < length) {
    let stretch = length - pixel;
    let anyCopying = false;
    for (let plate = 0; plate < count; plate += 1) {
      if (left[plate] === 0) {
        const header = packed[at[plate]];
        if (header < 128) {
          copying[plate] = 1;
          left[plate] = header + 1;
          at[plate] += 1;
        } else {
          copying[plate] = 0;
          left[plate] = 257 - header;
          value[plate] = packed[at[plate] + 1];
          at[plate] += 2;
        }
      }
      stretch = Math.min(stretch, left[plate]);
      anyCopying ||= copying[plate] === 1;
    }
    // Only a damaged sequence (a header 128) could hold a stretch of nothing.
    if (!(stretch > 0)) return;
    if (!anyCopying) {
      let word = paperWord;
      for (let plate = 0; plate < count; plate += 1) {
        if (value[plate] !== 0) word = multipliedWord(word, words[plate][value[plate]]);
      }
      // A call to fill costs more than a short loop.
      if (stretch > 32) composite.fill(word, pixel, pixel + stretch);
      else for (let offset = 0; offset < stretch; offset += 1) composite[pixel + offset] = word;
    } else {
      for (let offset = 0; offset < stretch; offset += 1) {
        let word = paperWord;
        for (let plate = 0; plate < count; plate += 1) {
          const ink = copying[plate] === 1 ? packed[at[plate] + offset] : value[plate];
          if (ink !== 0) word = multipliedWord(word, words[plate][ink]);
        }
        composite[pixel + offset] = word;
      }
    }
    for (let plate = 0; plate < count; plate += 1) {
      left[plate] -= stretch;
      if (copying[plate] === 1) at[plate] += stretch;
    }
    pixel += stretch;
  }
}
