// The inspector's "Checks": the selected document's findings against the
// chosen profile, grouped by severity; a finding opens its first page with
// its records outlined.
import { CircleCheck, CircleX, FileDown, Info, LoaderCircle, TriangleAlert, type LucideIcon } from "lucide-react";
import { usePage, usePageState } from "../page";
import type { CheckFinding, CheckInkRegion } from "../contract/generated";
import type { DocumentInspection } from "../report";
import type { DocumentCheck, ProfileState } from "../state/pageState";
import { selectedEntry } from "../state/pageState";
import { useDelayedFlag } from "../preview/useDelayedFlag";
import { isRecheck, recheckNoticeDelayMs, shownCheck } from "../state/verdicts";
import { Section } from "./blocks";
import { type FindingTarget, type Severity, findingPagesText, findingTarget, groupFindings } from "./findings";
import { ProfilePicker } from "./ProfilePicker";

export function ChecksTab({ report }: { report: DocumentInspection }) {
  const { checks, exports, view } = usePage();
  const check = usePageState((state) => {
    const path = selectedEntry(state)?.path;
    return path === undefined ? undefined : state.checks.get(path);
  });
  const waitedLong = useDelayedFlag(isRecheck(check), recheckNoticeDelayMs);
  const profiles = usePageState((state) => state.profiles);
  return (
    <ChecksPanel
      report={report}
      check={shownCheck(check, waitedLong)}
      profiles={profiles}
      onSelectProfile={(id) => void checks.selectProfile(id)}
      onOpenProfile={() => void checks.chooseProfileFile()}
      onExport={exports.openExport}
      onShowFinding={(target) => view.showOnPage(target.page, target.highlights, target.separations)}
    />
  );
}

export interface ChecksPanelProps {
  report: DocumentInspection;
  check: DocumentCheck | undefined;
  profiles: ProfileState;
  onSelectProfile: (id: string) => void;
  onOpenProfile: () => void;
  onExport: () => void;
  onShowFinding: (target: FindingTarget) => void;
}

export function ChecksPanel({
  report,
  check,
  profiles,
  onSelectProfile,
  onOpenProfile,
  onExport,
  onShowFinding,
}: ChecksPanelProps) {
  const title =
    profiles.choices?.profiles.find((profile) => profile.id === profiles.choices?.selected)?.title ?? "the profile";
  return (
    <>
      <Section title="Profile">
        <ProfilePicker profiles={profiles} onSelect={onSelectProfile} onOpen={onOpenProfile} />
        <button type="button" className="secondary-button full-width" onClick={onExport}>
          <FileDown size={15} aria-hidden="true" />
          Export report…
        </button>
      </Section>
      <CheckOutcome report={report} check={check} title={title} onShowFinding={onShowFinding} />
    </>
  );
}

function CheckOutcome({
  report,
  check,
  title,
  onShowFinding,
}: {
  report: DocumentInspection;
  check: DocumentCheck | undefined;
  title: string;
  onShowFinding: (target: FindingTarget) => void;
}) {
  if (check === undefined || check.status === "checking") {
    return (
      <div className="checks-state" role="status">
        <LoaderCircle size={22} strokeWidth={1.6} className="checks-spinner" aria-hidden="true" />
        <p>Checking against {title}…</p>
      </div>
    );
  }
  if (check.status === "failed") {
    return (
      <div className="checks-state">
        <CircleX size={22} strokeWidth={1.6} aria-hidden="true" />
        <p className="inspector-error">{check.error}</p>
      </div>
    );
  }
  const groups = groupFindings(check.result.findings);
  if (groups.length === 0) {
    return (
      <div className="checks-state checks-pass">
        <CircleCheck size={22} strokeWidth={1.6} aria-hidden="true" />
        <p>No findings: this PDF passes {title}.</p>
      </div>
    );
  }
  return (
    <>
      {groups.map((group) => (
        <Section key={group.severity} title={group.title} tag={group.findings.length} className="findings">
          {group.findings.map((finding, index) => (
            <FindingRow
              key={index}
              report={report}
              finding={finding}
              inkRegions={check.result.ink_regions}
              onShowFinding={onShowFinding}
            />
          ))}
        </Section>
      ))}
    </>
  );
}

const severityIcons: Record<Severity, LucideIcon> = { error: CircleX, warning: TriangleAlert, info: Info };

function FindingRow({
  report,
  finding,
  inkRegions,
  onShowFinding,
}: {
  report: DocumentInspection;
  finding: CheckFinding;
  inkRegions: readonly CheckInkRegion[] | undefined;
  onShowFinding: (target: FindingTarget) => void;
}) {
  const Icon = severityIcons[finding.severity];
  const target = findingTarget(report, finding, inkRegions);
  const className = `finding-row severity-${finding.severity}`;
  const text = (
    <>
      <Icon size={15} className="finding-icon" aria-hidden="true" />
      <span className="row-text">
        <span className="row-title">{finding.message}</span>
        <span className="row-detail">{findingPagesText(finding)}</span>
      </span>
    </>
  );
  // A finding on no page (the document's PDF/X claim, say) has nothing to show.
  if (target === null) {
    return (
      <div className={className} data-rule={finding.rule}>
        {text}
      </div>
    );
  }
  return (
    <button type="button" className={className} data-rule={finding.rule} onClick={() => onShowFinding(target)}>
      {text}
      <span className="evidence-show">Show</span>
    </button>
  );
}
