// Where each solid colour is painted: the colour regions that `sameColor`
// matches with it. Regions are grouped once per report by the same rounded
// key, so a report of thousands of regions costs one pass, not one per colour.
import type { ColorRegion, ColorValue, DocumentInspection } from "../report";

function colorKey(space: string, components: readonly (number | null)[]): string | null {
  const parts: number[] = [];
  for (const value of components) {
    if (typeof value !== "number" || !Number.isFinite(value)) return null;
    parts.push(Math.round(value * 100) || 0);
  }
  return `${space}\u0000${parts.join(",")}`;
}

const cache = new WeakMap<DocumentInspection, Map<string, ColorRegion[]>>();

function regionsByKey(report: DocumentInspection): Map<string, ColorRegion[]> {
  let groups = cache.get(report);
  if (!groups) {
    groups = new Map();
    for (const region of report.color_regions) {
      const key = colorKey(region.space, region.components);
      if (key === null) continue;
      const list = groups.get(key);
      if (list) list.push(region);
      else groups.set(key, [region]);
    }
    cache.set(report, groups);
  }
  return groups;
}

/** The report's colour regions painted in `color`, in report order. */
export function regionsOfColor(report: DocumentInspection, color: ColorValue): readonly ColorRegion[] {
  const key = colorKey(color.space, color.components);
  if (key === null) return [];
  return regionsByKey(report).get(key) ?? [];
}
