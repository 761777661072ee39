// The separations view's panel: the soft-proof line naming the colour
// profile, the plates with their coverage and a switch each, quick choices,
// the ink limit for the heat overlay, and the ink under the pointer.
import { LoaderCircle } from "lucide-react";
import type { PlateFigures } from "../../contract/generated";
import { formatNumber } from "../../format";
import { useStore } from "../../state/store";
import type { PlateChoice } from "../../state/viewActions";
import { cssColour, plateColour } from "./inkColours";
import { inkReadingText } from "./inkAt";
import type { InkReadoutStore } from "./inkReadoutStore";
import type { SeparationsPicture } from "./separationsPicture";
import "./separations.css";


const choiceLabels: Record<PlateChoice, string> = { all: "All", process: "Process", spot: "Spot" };

export function SeparationsPanel({
  picture,
  loadingDpi,
  platesOff,
  limitPercent,
  readout,
  readoutId,
  onPlateShown,
  onChoosePlates,
  onLimitChange,
}: {
  picture: SeparationsPicture | null;
  loadingDpi: number | null;
  platesOff: ReadonlySet<string>;
  /** The limit in the field; null while it is the profile's. */
  limitPercent: number | null;
  readout: InkReadoutStore;
  readoutId: string;
  onPlateShown: (name: string, shown: boolean) => void;
  onChoosePlates: (choice: PlateChoice, plates: readonly PlateFigures[]) => void;
  onLimitChange: (percent: number | null) => void;
}) {
  const separations = picture?.render.separations;
  const profileLimit = separations?.total_ink.limit_percent ?? null;
  return (
    <aside className="separations-panel" aria-label="Separations">
      <p className="separations-proof">
        {separations
          ? `Soft proof on screen, using the colour profile ${separations.colour_profile}.`
          : "Soft proof on screen."}
      </p>
      <p className="separations-resolution" aria-live="polite">
        {picture && `Plates at ${picture.dpi} dpi.`}
        {loadingDpi !== null && (
          <span className="separations-rendering">
            <LoaderCircle size={12} aria-hidden="true" className="spinning" /> Rendering at {loadingDpi} dpi…
          </span>
        )}
      </p>
      {separations && (
        <>
          <div className="separations-choices" role="group" aria-label="Show plates">
            {(Object.keys(choiceLabels) as PlateChoice[]).map((choice) => (
              <button
                key={choice}
                type="button"
                className="separations-choice"
                disabled={choice !== "all" && !separations.plates.some((plate) => plate.kind === choice)}
                onClick={() => onChoosePlates(choice, separations.plates)}
              >
                {choiceLabels[choice]}
              </button>
            ))}
          </div>
          <ul className="plate-list" aria-label="Plates">
            {separations.plates.map((plate) => (
              <li key={plate.name} className="plate-row">
                <label>
                  <input
                    type="checkbox"
                    checked={!platesOff.has(plate.name)}
                    onChange={(event) => onPlateShown(plate.name, event.currentTarget.checked)}
                  />
                  <span
                    className="plate-swatch"
                    style={{ background: cssColour(plateColour(plate)) }}
                    aria-hidden="true"
                  />
                  <span className="plate-name">{plate.name}</span>
                  <span className="plate-kind">{plate.kind === "spot" ? "Spot" : "Process"}</span>
                  <span className="plate-coverage" title="The page's mean coverage">
                    {formatNumber(plate.coverage_percent, 1)} %
                  </span>
                </label>
              </li>
            ))}
          </ul>
          <div className="ink-limit">
            <label>
              <span>Ink limit</span>
              <input
                type="number"
                min={0}
                max={separations.plates.length * 100}
                step={1}
                value={limitPercent ?? profileLimit ?? ""}
                onChange={(event) => {
                  const value = event.currentTarget.valueAsNumber;
                  onLimitChange(Number.isFinite(value) && value >= 0 ? value : null);
                }}
              />
              <span>%</span>
            </label>
            <p className="ink-limit-note">
              Most ink on the page: {formatNumber(separations.total_ink.max_percent, 0)} %. Above the limit is
              shaded and outlined
              {limitPercent !== null && profileLimit !== null && limitPercent !== profileLimit && (
                <>
                  {" "}
                  <button type="button" className="link-button" onClick={() => onLimitChange(null)}>
                    Use the profile's {formatNumber(profileLimit, 0)} %
                  </button>
                </>
              )}
              .
            </p>
          </div>
        </>
      )}
      <InkReadoutLine readout={readout} id={readoutId} />
    </aside>
  );
}

function InkReadoutLine({ readout, id }: { readout: InkReadoutStore; id: string }) {
  const pointer = useStore(readout, (state) => state.pointer);
  return (
    <p className="ink-readout" id={id} role="status" aria-live="polite">
      {pointer ? inkReadingText(pointer.reading) : "Point at the page, or focus it and use the arrow keys, to read its ink."}
    </p>
  );
}
