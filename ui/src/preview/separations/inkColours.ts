// How a plate's ink looks on screen at full strength. The four process inks
// have their standard colours (ISO 12647-2 coated stock, as sRGB); another
// ink is its CMYK equivalent printed with those four, each multiplying the
// paper as in the composite.
import type { PlateFigures } from "../../contract/generated";

export type Rgb = readonly [number, number, number];

export const paperWhite: Rgb = [255, 255, 255];

export const processInkColours: Readonly<Record<string, Rgb>> = {
  Cyan: [0, 158, 224],
  Magenta: [226, 0, 122],
  Yellow: [255, 237, 0],
  Black: [35, 31, 32],
};

const processOrder = ["Cyan", "Magenta", "Yellow", "Black"] as const;

/** The share of the light one channel keeps under `ink` (0 to 1) of an ink of that colour channel. */
export function inkFactor(ink: number, channel: number): number {
  return 1 - ink * (1 - channel / 255);
}

/** A CMYK mix (each 0 to 100) as the process inks print it, on screen. */
export function cmykOnScreen(cmyk: readonly number[]): Rgb {
  const light = [1, 1, 1];
  processOrder.forEach((name, index) => {
    const amount = Math.min(100, Math.max(0, cmyk[index] ?? 0)) / 100;
    const colour = processInkColours[name];
    for (let channel = 0; channel < 3; channel += 1) light[channel] *= inkFactor(amount, colour[channel]);
  });
  return [Math.round(light[0] * 255), Math.round(light[1] * 255), Math.round(light[2] * 255)];
}

export function plateColour(plate: Pick<PlateFigures, "name" | "kind" | "cmyk">): Rgb {
  if (plate.kind === "process" && Object.hasOwn(processInkColours, plate.name)) return processInkColours[plate.name];
  return cmykOnScreen(plate.cmyk);
}

export function cssColour([red, green, blue]: Rgb): string {
  return `rgb(${red} ${green} ${blue})`;
}
