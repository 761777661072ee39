// pdf.js's byte-range transport, answered by the core's "read_pdf_range".
import { errorText, type Invoke } from "../bridge";
import { maxRangeBytes } from "../contract/generated";
import { PDFDataRangeTransport } from "./pdfjs";

/** The most one "read_pdf_range" call may carry. */
export { maxRangeBytes };

export const incompleteRangeMessage = "The PDF's bytes arrived incomplete.";

/** How many parts of one long request are read at the same time. */
export const rangeReadsInFlight = 4;

/**
 * The bytes of [begin, end) of the file. pdf.js asks for runs of several
 * chunks in one request; the core serves at most 1 MiB per call, so longer
 * requests are read in parts, a few at a time, and joined. The first failed
 * part fails the whole request, and no further part is asked for.
 */
export async function readPdfRange(invoke: Invoke, path: string, begin: number, end: number): Promise<Uint8Array> {
  const starts: number[] = [];
  for (let at = begin; at < end; at += maxRangeBytes) starts.push(at);
  const parts: Uint8Array[] = new Array(starts.length);
  let next = 0;
  let failed = false;
  async function reader(): Promise<void> {
    while (!failed && next < starts.length) {
      const index = next++;
      const at = starts[index];
      try {
        const part = await invoke("read_pdf_range", { path, begin: at, end: Math.min(end, at + maxRangeBytes) });
        parts[index] = part instanceof ArrayBuffer ? new Uint8Array(part) : new Uint8Array(0);
      } catch (error) {
        failed = true;
        throw error;
      }
    }
  }
  await Promise.all(Array.from({ length: Math.min(rangeReadsInFlight, starts.length) }, reader));
  const total = parts.reduce((sum, part) => sum + part.byteLength, 0);
  if (total !== end - begin) throw incompleteRangeMessage;
  if (parts.length === 1) return parts[0];
  const bytes = new Uint8Array(total);
  let offset = 0;
  for (const part of parts) {
    bytes.set(part, offset);
    offset += part.byteLength;
  }
  return bytes;
}

export class BridgeRangeTransport extends PDFDataRangeTransport {
  /** The first failed read's own error text. */
  failure: string | null = null;
  private aborted = false;
  private readonly path: string;
  private readonly invoke: Invoke;
  private readonly onFailure: () => void;

  constructor(path: string, length: number, invoke: Invoke, onFailure: () => void) {
    // No initial data, and complete from the start: nothing is streamed.
    super(length, null, true);
    this.path = path;
    this.invoke = invoke;
    this.onFailure = onFailure;
  }

  override requestDataRange(begin: number, end: number): void {
    readPdfRange(this.invoke, this.path, begin, end).then(
      (bytes) => {
        if (!this.aborted) this.onDataRange(begin, bytes);
      },
      (error: unknown) => {
        if (this.aborted) return;
        this.failure ??= errorText(error);
        this.onFailure();
      },
    );
  }

  override abort(): void {
    this.aborted = true;
  }
}
