// The composite of the plates that are on, over the page's rendered area,
// with the heat overlay above the ink limit and the keyboard's cross-hair.
// Pointing at it, or moving the cross-hair with the arrow keys, reads the
// ink there.
import { type KeyboardEvent, type PointerEvent, useEffect, useLayoutEffect, useRef } from "react";
import { useStore } from "../../state/store";
import type { ViewportLike } from "../viewportMapping";
import { mapRect } from "../viewportMapping";
import { drawComposite, drawHeat } from "./drawSeparations";
import { inkAt, platePixel } from "./inkAt";
import type { InkReadoutStore } from "./inkReadoutStore";
import { nextTask } from "./nextTask";
import { releaseCanvas } from "./separationsMemory";
import type { SeparationsPicture } from "./separationsPicture";
import { separationsDrawnMark } from "./useSeparations";

/** The cross-hair's step per arrow key, in millimetres; ten times that with Shift. */
export const crossHairStepMm = 1;

export function SeparationsLayer({
  picture,
  viewport,
  platesOff,
  limitPercent,
  readout,
  readoutId,
  picturesMade,
}: {
  picture: SeparationsPicture;
  /** The plates' pictures are made: the view draws from them from now on. */
  picturesMade: boolean;
  viewport: ViewportLike;
  platesOff: ReadonlySet<string>;
  limitPercent: number;
  readout: InkReadoutStore;
  readoutId: string;
}) {
  // The composite's canvas is put in here, not made by React: a picture may
  // bring a canvas made ready while it was rendered.
  const compositeHolderRef = useRef<HTMLDivElement>(null);
  const heatRef = useRef<HTMLCanvasElement>(null);
  const pointer = useStore(readout, (state) => state.pointer);
  const { width, height } = picture.render;

  // Drawn again from the plates' pictures once they are made, so that every
  // composite from then on comes the same way.
  useLayoutEffect(() => {
    const holder = compositeHolderRef.current;
    if (!holder) return;
    const canvas = compositeCanvas(holder, picture);
    drawComposite(canvas, picture, (name) => !platesOff.has(name));
    canvas.dataset.drawn = "true";
    performance.mark(separationsDrawnMark, { detail: { page: picture.page, dpi: picture.dpi } });
  }, [picture, platesOff, picturesMade]);

  // Once the composite's frame is drawn: the overlay's work (the total ink
  // of every pixel) would otherwise hold that frame back.
  useEffect(() => {
    const canvas = heatRef.current;
    if (!canvas) return;
    let wanted = true;
    const frame = requestAnimationFrame(() => {
      void nextTask().then(() => {
        if (wanted) canvas.dataset.over = String(drawHeat(canvas, picture, limitPercent));
      });
    });
    return () => {
      wanted = false;
      cancelAnimationFrame(frame);
    };
  }, [picture, limitPercent]);

  // Another page or resolution: the reading is read again at the same place.
  useLayoutEffect(() => {
    const { pointer } = readout.get();
    if (!pointer) return;
    const x = Math.min(width - 1, pointer.x);
    const y = Math.min(height - 1, pointer.y);
    readout.set({ pointer: { ...pointer, x, y, reading: inkAt(inkSource(picture), x, y) } });
  }, [picture, readout, width, height]);

  const box = mapRect(viewport, picture.render.rendered);

  function read(x: number, y: number, byKeyboard: boolean) {
    readout.set({ pointer: { x, y, byKeyboard, reading: inkAt(inkSource(picture), x, y) } });
  }

  function onPointerMove(event: PointerEvent<HTMLDivElement>) {
    const bounds = event.currentTarget.getBoundingClientRect();
    const pixel = platePixel(
      picture.render,
      (event.clientX - bounds.left) / bounds.width,
      (event.clientY - bounds.top) / bounds.height,
    );
    if (pixel) read(pixel.x, pixel.y, false);
  }

  function onKeyDown(event: KeyboardEvent<HTMLDivElement>) {
    const moves: Record<string, [number, number]> = {
      ArrowLeft: [-1, 0],
      ArrowRight: [1, 0],
      ArrowUp: [0, -1],
      ArrowDown: [0, 1],
    };
    const move = moves[event.key];
    if (!move || event.metaKey || event.ctrlKey || event.altKey) return;
    // The arrows move the cross-hair here, not the pages.
    event.preventDefault();
    event.stopPropagation();
    const step = Math.max(1, Math.round((picture.dpi / 25.4) * crossHairStepMm * (event.shiftKey ? 10 : 1)));
    const from = readout.get().pointer ?? { x: Math.floor(width / 2), y: Math.floor(height / 2) };
    const started = readout.get().pointer?.byKeyboard === true;
    const x = started ? Math.min(width - 1, Math.max(0, from.x + move[0] * step)) : from.x;
    const y = started ? Math.min(height - 1, Math.max(0, from.y + move[1] * step)) : from.y;
    read(x, y, true);
  }

  return (
    <div
      className="separations-layer"
      style={{ left: box.left, top: box.top, width: box.width, height: box.height }}
      tabIndex={0}
      role="application"
      aria-roledescription="separations"
      aria-label={`Separations of page ${picture.page}: the arrow keys move a cross-hair and the ink under it is read out.`}
      aria-describedby={readoutId}
      data-page={picture.page}
      data-dpi={picture.dpi}
      data-pictures={picturesMade ? "made" : "coming"}
      onPointerMove={onPointerMove}
      onKeyDown={onKeyDown}
    >
      <div ref={compositeHolderRef} className="separations-composite-holder" />
      <canvas ref={heatRef} className="separations-heat" aria-hidden="true" />
      {pointer?.byKeyboard && (
        <div
          className="separations-crosshair"
          aria-hidden="true"
          style={{ left: `${((pointer.x + 0.5) / width) * 100}%`, top: `${((pointer.y + 0.5) / height) * 100}%` }}
        />
      )}
    </div>
  );
}

/**
 * The canvas in `holder` to draw the composite on: the one `picture` brought
 * made ready, else the one there, else a new one.
 */
function compositeCanvas(holder: HTMLDivElement, picture: SeparationsPicture): HTMLCanvasElement {
  const shown = holder.firstElementChild;
  const brought = picture.compositeCanvas;
  if (brought) {
    picture.compositeCanvas = null;
    brought.className = "separations-composite";
    holder.replaceChildren(brought);
    if (shown instanceof HTMLCanvasElement) releaseCanvas(shown);
    return brought;
  }
  if (shown instanceof HTMLCanvasElement) return shown;
  const made = document.createElement("canvas");
  made.className = "separations-composite";
  holder.replaceChildren(made);
  return made;
}

function inkSource(picture: SeparationsPicture) {
  return {
    width: picture.render.width,
    height: picture.render.height,
    plates: picture.plates.map((plate) => ({
      name: plate.figures.name,
      inTotal: plate.figures.in_total_ink,
      ink: plate.ink,
    })),
  };
}
