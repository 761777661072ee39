// The checks view's reading of a check: findings grouped by severity, and
// where on the pages each one shows, as outlines for the page view.
import type { CheckFinding, CheckInkRegion, CheckRecordRef } from "../contract/generated";
import { imageLabel, pagesLabel } from "../format";
import type { DocumentInspection } from "../report";
import type { Highlight } from "../state/pageState";

export type Severity = CheckFinding["severity"];

export interface FindingGroup {
  severity: Severity;
  title: string;
  findings: readonly CheckFinding[];
}

const groupTitles: Record<Severity, string> = { error: "Errors", warning: "Warnings", info: "Notes" };
const severities: readonly Severity[] = ["error", "warning", "info"];

/** A finding's first page; one that concerns the whole document (no page) goes before all. */
function firstPage(finding: CheckFinding): number {
  return finding.pages.length === 0 ? 0 : Math.min(...finding.pages);
}

/**
 * Errors, then warnings, then notes, leaving out empty groups; in a group by
 * first page, and in the core's order where that is the same.
 */
export function groupFindings(findings: readonly CheckFinding[]): FindingGroup[] {
  return severities
    .map((severity) => ({
      severity,
      title: groupTitles[severity],
      findings: findings
        .map((finding, order) => ({ finding, order, page: firstPage(finding) }))
        .filter(({ finding }) => finding.severity === severity)
        .sort((a, b) => a.page - b.page || a.order - b.order)
        .map(({ finding }) => finding),
    }))
    .filter((group) => group.findings.length > 0);
}

export function findingPagesText(finding: CheckFinding): string {
  return finding.pages.length === 0 ? "Whole document" : pagesLabel(finding.pages);
}

/** The rule whose findings show in the separations view. */
export const totalInkRule = "total-ink-coverage";

/**
 * The outline of one record of the report, or of the check's own ink
 * regions; null for records without a place on a page (fonts, inks).
 */
export function recordHighlight(
  report: DocumentInspection,
  ref: CheckRecordRef,
  inkRegions: readonly CheckInkRegion[] = [],
): Highlight | null {
  switch (ref.kind) {
    case "ink_region": {
      const region = inkRegions[ref.index];
      if (!region) return null;
      const { page, ...bbox } = region;
      return { page, bbox, label: "Over the ink limit", tone: "red" };
    }
    case "image": {
      const image = report.images[ref.index];
      if (!image?.bbox) return null;
      return { page: image.page, bbox: image.bbox, label: imageLabel(image), tone: "blue" };
    }
    case "spot_path": {
      const path = report.spot_paths[ref.index];
      return path ? { page: path.page, bbox: path.bbox, label: path.ink, tone: "purple" } : null;
    }
    case "color_region": {
      const region = report.color_regions[ref.index];
      return region ? { page: region.page, bbox: region.bbox, label: region.space, tone: "amber" } : null;
    }
    case "printing_annotation": {
      const annotation = report.printing_annotations[ref.index];
      return annotation ? { page: annotation.page, bbox: annotation.bbox, label: annotation.kind, tone: "amber" } : null;
    }
    case "page": {
      const page = report.pages[ref.index];
      if (!page) return null;
      return { page: page.number, bbox: page.trim_box ?? page.crop_box, label: `Page ${page.number}`, tone: "blue" };
    }
    default:
      return null;
  }
}

export interface FindingTarget {
  page: number;
  highlights: Highlight[];
  /** Shown in the separations view: the total ink's findings. */
  separations: boolean;
}

/**
 * Where clicking a finding goes: its first page, outlining the records that
 * show it there. Null for a finding on no page with no record on one.
 */
export function findingTarget(
  report: DocumentInspection,
  finding: CheckFinding,
  inkRegions: readonly CheckInkRegion[] = [],
): FindingTarget | null {
  const located = finding.refs
    .map((ref) => recordHighlight(report, ref, inkRegions))
    .filter((highlight): highlight is Highlight => highlight !== null);
  const page = finding.pages.length > 0 ? firstPage(finding) : located[0]?.page;
  if (page === undefined || page > report.pages.length) return null;
  return {
    page,
    highlights: located.filter((highlight) => highlight.page === page),
    separations: finding.rule === totalInkRule,
  };
}
