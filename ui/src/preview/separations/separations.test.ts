import { describe, expect, it, vi } from "vitest";
import { createPage } from "../../page";
import { a4Page, emptyReport } from "../../testing/reportFixture";
import { multiplyPlate, paperWord } from "./multiplyPlate";
import { multiplyPackedPlates } from "./packedComposite";
import { PlateUnpacker } from "./unpackBits";
import { cmykOnScreen, plateColour, processInkColours } from "./inkColours";
import { inkAt, inkReadingText, platePixel } from "./inkAt";
import { plateColourWords } from "./separationsPicture";
import { bytesPerPixel, expectedSeparations, separationsDpi, separationsMemoryBudget } from "./separationsDpi";
import { renderedPixels, SeparationsMemory } from "./separationsMemory";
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
  it("gives areas of one ink over one colour the same product as each pixel alone", () => {
    // Runs of one value over runs of one colour, broken at different places.
    const under = Uint32Array.from({ length: 64 }, (_, pixel) => (pixel < 20 ? paperWord : pixel < 40 ? 0xff3366cc : 0xff0000ff));
    const ink = Uint8Array.from({ length: 64 }, (_, pixel) => (pixel < 10 ? 200 : pixel < 30 ? 0 : pixel < 50 ? 90 : 255));
    const words = plateColourWords(processInkColours.Magenta);
    const together = under.slice();
    multiplyPlate(together, ink, words);
    const alone = under.map((word, pixel) => {
      const single = Uint32Array.of(word);
      multiplyPlate(single, ink.subarray(pixel, pixel + 1), words);
      return single[0];
    });
    expect(Array.from(together)).toEqual(Array.from(alone));
  });
});

/** One plate of `length` pixels packed alone in the whole of `packed`, unpacked at once; null when it holds more or less. */
function unpackPlate(packed: Uint8Array, length: number, zeros?: Uint8Array): Uint8Array | null {
  const unpacker = new PlateUnpacker(length, zeros);
  return unpacker.unpack(packed, 0) === packed.length && unpacker.done ? unpacker.ink : null;
}

/** PackBits as the core packs: runs of three or more, the bytes between them copied, 128 at most at a time. */
function packBits(bytes: Uint8Array): number[] {
  const packed: number[] = [];
  let copied: number[] = [];
  const copy = () => {
    if (copied.length > 0) packed.push(copied.length - 1, ...copied);
    copied = [];
  };
  for (let from = 0; from < bytes.length; ) {
    let run = 1;
    while (from + run < bytes.length && run < 128 && bytes[from + run] === bytes[from]) run += 1;
    if (run >= 3) {
      copy();
      packed.push(257 - run, bytes[from]);
    } else {
      for (const byte of bytes.subarray(from, from + run)) {
        copied.push(byte);
        if (copied.length === 128) copy();
      }
    }
    from += run;
  }
  copy();
  return packed;
}

