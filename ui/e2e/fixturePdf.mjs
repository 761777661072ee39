// A small PDF written out from text for the preview flows: three US Letter
// pages. Page 1 has trim and bleed boxes, a Gold spot fill with a CMYK
// alternate and a cyan process fill; page 2 a magenta fill; page 3 a placed
// 2 × 2 RGB image.
import { deflateSync } from "node:zlib";

export function pdfFromObjects(objects) {
  let body = "%PDF-1.7\n";
  const offsets = [];
  objects.forEach((object, index) => {
    offsets.push(Buffer.byteLength(body, "latin1"));
    body += `${index + 1} 0 obj\n${object}\nendobj\n`;
  });
  const xref = Buffer.byteLength(body, "latin1");
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) body += `${String(offset).padStart(10, "0")} 00000 n \n`;
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(body, "latin1");
}

export const stream = (content, extra = "") =>
  `<< /Length ${Buffer.byteLength(content, "latin1")}${extra} >>\nstream\n${content}\nendstream`;

export const fixtureBoxes = {
  page: { width: 612, height: 792 },
  trim: [20, 20, 592, 772],
  bleed: [11, 11, 601, 781],
  gold: { x: 100, y: 500, width: 200, height: 150 },
  cyan: { x: 350, y: 100, width: 150, height: 100 },
  image: { x: 200, y: 300, width: 200, height: 200 },
};

export function previewFixturePdf() {
  const { gold, cyan, image } = fixtureBoxes;
  const page1 = [
    `/Gold cs 1 scn ${gold.x} ${gold.y} ${gold.width} ${gold.height} re f`,
    `1 0 0 0 k ${cyan.x} ${cyan.y} ${cyan.width} ${cyan.height} re f`,
  ].join("\n");
  const page2 = "0 1 0 0 k 100 100 400 600 re f";
  const page3 = `q ${image.width} 0 0 ${image.height} ${image.x} ${image.y} cm /Im1 Do Q`;
  const pixels = "\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\x00";
  const goldSpace =
    "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1 >>]";
  const boxes = `/TrimBox [${fixtureBoxes.trim.join(" ")}] /BleedBox [${fixtureBoxes.bleed.join(" ")}]`;
  return pdfFromObjects([
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>",
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] ${boxes} /Contents 4 0 R /Resources << /ColorSpace << /Gold ${goldSpace} >> >> >>`,
    stream(page1),
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>",
    stream(page2),
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 8 0 R /Resources << /XObject << /Im1 9 0 R >> >> >>",
    stream(page3),
    stream(pixels, " /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8"),
  ]);
}

/**
 * One US Letter page that fills the same small square in the Gold spot ink
 * `fills` times, its content Flate-compressed: past the core's cap on located
 * spot paths, the report is incomplete, in a file of under a kilobyte.
 */
export function repeatedSpotFillPdf(fills) {
  const content = "/Gold cs 1 scn\n" + "100 100 50 50 re f\n".repeat(fills);
  const packed = deflateSync(Buffer.from(content, "latin1")).toString("latin1");
  const goldSpace =
    "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1 >>]";
  return pdfFromObjects([
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /ColorSpace << /Gold ${goldSpace} >> >> >>`,
    stream(packed, " /Filter /FlateDecode"),
  ]);
}

/** Where the separations fixture puts its squares, in points on a 400 × 400 page. */
export const inkSquares = {
  /** C 60 M 50 Y 40 K 80: 230 % in all. */
  known: { x: 40, y: 240, size: 120, cmyk: [60, 50, 40, 80] },
  /** Every process ink full: 400 %. */
  full: { x: 220, y: 240, size: 120 },
  /** Cyan and magenta full: 200 %. */
  double: { x: 220, y: 60, size: 120 },
  /** The Gold spot ink alone. */
  gold: { x: 40, y: 60, size: 120 },
};

/**
 * Two 400 × 400 pt pages for the separations view. Page 1 has four squares
 * apart from each other (inkSquares); page 2 is solid black.
 */
export function separationsFixturePdf() {
  const { known, full, double, gold } = inkSquares;
  const square = ({ x, y, size }) => `${x} ${y} ${size} ${size} re f`;
  const page1 = [
    `${known.cmyk.map((value) => value / 100).join(" ")} k ${square(known)}`,
    `1 1 1 1 k ${square(full)}`,
    `1 1 0 0 k ${square(double)}`,
    `/Gold cs 1 scn ${square(gold)}`,
  ].join("\n");
  const goldSpace =
    "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1 >>]";
  return pdfFromObjects([
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 4 0 R /Resources << /ColorSpace << /Gold ${goldSpace} >> >> >>`,
    stream(page1),
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Contents 6 0 R >>",
    stream("0 0 0 1 k 0 0 400 400 re f"),
  ]);
}
