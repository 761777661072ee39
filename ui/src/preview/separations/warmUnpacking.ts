// The first plates of a session are unpacked, and their composite worked
// out, by code the page has not run yet, which runs several times slower
// than once it has run a while. Small made-up plates unpacked while the
// core renders have that code ready for the real ones.
import { paperWord } from "./multiplyPlate";
import { nextTask } from "./nextTask";
import { multiplyPackedPlates } from "./packedComposite";
import { PlateUnpacker } from "./unpackBits";

const madeUpPages = 6;
const platesOfAPage = 4;

/** About 64 000 pixels packed as a page's plates mostly are: runs of ink and of paper, short copies at their edges. */
function madeUpPlate(shift: number): { packed: number[]; pixels: number } {
  const packed: number[] = [];
  let pixels = 0;
  for (let row = 0; pixels < 64000; row += 1) {
    const ink = 40 + ((row * 37 + shift * 53) % 200);
    for (const [header, ...bytes] of [[257 - 100, ink], [3, ink, ink >> 1, ink >> 2, 0], [257 - 28, 0], [1, 9, 0]]) {
      packed.push(header, ...bytes);
      pixels += header < 128 ? header + 1 : 257 - header;
    }
  }
  return { packed, pixels };
}

/** Unpacks a made-up page's plates and works out their composite, one page in each task, until `stopped()`. */
export async function warmUnpacking(stopped: () => boolean): Promise<void> {
  const made = Array.from({ length: platesOfAPage }, (_, plate) => madeUpPlate(plate));
  const pixels = Math.min(...made.map((plate) => plate.pixels));
  const starts: number[] = [];
  const bytes: number[] = [];
  for (const plate of made) {
    starts.push(bytes.length);
    bytes.push(...plate.packed);
  }
  const packed = Uint8Array.from(bytes);
  const composite = new Uint32Array(pixels).fill(paperWord);
  const colourWords = Uint32Array.from({ length: 256 }, (_, ink) => (0xff000000 | (255 - ink)) >>> 0);
  const plates = starts.map((start) => ({ start, colourWords }));
  for (let page = 0; page < madeUpPages; page += 1) {
    await nextTask();
    if (stopped()) return;
    for (const start of starts) new PlateUnpacker(pixels).unpack(packed, start);
    multiplyPackedPlates(composite, packed, plates);
  }
}
