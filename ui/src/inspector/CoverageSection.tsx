// The Inks tab's coverage table: each plate's mean ink on every page and
// over the document, for ink estimates. Shown at once when a check's render
// already made it; otherwise the pages render only when the user asks, since
// that runs Ghostscript over the whole document.
import { Calculator, LoaderCircle } from "lucide-react";
import { useEffect } from "react";
import type { CoverageTable } from "../contract/generated";
import { colorToCss, formatNumber } from "../format";
import { usePage, usePageState } from "../page";
import type { DocumentInspection } from "../report";
import { type CoverageStatus, currentCoverage } from "../state/coverageActions";
import { useStore } from "../state/store";
import { Section, SectionCaption, Swatch } from "./blocks";

export function CoverageSection({ path, report }: { path: string; report: DocumentInspection }) {
  const { coverage } = usePage();
  const profile = usePageState((state) => state.profiles.choices?.selected ?? null);
  // A check that finished may have rendered the pages: the kept table is
  // looked for again then.
  const checkStatus = usePageState((state) => state.checks.get(path)?.status);
  const status = useStore(coverage.store, (state) => currentCoverage(state, path, report, profile));
  useEffect(() => {
    coverage.look(path, report, profile);
  }, [coverage, path, report, profile, checkStatus]);
  return (
    <CoveragePanel
      coverage={status}
      pageCount={report.pages.length}
      onRender={() => coverage.render(path, report, profile)}
    />
  );
}

export interface CoveragePanelProps {
  /** null before the first answer. */
  coverage: CoverageStatus | null;
  pageCount: number;
  onRender: () => void;
}

const pagesText = (count: number) => (count === 1 ? "1 page" : `${formatNumber(count, 0)} pages`);

export function CoveragePanel({ coverage, pageCount, onRender }: CoveragePanelProps) {
  const status = coverage?.status ?? "looking";
  return (
    <Section title="Ink coverage" className="coverage-section">
      {status === "looking" && (
        <p className="coverage-status" role="status">
          Looking for the coverage of an earlier render…
        </p>
      )}
      {status === "absent" && (
        <>
          <SectionCaption>
            Each plate's mean ink on every page, for ink estimates. It renders {pagesText(pageCount)} with
            Ghostscript.
          </SectionCaption>
          <button type="button" className="secondary-button full-width" onClick={onRender}>
            <Calculator size={15} aria-hidden="true" />
            Work out coverage
          </button>
        </>
      )}
      {status === "rendering" && (
        <p className="coverage-status" role="status">
          <LoaderCircle className="checks-spinner" size={14} aria-hidden="true" />
          Rendering {pagesText(pageCount)} for the coverage…
        </p>
      )}
      {coverage?.status === "failed" && (
        <>
          <p className="coverage-error" role="alert">
            {coverage.error}
          </p>
          <button type="button" className="secondary-button full-width" onClick={onRender}>
            Try again
          </button>
        </>
      )}
      {coverage?.status === "done" && <CoverageTableView table={coverage.table} />}
    </Section>
  );
}

const percentText = (value: number) => `${value.toFixed(1)} %`;
const areaText = (mm2: number) => `${formatNumber(mm2, 0)} mm²`;

function CoverageTableView({ table }: { table: CoverageTable }) {
  const failed = table.pages.filter((row) => row.coverage_percent === null).length;
  return (
    <>
      <div className="coverage-scroll" role="region" aria-label="Coverage table" tabIndex={0}>
        <table className="coverage-table">
          <caption>Mean ink coverage at {table.dpi} dpi</caption>
          <thead>
            <tr>
              <th scope="col">Page</th>
              {table.plates.map((plate) => (
                <th scope="col" key={plate.name}>
                  <span className="coverage-plate">
                    <Swatch
                      color={colorToCss(
                        "CMYK",
                        plate.cmyk.map((value) => value / 100),
                      )}
                      title={`${plate.name}, ${plate.kind} ink`}
                    />
                    {plate.name}
                  </span>
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {table.pages.map((row) => (
              <tr key={row.page}>
                <th scope="row">{row.page}</th>
                {row.coverage_percent === null ? (
                  <td className="coverage-failed" colSpan={Math.max(1, table.plates.length)}>
                    {row.error}
                  </td>
                ) : (
                  row.coverage_percent.map((value, index) => (
                    <td key={table.plates[index]?.name ?? index}>{percentText(value)}</td>
                  ))
                )}
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <th scope="row">Document</th>
              {table.plates.map((plate) => (
                <td key={plate.name}>{percentText(plate.coverage_percent)}</td>
              ))}
            </tr>
            <tr>
              <th scope="row">Ink area</th>
              {table.plates.map((plate) => (
                <td key={plate.name}>{areaText(plate.ink_area_mm2)}</td>
              ))}
            </tr>
          </tfoot>
        </table>
      </div>
      <SectionCaption>
        Rendered with {table.colour_profile}. The document's figure weighs each page by its area; the ink area is
        the plate's ink as solid ink.
        {failed > 0 && ` ${pagesText(failed)} could not be rendered and ${failed === 1 ? "is" : "are"} left out.`}
      </SectionCaption>
    </>
  );
}
