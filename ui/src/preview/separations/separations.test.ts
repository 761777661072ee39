import { describe, expect, it } from "vitest";
import { createPage } from "../../page";
import { a4Page, emptyReport } from "../../testing/reportFixture";
import { multiplyPlate, paperWord } from "./multiplyPlate";
import { unpackBits } from "./unpackBits";
import { cmykOnScreen, plateColour, processInkColours } from "./inkColours";
import { inkAt, inkReadingText, platePixel } from "./inkAt";
import { plateColourWords } from "./separationsPicture";
import { bytesPerPixel, separationsDpi, separationsMemoryBudget } from "./separationsDpi";
import { allowedTotal, heatColours, heatPixels } from "./totalInk";

describe("total ink and the heat overlay", () => {
  it("counts over the limit as the core does: above the largest whole total within it", () => {
    expect(allowedTotal(300)).toBe(765);
    expect(allowedTotal(280.5)).toBe(715);
    expect(allowedTotal(0)).toBe(0);
    expect(allowedTotal(-1)).toBe(-1);
  });

  it("fills the pixels over the limit and outlines each area's edge, leaving the rest clear", () => {
    // 5 × 4 pixels; a 3 × 3 block at 400 % in the top-left, 200 % elsewhere.
    const width = 5;
    const height = 4;
    const total = new Uint16Array(width * height).fill(510);
    for (let y = 0; y < 3; y += 1) for (let x = 0; x < 3; x += 1) total[y * width + x] = 1020;
    const heat = heatPixels(total, width, height, 300);
    const { fill, edge } = heatColours;
    // prettier-ignore
    expect(Array.from(heat ?? [])).toEqual([
      edge, edge, edge, 0, 0,
      edge, fill, edge, 0, 0,
      edge, edge, edge, 0, 0,
      0, 0, 0, 0, 0,
    ]);
    expect(heatPixels(total, width, height, 400)).toBeNull();
  });
});

describe("the ink under a point", () => {
  const source = {
    width: 2,
    height: 2,
    plates: [
      { name: "Cyan", inTotal: true, ink: Uint8Array.from([0, 191, 0, 0]) },
      { name: "Black", inTotal: true, ink: Uint8Array.from([0, 230, 0, 0]) },
      { name: "Varnish", inTotal: false, ink: Uint8Array.from([0, 255, 0, 0]) },
    ],
  };

  it("reads each plate's percentage and totals the plates that are ink on paper", () => {
    const reading = inkAt(source, 1, 0);
    expect(reading.plates.map((plate) => Math.round(plate.percent))).toEqual([75, 90, 100]);
    expect(Math.round(reading.totalPercent)).toBe(165);
    expect(inkReadingText(reading)).toBe("C 75 % K 90 % Varnish 100 %, total 165 %");
  });

  it.each([
    [0, 0, { x: 0, y: 0 }],
    [0.99, 0.5, { x: 1, y: 1 }],
    [1, 0.5, null],
    [-0.01, 0.5, null],
    [Number.NaN, 0, null],
  ])("at (%f, %f) of the box is pixel %j", (fractionX, fractionY, pixel) => {
    expect(platePixel(source, fractionX, fractionY)).toEqual(pixel);
  });
});

describe("the plates' resolution", () => {
  it.each([
    ["a fitted page", 0.6, 1, 54],
    ["100 % on a plain display", 1, 1, 72],
    ["just above a step", 1.01, 1, 100],
    ["a double-density display", 1, 2, 150],
    ["a deep zoom", 5, 2, 300],
  ])("%s: %f CSS px/pt at ratio %f renders at %i dpi", (_label, scale, ratio, dpi) => {
    expect(separationsDpi(scale, ratio, 595, 842)).toBe(dpi);
  });

  it("stays within the memory budget on large pages and with many plates", () => {
    expect(separationsDpi(5, 2, 595, 842, 5)).toBe(300);
    expect(separationsDpi(5, 2, 595, 842, 7)).toBe(250);
    const posterPt = [2384, 3370]; // A0
    const dpi = separationsDpi(5, 2, posterPt[0], posterPt[1], 8);
    const pixels = ((posterPt[0] * dpi) / 72) * ((posterPt[1] * dpi) / 72);
    expect(pixels * bytesPerPixel(8)).toBeLessThanOrEqual(separationsMemoryBudget);
    expect(dpi).toBeGreaterThanOrEqual(18);
  });
});