describe("packed plates", () => {
  it.each([
    ["runs and literals", [0xfe, 0, 0x02, 1, 2, 3, 0x81, 255], 3 + 3 + 128, true],
    ["nothing", [], 0, true],
    ["too few bytes for its length", [0xfe, 0], 4, false],
    ["more than its length in one run", [0xfd, 5], 3, false],
    ["more than its length in a literal", [0x03, 1, 2, 3, 4], 3, false],
    ["a literal cut short", [0x05, 1, 2], 6, false],
    ["a run without its value", [0xfe], 3, false],
    ["the header 128", [0x80, 1], 1, false],
  ])("%s", (_label, packed, length, fits) => {
    // Into a new array, and into zeros made ready beforehand, as long or longer.
    for (const zeros of [undefined, new Uint8Array(length), new Uint8Array(length + 50)]) {
      const ink = unpackPlate(Uint8Array.from(packed), length, zeros);
      expect(ink !== null).toBe(fits);
      if (!ink) continue;
      expect(ink.length).toBe(length);
      if (length > 0) {
        expect(Array.from(ink.subarray(0, 6))).toEqual([0, 0, 0, 1, 2, 3]);
        expect(ink[length - 1]).toBe(255);
      }
    }
  });

  it("come one after another, each ending where its pixels do", () => {
    // Two plates of 4 pixels: [9 9 9 9] as a run, [0 1 2 0] as a literal.
    const packed = Uint8Array.from([0xfd, 9, 0x03, 0, 1, 2, 0]);
    const first = new PlateUnpacker(4);
    const end = first.unpack(packed, 0);
    expect(first.done).toBe(true);
    expect(Array.from(first.ink)).toEqual([9, 9, 9, 9]);
    const second = new PlateUnpacker(4);
    expect(second.unpack(packed, end ?? 0)).toBe(packed.length);
    expect(Array.from(second.ink)).toEqual([0, 1, 2, 0]);
    // A run that would cross into the next plate is damage, not the next plate's start.
    expect(new PlateUnpacker(4).unpack(Uint8Array.from([0xfb, 9]), 0)).toBeNull();
  });

  it("unpack the same in pieces cut anywhere as whole", () => {
    // Runs and copies of ink, paper among them.
    const ink = Uint8Array.from({ length: 300 }, (_, pixel) =>
      pixel < 40 ? 0 : pixel < 170 ? 200 : pixel < 180 ? (pixel * 37) % 256 : pixel < 250 ? 0 : 255,
    );
    const packed = Uint8Array.from(packBits(ink));
    // Cut once at every place, and one byte at a time.
    const cuts = [[], ...Array.from({ length: packed.length - 1 }, (_, at) => [at + 1]), Array.from(packed.keys())];
    for (const cut of cuts) {
      const unpacker = new PlateUnpacker(ink.length);
      let from = 0;
      for (const available of [...cut, packed.length]) {
        const stopped = unpacker.unpack(packed, from, available);
        expect(stopped).not.toBeNull();
        from = stopped ?? 0;
      }
      expect(from, `cut at ${cut.join(" ")}`).toBe(packed.length);
      expect(unpacker.done).toBe(true);
      expect(Array.from(unpacker.ink)).toEqual(Array.from(ink));
    }
  });

  it("make the first composite exactly as the plates multiplied one after another, their runs and copies ending anywhere", () => {
    const length = 700;
    // Areas of one ink, of paper and of ink that varies from pixel to pixel
    // (copied), each plate broken at its own places; one long run of full ink.
    const plates = [7, 11, 13, 17].map((step, plate) =>
      Uint8Array.from({ length }, (_, pixel) => {
        const area = Math.floor(pixel / (step * 5));
        return area % 3 === 0 ? 0 : area % 3 === 1 ? 60 * (plate + 1) : (pixel * step) % 256;
      }),
    );
    plates.push(Uint8Array.from({ length }, (_, pixel) => (pixel < 400 ? 255 : 0)));
    const { Cyan, Magenta, Yellow, Black } = processInkColours;
    const colours = [Cyan, Magenta, Yellow, Black, [214, 170, 40] as const].map(plateColourWords);
    const starts: number[] = [];
    const bytes: number[] = [];
    for (const ink of plates) {
      starts.push(bytes.length);
      bytes.push(...packBits(ink));
    }
    const packed = Uint8Array.from(bytes);
    // All plates, some switched off, one, none.
    for (const shown of [[0, 1, 2, 3, 4], [1, 3], [4, 2], [2], []]) {
      const expected = new Uint32Array(length).fill(paperWord);
      for (const plate of shown) multiplyPlate(expected, plates[plate], colours[plate]);
      // Every pixel is written, whatever the composite held.
      const composite = new Uint32Array(length).fill(0x12345678);
      const given = shown.map((plate) => ({ start: starts[plate], colourWords: colours[plate] }));
      multiplyPackedPlates(composite, packed, given);
      expect(Array.from(composite), `plates ${shown.join(" ")}`).toEqual(Array.from(expected));
    }
  });
});

