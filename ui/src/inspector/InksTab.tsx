import { ArrowRightLeft } from "lucide-react";
import { type ReactNode, useMemo, useState } from "react";
import { colorToCss, countText, pagesLabel, upperFirst } from "../format";
import type { DocumentInspection, SpotInk } from "../report";
import { noneFoundText, reportGaps } from "../reportGaps";
import type { Highlight } from "../state/pageState";
import { Disclosure, EvidenceList, Property, Section, SectionCaption, SectionEmpty, Swatch } from "./blocks";
import { regionsOfColor } from "./colorLocations";

export const solidColorLimit = 28;

const processBadges = [
  { letter: "C", background: "#21a6c9", color: "#fff" },
  { letter: "M", background: "#c94a95", color: "#fff" },
  { letter: "Y", background: "#edbc35", color: "#6b5215" },
  { letter: "K", background: "#34383c", color: "#fff" },
];

interface InksTabProps {
  report: DocumentInspection;
  onRename: (inkName: string) => void;
  onShowObject: (highlight: Highlight) => void;
  /** The coverage table's section, for the selected document. */
  coverage?: ReactNode;
}

export function InksTab({ report, onRename, onShowObject, coverage = null }: InksTabProps) {
  const [selectedInk, setSelectedInk] = useState<string | null>(null);
  const [shownFileName, setShownFileName] = useState(report.file_name);
  if (shownFileName !== report.file_name) {
    // Another file: start over with no ink selected.
    setShownFileName(report.file_name);
    setSelectedInk(null);
  }
  const ink = report.spot_inks.find((candidate) => candidate.name === selectedInk) ?? null;
  const hasCmyk = report.color_spaces.some((space) => space.includes("CMYK"));
  const { contentUnread } = reportGaps(report);

  return (
    <>
      <Section title="Process inks">
        {hasCmyk ? (
          <div className="process-badges">
            {processBadges.map((badge) => (
              <span
                className="process-badge"
                key={badge.letter}
                style={{ background: badge.background, color: badge.color }}
              >
                {badge.letter}
              </span>
            ))}
          </div>
        ) : (
          <SectionEmpty>{noneFoundText("CMYK", contentUnread)}</SectionEmpty>
        )}
      </Section>
      <Section title="Spot inks" tag={report.spot_inks.length}>
        {report.spot_inks.length === 0 ? (
          <SectionEmpty>{noneFoundText("spot inks", contentUnread)}</SectionEmpty>
        ) : (
          report.spot_inks.map((spot) => (
            <SpotInkRow
              key={spot.name}
              ink={spot}
              selected={spot.name === ink?.name}
              onSelect={() => setSelectedInk(spot.name)}
            />
          ))
        )}
      </Section>
      {ink && <SelectedSpot report={report} ink={ink} onRename={onRename} onShowObject={onShowObject} />}
      <SolidColours report={report} onShowObject={onShowObject} />
      {coverage}
    </>
  );
}

function SpotInkRow({ ink, selected, onSelect }: { ink: SpotInk; selected: boolean; onSelect: () => void }) {
  const color = ink.alternate ? colorToCss(ink.alternate.space, ink.alternate.components) : null;
  const title = color && ink.alternate ? `Alternate ${ink.alternate.space} · ${color}` : "No alternate preview";
  return (
    <button
      type="button"
      className={selected ? "ink-row selected" : "ink-row"}
      aria-pressed={selected}
      onClick={onSelect}
    >
      <Swatch color={color} title={title} letter="S" />
      <span className="row-text">
        <span className="row-title">{ink.name}</span>
        <span className="row-detail">
          {ink.kind} · {pagesLabel(ink.pages)}
        </span>
      </span>
    </button>
  );
}

function SelectedSpot({
  report,
  ink,
  onRename,
  onShowObject,
}: {
  report: DocumentInspection;
  ink: SpotInk;
  onRename: (inkName: string) => void;
  onShowObject: (highlight: Highlight) => void;
}) {
  const paths = useMemo(
    () => report.spot_paths.filter((path) => path.ink === ink.name),
    [report, ink.name],
  );
  const cut = reportGaps(report).cut.has("spotPaths");
  return (
    <Section title="Selected spot" className="selected-ink">
      <Property label="Name">{ink.name}</Property>
      <Property label="Type">{ink.kind}</Property>
      <Property label="Location">{pagesLabel(ink.pages)}</Property>
      <Property label="Alternate">{ink.alternate ? ink.alternate.space : "Unavailable"}</Property>
      {paths.length > 0 && (
        <Disclosure
          key={ink.name}
          className="metadata-disclosure"
          summary={`Located paths (${countText(paths.length, cut)})`}
        >
          {() => (
            <EvidenceList objects={paths} cut={cut} label={ink.name} tone="purple" onShowObject={onShowObject} />
          )}
        </Disclosure>
      )}
      {paths.length === 0 && cut && (
        <SectionCaption>Its paths were not located: the report reached its limit of located paths.</SectionCaption>
      )}
      <button type="button" className="secondary-button full-width" onClick={() => onRename(ink.name)}>
        <ArrowRightLeft size={15} aria-hidden="true" />
        Rename spot…
      </button>
    </Section>
  );
}

function SolidColours({
  report,
  onShowObject,
}: {
  report: DocumentInspection;
  onShowObject: (highlight: Highlight) => void;
}) {
  const colors = report.colors;
  const { cut, contentUnread } = reportGaps(report);
  const colorsCut = cut.has("colors");
  const regionsCut = cut.has("colorRegions");
  return (
    <Section title="Solid colours" tag={upperFirst(countText(colors.length, colorsCut))}>
      {colors.length === 0 && <SectionEmpty>{noneFoundText("solid colours", contentUnread)}</SectionEmpty>}
      {colors.slice(0, solidColorLimit).map((color, index) => {
        const css = colorToCss(color.space, color.components);
        const swatch = css ? (
          <Swatch color={css} title={`Preview ${css}`} />
        ) : (
          <Swatch color={null} title="No preview" />
        );
        const text = (
          <span className="row-text">
            <span className="row-title">{color.label}</span>
            <span className="row-detail">
              {color.space} · {pagesLabel(color.pages)}
            </span>
          </span>
        );
        const regions = regionsOfColor(report, color);
        const key = `${index} ${color.label} ${color.space}`;
        if (regions.length === 0) {
          return (
            <div className="color-row" key={key}>
              {swatch}
              {text}
            </div>
          );
        }
        return (
          <Disclosure
            key={key}
            className="color-location"
            summary={
              <span className="color-row">
                {swatch}
                {text}
                <span className="located-count">{upperFirst(countText(regions.length, regionsCut))} located</span>
              </span>
            }
          >
            {() => (
              <EvidenceList
                objects={regions}
                cut={regionsCut}
                label={color.label}
                tone="amber"
                onShowObject={onShowObject}
              />
            )}
          </Disclosure>
        );
      })}
      {colors.length > solidColorLimit && (
        <SectionCaption>
          {solidColorLimit} of {countText(colors.length, colorsCut)} shown
        </SectionCaption>
      )}
    </Section>
  );
}
