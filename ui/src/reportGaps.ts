// What a report could not see. Every report's limitations end with the core's
// standing notes (what is never inventoried); only the limitations beyond them
// make a report incomplete. Some of those say that a cap of the core cut a
// list short, and the counts of that list are then lower bounds.
import { standingNotes as contractNotes } from "./contract/generated";
import type { DocumentInspection } from "./report";

/** The notes the core adds to every report, complete or not. */
export const standingNotes: readonly string[] = contractNotes;

/** The report's lists that a cap can cut short. */
export type CappedList = "spotPaths" | "colorRegions" | "images" | "colors" | "colorSpaces";

// How the core words each cap when it is reached: the list stops growing, the
// rest of the file is still read.
const capMessages: readonly [CappedList, RegExp][] = [
  ["spotPaths", /^Spot-path locations exceed the [\d,]+-path display limit\.$/],
  ["colorRegions", /^Vector color locations exceed the [\d,]+-region display limit\.$/],
  ["images", /^Image placements exceed the [\d,]+-placement inspection limit\.$/],
  ["colors", /^Process colors exceed the [\d,]+-color inspection limit\.$/],
  ["colorSpaces", /^Color space names exceed the [\d,]+-name inspection limit\.$/],
];

// Limitations after which every ink, font, image and colour is still listed:
// they concern profiles or image resolution only. Any other limitation means
// that some content went unread, and lists may miss what it holds.
const listsStayWhole: readonly RegExp[] = [
  ...capMessages.map(([, pattern]) => pattern),
  / ICC profile that could not be read\.$/,
  / image resolution (may be incomplete|is unavailable)\.$/,
  / some image resolution is unavailable\.$/,
];

export interface ReportGaps {
  /** Why the report is incomplete: its limitations beyond the standing notes, in report order. */
  causes: string[];
  /** The standing notes the report carries. */
  notes: string[];
  /** The lists a cap cut short. */
  cut: ReadonlySet<CappedList>;
  /** Whether some content went unread, so that a list may miss what it holds. */
  contentUnread: boolean;
}

const cache = new WeakMap<DocumentInspection, ReportGaps>();

export function reportGaps(report: DocumentInspection): ReportGaps {
  let gaps = cache.get(report);
  if (!gaps) {
    const notes = report.limitations.filter((text) => standingNotes.includes(text));
    const causes = report.limitations.filter((text) => !standingNotes.includes(text));
    const cut = new Set<CappedList>();
    for (const [list, pattern] of capMessages) {
      if (causes.some((text) => pattern.test(text))) cut.add(list);
    }
    const contentUnread = causes.some((text) => !listsStayWhole.some((pattern) => pattern.test(text)));
    gaps = { causes, notes, cut, contentUnread };
    cache.set(report, gaps);
  }
  return gaps;
}

/** "No spot inks found.", or "No spot inks found in what could be read." when content went unread. */
export function noneFoundText(what: string, contentUnread: boolean): string {
  return `No ${what} found${contentUnread ? " in what could be read" : ""}.`;
}
