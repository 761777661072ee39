// Formatting helpers shared by the sidebar, the inspector and the preview.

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

/** The number in the default locale, grouped, with at most `fractionDigits` decimals. */
export function formatNumber(value: number, fractionDigits = 1): string {
  return new Intl.NumberFormat(undefined, {
    maximumFractionDigits: fractionDigits,
    useGrouping: true,
  }).format(value);
}

export function formatMm(points: number): string {
  return formatNumber((points * 25.4) / 72) + " mm";
}

export function pagesLabel(pages: readonly number[]): string {
  return (pages.length === 1 ? "Page " : "Pages ") + pages.join(", ");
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

/** "1 page", "2 pages": the singular only for a count of exactly 1. */
export function countLabel(count: number, singular: string, plural: string): string {
  return `${count} ${count === 1 ? singular : plural}`;
}
