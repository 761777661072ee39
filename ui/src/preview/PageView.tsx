// The current page, fitted to the viewer and zoomable, with the guides, the
// highlights and the click-to-inspect popover over it; or, in the
// separations view, the composite of its plates with their panel.
import { type MouseEvent, useCallback, useEffect, useId, useMemo, useRef, useState } from "react";
import { usePage, usePageState } from "../page";
import type { PageInfo } from "../report";
import { currentPageRecord, selectedReport } from "../state/pageState";
import { recordPreviewFailure } from "../state/previewDocument";
import { ElementPopover, type PopoverState } from "./ElementPopover";
import { GuidesOverlay } from "./GuidesOverlay";
import { HighlightsOverlay } from "./HighlightsOverlay";
import { inspectAt } from "./inspectAt";
import { useElementSize } from "./useElementSize";
import { usePageLoad } from "./usePageLoad";
import { usePageRender } from "./usePageRender";
import { useZoom } from "./useZoom";
import { fitScale, viewScale, zoomStep } from "./zoom";
import { useDelayedFlag } from "./useDelayedFlag";
import { ViewerNotice } from "./ViewerNotice";
import { ZoomControl } from "./ZoomControl";
import { createInkReadoutStore } from "./separations/inkReadoutStore";
import { SeparationsLayer } from "./separations/SeparationsLayer";
import { SeparationsPanel } from "./separations/SeparationsPanel";
import { expectedSeparations, separationsDpi } from "./separations/separationsDpi";
import { useSeparations } from "./separations/useSeparations";
import "./preview.css";

const initialSurface = { width: 800, height: 650 };
const minSheet = { width: 80, height: 100 };
/** How long opening or loading may take before the view says it is busy. */
export const loadingNoticeDelayMs = 400;

/** Page size at scale 1 as the report gives it, for the sheet while the page loads. */
function reportPageSize(page: PageInfo | null): { width: number; height: number } {
  if (!page) return { width: 612, height: 792 };
  const width = Math.abs(page.crop_box.width) || 612;
  const height = Math.abs(page.crop_box.height) || 792;
  return page.rotation % 180 === 0 ? { width, height } : { width: height, height: width };
}

