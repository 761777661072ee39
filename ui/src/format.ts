// Formatting helpers shared by the sidebar, the inspector and the preview.
import type { ImageResource } from "./report";

export interface ColorRecord {
  space: string;
  components: readonly (number | null)[];
}

function channelHex(value: number): string {
  const clamped = Math.min(1, Math.max(0, value));
  return Math.round(clamped * 255)
    .toString(16)
    .padStart(2, "0");
}

/** A CSS colour "#rrggbb" for RGB, Gray and CMYK values, or null. */
export function colorToCss(space: string, components: readonly (number | null)[]): string | null {
  if (!components.every((value) => typeof value === "number" && Number.isFinite(value))) {
    return null;
  }
  const values = components as readonly number[];
  let rgb: [number, number, number];
  if (space === "RGB" && values.length === 3) {
    rgb = [values[0], values[1], values[2]];
  } else if (space === "Gray" && values.length === 1) {
    rgb = [values[0], values[0], values[0]];
  } else if (space === "CMYK" && values.length === 4) {
    const [c, m, y, k] = values.map((value) => Math.min(1, Math.max(0, value)));
    rgb = [(1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k)];
  } else {
    return null;
  }
  return "#" + rgb.map(channelHex).join("");
}

/**
 * The number in the default locale, grouped, with at most `fractionDigits`
 * decimals. Negative zero and values that round to zero read "0", never "-0".
 */
export function formatNumber(value: number, fractionDigits = 1): string {
  const shown = Number(Math.abs(value).toFixed(fractionDigits)) === 0 ? 0 : value;
  return numberFormat(fractionDigits).format(shown);
}

// Making a formatter costs far more than using one, and a long list formats
// thousands of numbers: one formatter per number of decimals, made once.
const numberFormats = new Map<number, Intl.NumberFormat>();

/**
 * Makes the formatters the document list uses. The first one made in a page
 * loads the locale's data, tens of milliseconds that would otherwise fall
 * on the first frame of the first batch.
 */
export function prepareNumberFormats(): void {
  for (const fractionDigits of [0, 1]) numberFormat(fractionDigits).format(1234.5);
}

function numberFormat(fractionDigits: number): Intl.NumberFormat {
  let format = numberFormats.get(fractionDigits);
  if (!format) {
    format = new Intl.NumberFormat(undefined, { maximumFractionDigits: fractionDigits, useGrouping: true });
    numberFormats.set(fractionDigits, format);
  }
  return format;
}

/** Millimetres in points, as a number. */
export function pointsToMm(points: number): number {
  return (points * 25.4) / 72;
}

export function formatMm(points: number): string {
  return formatNumber(pointsToMm(points)) + " mm";
}

/**
 * "Page 3", "Pages 1, 2", "Pages 1, 3, 5–9", "Pages 1–1056": runs of three
 * or more pages read as ranges with an en dash; "No pages" for none.
 */
export function pagesLabel(pages: readonly number[]): string {
  const sorted = [...new Set(pages)].sort((a, b) => a - b);
  if (sorted.length === 0) return "No pages";
  if (sorted.length === 1) return `Page ${sorted[0]}`;
  const parts: string[] = [];
  let runStart = 0;
  for (let index = 1; index <= sorted.length; index += 1) {
    if (index < sorted.length && sorted[index] === sorted[index - 1] + 1) continue;
    const first = sorted[runStart];
    const last = sorted[index - 1];
    if (last - first >= 2) parts.push(`${first}–${last}`);
    else parts.push(...sorted.slice(runStart, index).map(String));
    runStart = index;
  }
  return "Pages " + parts.join(", ");
}

/** How an image is named: an XObject by its resource name ("/Im1"), an inline image by its label. */
export function imageLabel(image: Pick<ImageResource, "name" | "inline">): string {
  return image.inline ? image.name : `/${image.name}`;
}

export function baseName(path: string): string {
  const last = path.split(/[/\\]/).pop() ?? "";
  return last === "" ? path : last;
}

export function sameColor(a: ColorRecord, b: ColorRecord): boolean {
  if (a.space !== b.space || a.components.length !== b.components.length) return false;
  return a.components.every((value, index) => {
    const other = b.components[index];
    if (typeof value !== "number" || typeof other !== "number") return false;
    return Math.round(value * 100) === Math.round(other * 100);
  });
}

/**
 * "1,250", or "at least 5,000" when a cap of the core cut the counted list
 * short: the report then holds only the first records it saw.
 */
export function countText(count: number, cut = false): string {
  const digits = formatNumber(count, 0);
  return cut ? `at least ${digits}` : digits;
}

/** "1 page", "2 pages", "at least 5,000 images": the singular only for a count of exactly 1. */
export function countLabel(count: number, singular: string, plural: string, cut = false): string {
  return `${countText(count, cut)} ${count === 1 ? singular : plural}`;
}

/** The text with its first letter in upper case: "At least 5,000 located". */
export function upperFirst(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}
