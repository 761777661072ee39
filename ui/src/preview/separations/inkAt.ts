// The ink under a point of the composite: each plate's percentage and the
// total of those that are ink on paper.

export interface PlateInk {
  name: string;
  percent: number;
}

export interface InkReading {
  plates: PlateInk[];
  totalPercent: number;
}

export interface InkSource {
  width: number;
  height: number;
  plates: readonly { name: string; inTotal: boolean; ink: Uint8Array }[];
}

/** The pixel of a plate under a point at (fractionX, fractionY) of the composite's box; null outside it. */
export function platePixel(source: Pick<InkSource, "width" | "height">, fractionX: number, fractionY: number) {
  if (!(fractionX >= 0 && fractionX < 1 && fractionY >= 0 && fractionY < 1)) return null;
  return { x: Math.floor(fractionX * source.width), y: Math.floor(fractionY * source.height) };
}

export function inkAt(source: InkSource, x: number, y: number): InkReading {
  const index = y * source.width + x;
  let total = 0;
  const plates = source.plates.map((plate) => {
    const value = plate.ink[index] ?? 0;
    if (plate.inTotal) total += value;
    return { name: plate.name, percent: (value * 100) / 255 };
  });
  return { plates, totalPercent: (total * 100) / 255 };
}

/** "C" for Cyan and the other process inks; a spot ink by its name. */
export function plateShortName(name: string): string {
  return ({ Cyan: "C", Magenta: "M", Yellow: "Y", Black: "K" } as Record<string, string>)[name] ?? name;
}

/** "C 75 % M 68 % Y 67 % K 90 %, total 300 %", whole percentages. */
export function inkReadingText(reading: InkReading): string {
  const plates = reading.plates.map((plate) => `${plateShortName(plate.name)} ${Math.round(plate.percent)} %`);
  return `${plates.join(" ")}, total ${Math.round(reading.totalPercent)} %`;
}
