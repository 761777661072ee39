// The composite worked out in the page's memory: white paper, multiplied
// plate by plate by each one's ink in its colour, as canvas RGBA words.
// The first composite of a page is made so while its plates are unpacked;
// later ones from the plates' pictures on a canvas.

export const paperWord = 0xffffffff;

/** The colour `under` with `over` printed on it: each channel multiplied, x / 255 rounded exactly for x up to 255 × 255. */
export function multipliedWord(under: number, over: number): number {
  let red = (under & 255) * (over & 255) + 128;
  let green = ((under >>> 8) & 255) * ((over >>> 8) & 255) + 128;
  let blue = ((under >>> 16) & 255) * ((over >>> 16) & 255) + 128;
  red = (red + (red >>> 8)) >>> 8;
  green = (green + (green >>> 8)) >>> 8;
  blue = (blue + (blue >>> 8)) >>> 8;
  return (0xff000000 | (blue << 16) | (green << 8) | red) >>> 0;
}

/** Multiplies `out` by the plate: where it has ink, each channel by the ink's colour word there (plateColourWords). */
export function multiplyPlate(out: Uint32Array, ink: Uint8Array, colourWords: Uint32Array): void {
  // Plates are mostly areas of one ink over one colour: the last product is
  // kept for the next pixel that has the same two.
  let lastUnder = -1;
  let lastOver = -1;
  let lastProduct = 0;
  for (let pixel = 0; pixel < out.length; pixel += 1) {
    const value = ink[pixel];
    if (value === 0) continue;
    const under = out[pixel];
    const over = colourWords[value];
    if (under !== lastUnder || over !== lastOver) {
      lastUnder = under;
      lastOver = over;
      lastProduct = multipliedWord(under, over);
    }
    out[pixel] = lastProduct;
  }
}
