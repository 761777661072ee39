// The separations of the page in view, rendered at the resolution the zoom
// asks for. A new page renders at once, unless a render asked for before is
// still under way: pages turned one after another then render once they have
// settled, so that the core does not render every page passed over before
// the one that stays. A new resolution or profile renders once the zoom has
// settled, the plates already shown staying until the new ones are ready.
// Plates of another page or document, and all of them when the view is
// left, are let go.
import { type RefObject, useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import type { Invoke, InvokeBytes } from "../../bridge";
import type { SeparationsExpected } from "./separationsMemory";
import { loadSeparations, makePlatePictures, releasePicture, type SeparationsPicture } from "./separationsPicture";

export const separationsSettleMs = 250;

/** Performance marks: the view asked for a page's plates, and their composite was drawn. */
export const separationsRequestedMark = "veltrine:separations-requested";
export const separationsDrawnMark = "veltrine:separations-drawn";

export interface SeparationsWanted {
  path: string;
  page: number;
  dpi: number;
  /** The chosen profile's id: its ink limit makes the render's figures. */
  profile: string | null;
  /** What the render will most likely need: a hint, never a reason to render again. */
  expected?: SeparationsExpected | null;
}

export interface SeparationsState {
  picture: SeparationsPicture | null;
  /** The plates' pictures are made: composites are drawn from them. */
  picturesMade: boolean;
  /** A render is on its way (at the resolution `loadingDpi`). */
  loadingDpi: number | null;
  error: string | null;
}

const idle: SeparationsState = { picture: null, picturesMade: false, loadingDpi: null, error: null };

export function useSeparations(
  wanted: SeparationsWanted | null,
  invoke: Invoke,
  invokeBytes: InvokeBytes,
  platesOff: ReadonlySet<string>,
  /** An element beneath the page, where memory made ready for the composite waits unseen. */
  stage: RefObject<HTMLElement | null>,
): SeparationsState {
  const [state, setState] = useState<SeparationsState>(idle);
  const shown = useRef<{ picture: SeparationsPicture; profile: string | null } | null>(null);
  // Read when a render starts, not a reason to start one.
  const platesOffNow = useRef(platesOff);
  platesOffNow.current = platesOff;
  const expectedNow = useRef(wanted?.expected ?? null);
  expectedNow.current = wanted?.expected ?? null;
  // Renders asked for whose answer has not come, those given up included:
  // the core is still at them.
  const underWay = useRef(0);

  const path = wanted?.path ?? null;
  const page = wanted?.page ?? 0;
  const dpi = wanted?.dpi ?? 0;
  const profile = wanted?.profile ?? null;

  useEffect(() => {
    const current = shown.current;
    const samePage = current !== null && current.picture.path === path && current.picture.page === page;
    if (path === null || !samePage) {
      if (current) releasePicture(current.picture);
      shown.current = null;
      setState(idle);
    }
    if (path === null) return;
    if (samePage && current.picture.dpi === dpi && current.profile === profile) {
      setState((state) => (state.loadingDpi === null ? state : { ...state, loadingDpi: null }));
      return;
    }
    setState((state) => ({ ...state, loadingDpi: dpi, error: null }));
    const controller = new AbortController();
    const start = () => {
      performance.mark(separationsRequestedMark, { detail: { page, dpi } });
      const ready = { expected: expectedNow.current, stage: stage.current };
      underWay.current += 1;
      const loading = loadSeparations({ path, page, dpi }, invoke, invokeBytes, controller.signal, platesOffNow.current, ready);
      const ended = () => {
        underWay.current -= 1;
      };
      loading.then(ended, ended);
      loading.then(
        (picture) => {
          if (controller.signal.aborted) {
            releasePicture(picture);
            return;
          }
          const replaced = shown.current;
          shown.current = { picture, profile };
          // Drawn at once, in this task; from the new plates from here on.
          flushSync(() => setState({ picture, picturesMade: false, loadingDpi: null, error: null }));
          if (replaced) releasePicture(replaced.picture);
          // The plates' pictures, for the composites to come, once this one is on screen.
          const current = () => shown.current?.picture === picture;
          requestAnimationFrame(() => {
            void makePlatePictures(picture, current).then(() => {
              if (current()) setState((state) => (state.picture === picture ? { ...state, picturesMade: true } : state));
            });
          });
        },
        (error: string | null) => {
          if (error === null || controller.signal.aborted) return;
          setState((state) => ({ ...state, loadingDpi: null, error }));
        },
      );
    };
    // A new page starts once this task is over: the view's own layout
    // (its panel shown) is measured before the frame, and may still change
    // the resolution asked for in this same task.
    let timer = 0;
    let cancelled = false;
    if (samePage || underWay.current > 0) {
      timer = window.setTimeout(start, separationsSettleMs);
    } else {
      queueMicrotask(() => {
        if (!cancelled) start();
      });
    }
    return () => {
      window.clearTimeout(timer);
      cancelled = true;
      controller.abort();
    };
  }, [path, page, dpi, profile, invoke, invokeBytes, stage]);

  useEffect(
    () => () => {
      if (shown.current) releasePicture(shown.current.picture);
      shown.current = null;
    },
    [],
  );

  return state;
}
