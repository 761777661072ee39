// A ~100 MB PDF for the preview benchmark: 56 US Letter pages, each placing
// an uncompressed 1100 × 540 RGB image (1.8 MB) above a line of text and a
// stroked frame. Written object by object, so it never sits in memory whole.
//
// Two layouts of the same objects:
//   "grouped"     all page dictionaries and content streams first, the images
//                 after them (as writers that pack small objects together lay
//                 files out);
//   "interleaved" each page's dictionary, content and image in turn, so the
//                 page dictionaries lie 1.8 MB apart.
import { closeSync, openSync, writeSync } from "node:fs";

export const pageCount = 56;
const imageWidth = 1100;
const imageHeight = 540;

// Object numbers: 1 catalog, 2 page tree, 3 font; then per page its page
// dictionary, content stream and image.
const pageObject = (index) => 4 + index * 3;

function pageContent(index) {
  return [
    "q 540 0 0 265 36 480 cm /Im0 Do Q",
    `BT /F1 28 Tf 36 420 Td (Page ${index + 1} of ${pageCount}) Tj ET`,
    "0 0 0 1 K 2 w 36 36 540 360 re S",
  ].join("\n");
}

/** A gradient that differs per page, with noise so no filter could shrink it. */
function fillPixels(pixels, index) {
  let seed = index * 7919 + 1;
  for (let y = 0; y < imageHeight; y += 1) {
    for (let x = 0; x < imageWidth; x += 1) {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      const offset = (y * imageWidth + x) * 3;
      pixels[offset] = (x * 255) / imageWidth;
      pixels[offset + 1] = (y * 255) / imageHeight;
      pixels[offset + 2] = (index * 40 + (seed >> 24)) & 0xff;
    }
  }
}

export function writeLargePdf(path, layout = "grouped") {
  const fd = openSync(path, "w");
  let position = 0;
  const offsets = [];
  const write = (data) => {
    const buffer = typeof data === "string" ? Buffer.from(data, "latin1") : data;
    writeSync(fd, buffer);
    position += buffer.length;
  };
  const object = (number, ...parts) => {
    offsets[number] = position;
    write(`${number} 0 obj\n`);
    for (const part of parts) write(part);
    write("\nendobj\n");
  };
  const pixels = Buffer.alloc(imageWidth * imageHeight * 3);
  const writePage = (index) => {
    const number = pageObject(index);
    const content = pageContent(index);
    object(
      number,
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents ${number + 1} 0 R ` +
        `/Resources << /Font << /F1 3 0 R >> /XObject << /Im0 ${number + 2} 0 R >> >> >>`,
    );
    object(number + 1, `<< /Length ${Buffer.byteLength(content)} >>\nstream\n${content}\nendstream`);
  };
  const writeImage = (index) => {
    fillPixels(pixels, index);
    object(
      pageObject(index) + 2,
      `<< /Type /XObject /Subtype /Image /Width ${imageWidth} /Height ${imageHeight} ` +
        `/ColorSpace /DeviceRGB /BitsPerComponent 8 /Length ${pixels.length} >>\nstream\n`,
      pixels,
      "\nendstream",
    );
  };

  write("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n");
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  const kids = Array.from({ length: pageCount }, (_, index) => `${pageObject(index)} 0 R`).join(" ");
  object(2, `<< /Type /Pages /Kids [${kids}] /Count ${pageCount} >>`);
  object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (let index = 0; index < pageCount; index += 1) {
    if (layout === "grouped") {
      writePage(index);
    } else {
      writePage(index);
      writeImage(index);
    }
  }
  if (layout === "grouped") {
    for (let index = 0; index < pageCount; index += 1) writeImage(index);
  }
  const objectCount = pageObject(pageCount);
  const xref = position;
  write(`xref\n0 ${objectCount}\n0000000000 65535 f \n`);
  for (let number = 1; number < objectCount; number += 1) {
    write(`${String(offsets[number]).padStart(10, "0")} 00000 n \n`);
  }
  write(`trailer\n<< /Size ${objectCount} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  closeSync(fd);
}
