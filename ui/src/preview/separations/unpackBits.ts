// A plate as read_packed_separation_plate answers it, PackBits unpacked: a
// header n from 0 to 127 copies the next n + 1 bytes, from 129 to 255
// repeats the next byte 257 - n times.

/**
 * The `length` bytes packed in `packed`, written into `zeros` (all zero, at
 * least `length` long) when given, else into a new array; null when they
 * do not unpack to exactly that many.
 */
export function unpackBits(packed: Uint8Array, length: number, zeros?: Uint8Array): Uint8Array | null {
  const bytes = zeros && zeros.length >= length ? zeros.subarray(0, length) : new Uint8Array(length);
  let from = 0;
  let to = 0;
  while (from < packed.length) {
    const header = packed[from++];
    if (header < 128) {
      const count = header + 1;
      if (from + count > packed.length || to + count > length) return null;
      bytes.set(packed.subarray(from, from + count), to);
      from += count;
      to += count;
    } else if (header > 128) {
      const count = 257 - header;
      if (from >= packed.length || to + count > length) return null;
      const value = packed[from++];
      // The array is all zeros: paper needs no writing.
      if (value !== 0) bytes.fill(value, to, to + count);
      to += count;
    } else {
      return null;
    }
  }
  return to === length ? bytes : null;
}
