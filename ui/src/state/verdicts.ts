// What a document's row and the status bar say of its check: the verdict the
// core gave, or that there is none yet or none at all.
import type { DocumentCheck, DocumentEntry, FinishedBatch, PageState } from "./pageState";

export type RowVerdict = "pass" | "warning" | "error" | "pending" | "unavailable";

/**
 * How long a check run again for another profile may show the result before
 * it as its own: a quick answer then replaces one verdict with the next, never
 * flashing "not checked yet" in between (see useDelayedFlag).
 */
export const recheckNoticeDelayMs = 400;

/** A check on its way for another profile, standing in for the result before it while it is quick. */
export function shownCheck(check: DocumentCheck | undefined, waitedLong: boolean): DocumentCheck | undefined {
  if (check?.status !== "checking" || !check.previous || waitedLong) return check;
  return { status: "done", result: check.previous };
}

/** Whether the check is on its way for another profile, its result before still at hand. */
export function isRecheck(check: DocumentCheck | undefined): boolean {
  return check?.status === "checking" && check.previous !== undefined;
}

export function rowVerdict(entry: DocumentEntry, check: DocumentCheck | undefined): RowVerdict {
  switch (entry.status) {
    case "ready":
      if (!check || check.status === "checking") return "pending";
      return check.status === "failed" ? "unavailable" : check.result.verdict;
    case "error":
    case "skipped":
      return "unavailable";
    default:
      return "pending";
  }
}

/** What a screen reader and the tooltip say for each verdict. */
export const verdictLabels: Record<RowVerdict, string> = {
  pass: "Passed",
  warning: "Warnings",
  error: "Errors",
  pending: "Not checked yet",
  unavailable: "No verdict",
};

export interface VerdictCounts {
  pass: number;
  warning: number;
  error: number;
  checking: number;
  failed: number;
}

/**
 * The verdicts of the given files' checks; a file without a check (its
 * inspection failed) counts in none. Until `waitedLong`, a check on its way
 * for another profile counts by its result before.
 */
export function verdictCounts(
  paths: readonly string[],
  checks: ReadonlyMap<string, DocumentCheck>,
  waitedLong = true,
): VerdictCounts {
  const counts: VerdictCounts = { pass: 0, warning: 0, error: 0, checking: 0, failed: 0 };
  for (const path of paths) {
    const check = shownCheck(checks.get(path), waitedLong);
    if (!check) continue;
    if (check.status === "done") counts[check.result.verdict] += 1;
    else if (check.status === "checking") counts.checking += 1;
    else counts.failed += 1;
  }
  return counts;
}

/** "2 passed, 1 with warnings, 1 with errors." — the counts that are not zero; "" when all are. */
export function verdictCountsText(counts: VerdictCounts): string {
  const parts: string[] = [];
  if (counts.pass > 0) parts.push(`${counts.pass} passed`);
  if (counts.warning > 0) parts.push(`${counts.warning} with warnings`);
  if (counts.error > 0) parts.push(`${counts.error} with errors`);
  if (counts.failed > 0) parts.push(`${counts.failed} not checked`);
  if (counts.checking > 0) parts.push(`${counts.checking} being checked`);
  if (parts.length === 0) return "";
  const text = parts.join(", ") + ".";
  return text[0].toUpperCase() + text.slice(1);
}

/**
 * The verdicts of the last batch's files, shown beside its closing message
 * while that message stands; "" once another message took its place.
 */
export function batchVerdictsText(
  state: Pick<PageState, "statusMessage" | "lastBatch" | "checks">,
  waitedLong = true,
): string {
  const batch: FinishedBatch | null = state.lastBatch;
  if (batch === null || state.statusMessage !== batch.message) return "";
  return verdictCountsText(verdictCounts(batch.paths, state.checks, waitedLong));
}

/** Whether a file of the last batch is being checked again for another profile. */
export function batchRechecking(state: Pick<PageState, "lastBatch" | "checks">): boolean {
  return state.lastBatch?.paths.some((path) => isRecheck(state.checks.get(path))) ?? false;
}