describe("memory made ready while the core renders", () => {
  it("hands out a paper-white composite and zeroed plates of the size asked, new ones where none is ready", async () => {
    const memory = new SeparationsMemory({ expected: { width: 10, height: 10, plates: 2 }, stage: null });
    await memory.prepare();
    const first = memory.takePlate(90);
    const second = memory.takePlate(100);
    expect(first?.length).toBe(100);
    expect(first?.every((value) => value === 0)).toBe(true);
    expect(second).not.toBe(first);
    expect(memory.takePlate(10)).toBeUndefined();
    const composite = memory.takeComposite(80);
    expect(composite.length).toBe(80);
    expect(composite.every((word) => word === paperWord)).toBe(true);
    // Taken once: a second composite is new, and one larger than was made ready too.
    expect(memory.takeComposite(80).buffer).not.toBe(composite.buffer);
    const none = new SeparationsMemory({ expected: { width: 10, height: 10, plates: 0 }, stage: null });
    expect(none.takeComposite(120).length).toBe(120);
    const small = new SeparationsMemory({ expected: { width: 10, height: 5, plates: 1 }, stage: null });
    await small.prepare();
    expect(small.takePlate(60)).toBeUndefined();
  });

  it("makes nothing more ready once stopped, and nothing for an unknown page", async () => {
    const stopped = new SeparationsMemory({ expected: { width: 10, height: 10, plates: 3 }, stage: null });
    const preparing = stopped.prepare();
    stopped.stop();
    await preparing;
    expect(stopped.takePlate(1)).toBeUndefined();
    const unknown = new SeparationsMemory({ expected: { width: 0, height: 10, plates: 4 }, stage: null });
    await unknown.prepare();
    expect(unknown.takePlate(0)).toBeUndefined();
  });

  it("lets go of what was made ready and not taken once released", async () => {
    const memory = new SeparationsMemory({ expected: { width: 10, height: 10, plates: 2 }, stage: null });
    await memory.prepare();
    const composite = memory.takeComposite(100);
    memory.release();
    expect(memory.takePlate(100)).toBeUndefined();
    // The composite taken stays its taker's; a new one is made after.
    expect(composite.every((word) => word === paperWord)).toBe(true);
    expect(memory.takeComposite(100).buffer).not.toBe(composite.buffer);
  });

  it("shows the canvas made ready on the stage, paints it again after a frame, and takes it off when let go", async () => {
    // The page's canvases record their paints: the test's document draws nothing.
    const paints: string[] = [];
    const getContext = vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (
      this: HTMLCanvasElement,
    ) {
      const canvas = this;
      return {
        fillStyle: "",
        fillRect: () => paints.push(canvas.parentElement === null ? "off stage" : "on stage"),
      } as unknown as CanvasRenderingContext2D;
    } as unknown as typeof HTMLCanvasElement.prototype.getContext);
    try {
      const stage = document.createElement("div");
      const memory = new SeparationsMemory({ expected: { width: 10, height: 10, plates: 1 }, stage });
      await memory.prepare();
      expect(paints).toEqual(["off stage", "on stage"]);
      const shown = stage.firstElementChild as HTMLCanvasElement;
      // Taken, it waits on the stage until its taker puts it in its place.
      expect(memory.takeCanvas(10, 10)).toBe(shown);
      expect(shown.parentElement).toBe(stage);
      memory.release();
      expect(shown.parentElement).toBe(stage);
      // Not taken, or of another size, it leaves the stage with its memory.
      for (const leave of [(left: SeparationsMemory) => left.release(), (left: SeparationsMemory) => left.takeCanvas(9, 10)]) {
        const left = new SeparationsMemory({ expected: { width: 10, height: 10, plates: 0 }, stage });
        await left.prepare();
        const canvas = stage.lastElementChild as HTMLCanvasElement;
        leave(left);
        expect(canvas.parentElement).toBeNull();
        expect(canvas.width * canvas.height).toBe(0);
      }
    } finally {
      getContext.mockRestore();
    }
  });

  it("expects the area the core renders, the bleed box else the crop box, in pixels as shown", () => {
    // As Ghostscript made them at 150 dpi: A4 is 1240 × 1754, not 1241 × 1755.
    const made = [595.276, 841.89, 595, 842, 100.9, 200.6].map((points) => renderedPixels(points, 150));
    expect(made).toEqual([1240, 1754, 1239, 1754, 210, 418]);
    const page = { ...a4Page(1), crop_box: { x: 0, y: 0, width: 144, height: 72 }, bleed_box: null };
    expect(expectedSeparations(page, 100, 0)).toEqual({ width: 200, height: 100, plates: 4 });
    const bled = { ...page, bleed_box: { x: -9, y: -9, width: 162, height: 90 } };
    expect(expectedSeparations(bled, 100, 12)).toEqual({ width: 225, height: 125, plates: 6 });
    // Turned a quarter, as the plates are shown.
    expect(expectedSeparations({ ...bled, rotation: 270 }, 100, 1)).toEqual({ width: 125, height: 225, plates: 5 });
    expect(expectedSeparations(null, 100, 0)).toBeNull();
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
