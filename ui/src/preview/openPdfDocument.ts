// Opening a granted PDF for drawing: pdf.js reads it through byte ranges that
// the core serves, 1 MiB at a time, and only the ranges the shown pages need.
import { errorText, type Invoke } from "../bridge";
import { loadDocument, type PDFDocumentProxy } from "./pdfjs";
import { BridgeRangeTransport, maxRangeBytes } from "./rangeTransport";

export const unsupportedLengthMessage = "This PDF has an unsupported file length.";

/** A length pdf.js can be given: a positive integer the page represents exactly. */
export function isSupportedLength(length: unknown): length is number {
  return typeof length === "number" && Number.isSafeInteger(length) && length > 0;
}

/**
 * Resolves with the open document, or rejects with an error text: the first
 * failed read's own text when a range could not be read. Aborting the signal
 * ends the loading at once. A read that fails once the document is open ends
 * it too (pdf.js would wait for those bytes for ever), and `onLateFailure`
 * hears why.
 */
export async function openPdfDocument(
  path: string,
  invoke: Invoke,
  signal?: AbortSignal,
  onLateFailure: (message: string) => void = () => {},
): Promise<PDFDocumentProxy> {
  const length = await invoke("pdf_file_size", { path });
  if (!isSupportedLength(length)) throw unsupportedLengthMessage;
  if (signal?.aborted) throw "Opening the preview was cancelled.";

  let destroy = () => {};
  let opened = false;
  const transport = new BridgeRangeTransport(path, length, invoke, () => {
    destroy();
    if (opened && transport.failure !== null) onLateFailure(transport.failure);
  });
  const task = loadDocument({
    range: transport,
    rangeChunkSize: maxRangeBytes,
    disableAutoFetch: true,
    disableStream: true,
  });
  destroy = () => void task.destroy();
  signal?.addEventListener("abort", destroy, { once: true });
  try {
    const document = await task.promise;
    opened = true;
    return document;
  } catch (error) {
    throw transport.failure ?? errorText(error);
  } finally {
    signal?.removeEventListener("abort", destroy);
  }
}
