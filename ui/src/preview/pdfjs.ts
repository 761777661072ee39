// pdf.js as the page uses it: the worker script from the page's own assets,
// one worker for the page's life, and the locations of the data files pdf.js
// loads on demand (all on the page's origin).
import { getDocument, GlobalWorkerOptions, PDFDataRangeTransport, PDFWorker } from "pdfjs-dist";
import type { DocumentInitParameters, PDFDocumentLoadingTask } from "pdfjs-dist/types/src/display/api";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";

export { PDFDataRangeTransport };
export type { PDFDocumentLoadingTask, PDFDocumentProxy, PDFPageProxy, PageViewport, RenderTask } from "pdfjs-dist";

GlobalWorkerOptions.workerSrc = workerUrl;

let worker: PDFWorker | null = null;

/** Every document shares one worker, so opening another file does not start a new one. */
function sharedWorker(): PDFWorker {
  if (!worker || worker.destroyed) worker = new PDFWorker();
  return worker;
}

/** Starts the worker now, so its script is loaded and parsed before the first file is opened. */
export function startPdfWorker(): void {
  sharedWorker();
}

function assetFolder(name: string): string {
  return new URL(`/assets/pdfjs/${name}/`, document.baseURI).href;
}

export type RangeLoadParameters = Pick<
  DocumentInitParameters,
  "range" | "rangeChunkSize" | "disableAutoFetch" | "disableStream"
>;

export function loadDocument(parameters: RangeLoadParameters): PDFDocumentLoadingTask {
  return getDocument({
    ...parameters,
    worker: sharedWorker(),
    standardFontDataUrl: assetFolder("standard_fonts"),
    cMapUrl: assetFolder("cmaps"),
    cMapPacked: true,
    wasmUrl: assetFolder("wasm"),
    // The page's content security policy does not allow WebAssembly: pdf.js
    // then decodes with its plain JavaScript decoders.
    useWasm: false,
  });
}
