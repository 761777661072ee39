// The first plates of a session are unpacked by code the page has not run
// yet, which runs several times slower than once it has run a while. Small
// made-up plates unpacked while the core renders have that code ready for
// the real ones.
import { paperWord } from "./multiplyPlate";
import { nextTask } from "./nextTask";
import { PlateUnpacker } from "./unpackBits";

const madeUpPlates = 12;

/** About 64 000 pixels packed as a page's plates mostly are: runs of ink and of paper, short copies at their edges. */
function madeUpPlate(): { packed: Uint8Array; pixels: number } {
  const packed: number[] = [];
  let pixels = 0;
  for (let row = 0; pixels < 64000; row += 1) {
    const ink = 40 + ((row * 37) % 200);
    for (const [header, ...bytes] of [[257 - 100, ink], [3, ink, ink >> 1, ink >> 2, 0], [257 - 28, 0], [1, 9, 0]]) {
      packed.push(header, ...bytes);
      pixels += header < 128 ? header + 1 : 257 - header;
    }
  }
  return { packed: Uint8Array.from(packed), pixels };
}

/** Unpacks made-up plates into a made-up composite, one in each task, until `stopped()`. */
export async function warmUnpacking(stopped: () => boolean): Promise<void> {
  const { packed, pixels } = madeUpPlate();
  const composite = new Uint32Array(pixels).fill(paperWord);
  const colourWords = Uint32Array.from({ length: 256 }, (_, ink) => (0xff000000 | (255 - ink)) >>> 0);
  for (let plate = 0; plate < madeUpPlates; plate += 1) {
    await nextTask();
    if (stopped()) return;
    new PlateUnpacker(pixels, undefined, { composite, colourWords }).unpack(packed, 0);
  }
}