describe("the composite worked out in the page's memory", () => {
  const rgba = (word: number) => [word & 255, (word >>> 8) & 255, (word >>> 16) & 255, word >>> 24];

  it("multiplies white paper by each plate's colour where it has ink", () => {
    const cyan = processInkColours.Cyan;
    const magenta = processInkColours.Magenta;
    const yellow = processInkColours.Yellow;
    // Pixel 0: no ink; 1: cyan; 2: cyan and magenta; 3: all three; 4: half yellow.
    const plates = [
      { ink: Uint8Array.from([0, 255, 255, 255, 0]), colour: cyan },
      { ink: Uint8Array.from([0, 0, 255, 255, 0]), colour: magenta },
      { ink: Uint8Array.from([0, 0, 0, 255, 128]), colour: yellow },
    ];
    const out = new Uint32Array(5).fill(paperWord);
    for (const plate of plates) multiplyPlate(out, plate.ink, plateColourWords(plate.colour));
    const product = (...colours: (readonly number[])[]) =>
      [0, 1, 2].map((channel) => colours.reduce((light, colour) => Math.round((light * colour[channel]) / 255), 255));
    expect(Array.from(out, rgba)).toEqual([
      [255, 255, 255, 255],
      [...cyan, 255],
      [...product(cyan, magenta), 255],
      [...product(cyan, magenta, yellow), 255],
      [...yellow.map((channel) => Math.round(255 - (128 / 255) * (255 - channel))), 255],
    ]);
  });
});

describe("a packed plate", () => {
  it.each([
    ["runs and literals", [0xfe, 0, 0x02, 1, 2, 3, 0x81, 255], 3 + 3 + 128, true],
    ["nothing", [], 0, true],
    ["too few bytes for its length", [0xfe, 0], 4, false],
    ["more than its length", [0xfd, 5], 3, false],
    ["a literal cut short", [0x05, 1, 2], 6, false],
    ["a run without its value", [0xfe], 3, false],
    ["the header 128", [0x80, 1], 1, false],
  ])("%s", (_label, packed, length, fits) => {
    const bytes = unpackBits(Uint8Array.from(packed), length);
    expect(bytes !== null).toBe(fits);
    if (bytes && length > 0) {
      expect(Array.from(bytes.subarray(0, 6))).toEqual([0, 0, 0, 1, 2, 3]);
      expect(bytes[length - 1]).toBe(255);
    }
  });
});

describe("the inks' colours on screen", () => {
  it("shows process inks in their standard colours and a spot ink as its CMYK equivalent printed with them", () => {
    expect(plateColour({ name: "Cyan", kind: "process", cmyk: [100, 0, 0, 0] })).toEqual(processInkColours.Cyan);
    expect(plateColour({ name: "Gold", kind: "spot", cmyk: [100, 0, 0, 0] })).toEqual(processInkColours.Cyan);
    expect(cmykOnScreen([0, 0, 0, 0])).toEqual([255, 255, 255]);
    const [red, green, blue] = plateColour({ name: "Gold", kind: "spot", cmyk: [0, 20, 80, 10] });
    expect(red).toBeGreaterThan(green);
    expect(green).toBeGreaterThan(blue);
  });

  it("tints the plate from paper white at no ink to the ink's colour at full ink", () => {
    const words = plateColourWords([226, 0, 122]);
    const rgba = (word: number) => [word & 255, (word >>> 8) & 255, (word >>> 16) & 255, word >>> 24];
    expect(rgba(words[0])).toEqual([255, 255, 255, 255]);
    expect(rgba(words[255])).toEqual([226, 0, 122, 255]);
    expect(rgba(words[128])[1]).toBe(127);
  });
});

describe("the separations view's actions", () => {
  const plates = [
    { name: "Cyan", kind: "process" as const },
    { name: "Black", kind: "process" as const },
    { name: "Gold", kind: "spot" as const },
  ];

  it("switches on only with a document, and keeps the plates switched off by name", () => {
    const page = createPage(async () => null);
    page.view.toggleSeparations();
    expect(page.store.get().separationsView).toBe(false);
    page.store.set({
      documents: [{ path: "/a.pdf", report: emptyReport({ pages: [a4Page(1), a4Page(2)] }), status: "ready" }],
      selectedPath: "/a.pdf",
    });
    page.view.toggleSeparations();
    expect(page.store.get().separationsView).toBe(true);
    page.view.setPlateShown("Gold", false);
    page.view.setPlateShown("Gold", false);
    expect([...page.store.get().platesOff]).toEqual(["Gold"]);
    page.view.setPlateShown("Gold", true);
    expect([...page.store.get().platesOff]).toEqual([]);
  });

  it.each([
    ["all", []],
    ["process", ["Gold"]],
    ["spot", ["Cyan", "Black"]],
  ] as const)("the quick choice %s switches off %j", (choice, off) => {
    const page = createPage(async () => null);
    page.view.setPlateShown("Cyan", false);
    page.view.choosePlates(choice, plates);
    expect([...page.store.get().platesOff]).toEqual(off);
  });

  it("a finding shown in the separations view opens it on the finding's page", () => {
    const page = createPage(async () => null);
    page.view.showOnPage(2, [], true);
    expect([page.store.get().pageNumber, page.store.get().separationsView]).toEqual([2, true]);
    page.view.showOnPage(1, []);
    expect([page.store.get().pageNumber, page.store.get().separationsView]).toEqual([1, true]);
  });
});
