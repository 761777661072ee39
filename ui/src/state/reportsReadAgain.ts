// Reports the core made anew because it no longer kept the one it had: a
// check or an export read the file again, and what it describes is this
// report. The file may have changed since the page's report was made, so the
// new one takes its place.
import type { DocumentInspection } from "../report";
import type { DocumentEntry } from "./pageState";

/** The list with each inspected entry's report replaced by the one read again, if any. */
export function withReportsReadAgain(
  documents: readonly DocumentEntry[],
  renewed: ReadonlyMap<string, DocumentInspection>,
): DocumentEntry[] {
  return documents.map((entry) => {
    const report = renewed.get(entry.path);
    return report && entry.status === "ready" ? { ...entry, report } : entry;
  });
}