export function PageView() {
  const { store, invoke, invokeBytes, view } = usePage();
  const pdf = usePageState((state) => state.pdf);
  const pageNumber = usePageState((state) => state.pageNumber);
  const selectedPath = usePageState((state) => state.selectedPath);
  const zoom = usePageState((state) => state.zoom);
  const showBoxes = usePageState((state) => state.showBoxes);
  const highlights = usePageState((state) => state.highlights);
  const report = usePageState(selectedReport);
  const pageRecord = usePageState(currentPageRecord);
  const inspectorVisible = usePageState((state) => state.inspectorVisible);
  const separationsView = usePageState((state) => state.separationsView);
  const platesOff = usePageState((state) => state.platesOff);
  const inkLimit = usePageState((state) => state.inkLimit);
  const profileId = usePageState((state) => state.profiles.choices?.selected ?? null);
  const failure = usePageState((state) =>
    state.previewFailure &&
    state.previewFailure.path === state.selectedPath &&
    (state.previewFailure.page === undefined || state.previewFailure.page === state.pageNumber)
      ? state.previewFailure
      : null,
  );

  const surfaceRef = useRef<HTMLDivElement>(null);
  const sheetRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const separationsStageRef = useRef<HTMLDivElement>(null);
  const zoomRef = useRef<HTMLDivElement>(null);
  // The separations panel takes room from the page as it is shown or hidden.
  const surface = useElementSize(surfaceRef, initialSurface, separationsView);
  const pageFailed = useCallback(
    (failedPage: number, verb: string) => {
      const path = store.get().selectedPath;
      if (path === null) return;
      recordPreviewFailure(store, { path, page: failedPage, message: `Page ${failedPage} could not be ${verb}.` });
    },
    [store],
  );
  const loadFailed = useCallback((failedPage: number) => pageFailed(failedPage, "read"), [pageFailed]);
  const drawFailed = useCallback((failedPage: number) => pageFailed(failedPage, "drawn"), [pageFailed]);
  const loaded = usePageLoad(pdf, pageNumber, loadFailed);

  const viewport = useMemo(() => {
    if (!loaded) return null;
    const natural = loaded.page.getViewport({ scale: 1 });
    const fit = fitScale(natural.width, natural.height, surface.width, surface.height);
    return loaded.page.getViewport({ scale: viewScale(fit, zoom) });
  }, [loaded, surface.width, surface.height, zoom]);

  usePageRender(canvasRef, pdf, loaded, viewport, drawFailed, separationsView);

  const spotInkCount = report?.spot_inks.length ?? 0;
  const separationsWanted = useMemo(() => {
    if (!separationsView || !viewport || !loaded || selectedPath === null) return null;
    const dpi = separationsDpi(
      viewport.scale,
      window.devicePixelRatio,
      viewport.width / viewport.scale,
      viewport.height / viewport.scale,
      4 + spotInkCount,
    );
    const record = pageRecord?.number === loaded.pageNumber ? pageRecord : null;
    const expected = expectedSeparations(record, dpi, spotInkCount);
    return { path: selectedPath, page: loaded.pageNumber, dpi, profile: profileId, expected };
  }, [separationsView, viewport, loaded, selectedPath, profileId, spotInkCount, pageRecord]);
  const separations = useSeparations(separationsWanted, invoke, invokeBytes, platesOff, separationsStageRef);
  const picture = separationsView ? separations.picture : null;
  const readout = useMemo(createInkReadoutStore, []);
  const readoutId = useId();
  useEffect(() => {
    if (!picture) readout.set({ pointer: null });
  }, [picture, readout]);
  const limitPercent = inkLimit ?? picture?.render.separations.total_ink.limit_percent ?? null;
  const separationsBusy = useDelayedFlag(
    separationsView && !picture && separations.error === null,
    loadingNoticeDelayMs,
  );

  const busy = useDelayedFlag(!failure && (!pdf || !loaded), loadingNoticeDelayMs);

  const sheetSize = useMemo(() => {
    if (viewport) return { width: viewport.width, height: viewport.height };
    const natural = reportPageSize(pageRecord);
    const scale = viewScale(fitScale(natural.width, natural.height, surface.width, surface.height), zoom);
    return { width: natural.width * scale, height: natural.height * scale };
  }, [viewport, pageRecord, surface.width, surface.height, zoom]);

  const setZoom = useZoom(store, surfaceRef, sheetRef, zoom, sheetSize);

  const [popover, setPopover] = useState<PopoverState | null>(null);
  const closePopover = useCallback(() => setPopover(null), []);
  // The popover points at a spot of the page: when the page moves under it
  // (another page, zoom, the inspector shown or hidden, the window resized),
  // it closes.
  useEffect(closePopover, [
    pageNumber,
    selectedPath,
    zoom,
    inspectorVisible,
    surface.width,
    surface.height,
    closePopover,
  ]);
  useEffect(() => {
    if (!popover) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") closePopover();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [popover, closePopover]);

  function onCanvasClick(event: MouseEvent<HTMLCanvasElement>) {
    if (!viewport || !report) return;
    setPopover(
      inspectAt({ canvas: event.currentTarget, clientX: event.clientX, clientY: event.clientY }, report, pageNumber, viewport),
    );
  }

  return (
    <div className={separationsView ? "pdf-viewer with-separations" : "pdf-viewer"} data-page-number={pageNumber}>
      <div className="pdf-surface" ref={surfaceRef} onScroll={closePopover}>
        <div className="pdf-stage">
          <div
            className="pdf-sheet"
            ref={sheetRef}
            style={{
              width: Math.max(minSheet.width, sheetSize.width),
              height: Math.max(minSheet.height, sheetSize.height),
            }}
          >
            {/* Beneath the sheet's paper: where the composite's canvas waits, unseen, while its plates render. */}
            <div className="separations-stage" ref={separationsStageRef} aria-hidden="true" />
            {/* Its pixel size is set only when a render is copied in: until then
                it keeps its previous picture, stretched to the new size. */}
            <canvas
              key={loaded?.serial ?? "waiting"}
              ref={canvasRef}
              className={picture ? "pdf-canvas under-separations" : "pdf-canvas"}
              data-page={loaded?.pageNumber}
              title="Click to inspect colour"
              style={{ width: sheetSize.width, height: sheetSize.height }}
              onClick={onCanvasClick}
            />
            {viewport && picture && limitPercent !== null && (
              <SeparationsLayer
                picture={picture}
                viewport={viewport}
                platesOff={platesOff}
                limitPercent={limitPercent}
                readout={readout}
                readoutId={readoutId}
                picturesMade={separations.picturesMade}
              />
            )}
            {viewport && showBoxes && pageRecord && <GuidesOverlay page={pageRecord} viewport={viewport} />}
            {viewport && <HighlightsOverlay highlights={highlights} pageNumber={pageNumber} viewport={viewport} />}
          </div>
        </div>
      </div>
      {failure ? (
        <ViewerNotice
          tone="error"
          heading={failure.page === undefined ? "This PDF cannot be previewed" : "This page cannot be shown"}
          text={failure.message}
        />
      ) : busy ? (
        <ViewerNotice tone="busy" heading={pdf ? `Loading page ${pageNumber}…` : "Opening the preview…"} />
      ) : separationsView && separations.error !== null ? (
        <ViewerNotice tone="error" heading="The separations cannot be shown" text={separations.error} />
      ) : (
        separationsBusy && <ViewerNotice tone="busy" heading={`Rendering the separations of page ${pageNumber}…`} />
      )}
      {separationsView && (
        <SeparationsPanel
          picture={picture}
          loadingDpi={separations.loadingDpi}
          platesOff={platesOff}
          limitPercent={inkLimit}
          readout={readout}
          readoutId={readoutId}
          onPlateShown={view.setPlateShown}
          onChoosePlates={view.choosePlates}
          onLimitChange={view.setInkLimit}
        />
      )}
      <ZoomControl
        ref={zoomRef}
        zoom={zoom}
        onZoomOut={() => setZoom(store.get().zoom - zoomStep)}
        onZoomIn={() => setZoom(store.get().zoom + zoomStep)}
        onFit={() => setZoom(1)}
      />
      {popover && <ElementPopover popover={popover} onClose={closePopover} avoidRef={zoomRef} />}
    </div>
  );
}
