import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeInvoke } from "../testing/fakeInvoke";

// pdf.js itself is replaced by a loading task that asks the transport for
// the ranges a test names and resolves once they have all arrived.
const pdfjs = vi.hoisted(() => {
  class FakeRangeTransport {
    length: number;
    initialData: Uint8Array | null;
    progressiveDone: boolean;
    received: { begin: number; bytes: Uint8Array }[] = [];
    constructor(length: number, initialData: Uint8Array | null, progressiveDone = false) {
      this.length = length;
      this.initialData = initialData;
      this.progressiveDone = progressiveDone;
    }
    onDataRange(begin: number, bytes: Uint8Array) {
      this.received.push({ begin, bytes });
    }
    requestDataRange(_begin: number, _end: number) {}
    abort() {}
  }
  return { FakeRangeTransport, wanted: [] as [number, number][], lastParameters: null as unknown, destroyed: 0 };
});

vi.mock("./pdfjs", () => ({
  PDFDataRangeTransport: pdfjs.FakeRangeTransport,
  loadDocument(parameters: { range: InstanceType<typeof pdfjs.FakeRangeTransport> }) {
    pdfjs.lastParameters = parameters;
    const transport = parameters.range;
    let settle: { resolve: (value: unknown) => void; reject: (error: unknown) => void };
    const promise = new Promise((resolve, reject) => (settle = { resolve, reject }));
    for (const [begin, end] of pdfjs.wanted) transport.requestDataRange(begin, end);
    const timer = setInterval(() => {
      if (transport.received.length === pdfjs.wanted.length) {
        clearInterval(timer);
        settle.resolve({ transport });
      }
    }, 1);
    return {
      promise,
      destroy: async () => {
        pdfjs.destroyed += 1;
        clearInterval(timer);
        settle.reject(new Error("Loading aborted"));
      },
    };
  },
}));

const { openPdfDocument, unsupportedLengthMessage } = await import("./openPdfDocument");

const mib = 1_048_576;

/** A core whose file holds byte i = i mod 251, or that fails reads from `failAt` on. */
function fakeCore(length: unknown, failAt = Number.POSITIVE_INFINITY) {
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const answer = (name: string, args: Record<string, unknown>) => {
    calls.push({ name, args });
    if (name === "pdf_file_size") return length;
    const begin = args.begin as number;
    const end = args.end as number;
    if (end - begin > mib) throw "Invalid PDF byte range.";
    if (end > failAt) throw "PDF byte range exceeds the file size.";
    const bytes = new Uint8Array(end - begin);
    for (let index = 0; index < bytes.length; index += 1) bytes[index] = (begin + index) % 251;
    return bytes.buffer;
  };
  return { invoke: fakeInvoke(answer), answer, calls };
}

beforeEach(() => {
  pdfjs.wanted = [];
  pdfjs.destroyed = 0;
});

describe("openPdfDocument", () => {
  it.each([[0], [-5], [1.5], [2 ** 53], ["12"], [null]])("refuses a file length of %s without reading", async (length) => {
    const core = fakeCore(length);
    await expect(openPdfDocument("/a.pdf", core.invoke)).rejects.toBe(unsupportedLengthMessage);
    expect(core.calls.map((call) => call.name)).toEqual(["pdf_file_size"]);
  });

  it("opens with 1 MiB chunks, no background fetching and no streaming", async () => {
    pdfjs.wanted = [[0, 1000]];
    await openPdfDocument("/a.pdf", fakeCore(1000).invoke);
    expect(pdfjs.lastParameters).toMatchObject({ rangeChunkSize: mib, disableAutoFetch: true, disableStream: true });
    const transport = (pdfjs.lastParameters as { range: InstanceType<typeof pdfjs.FakeRangeTransport> }).range;
    expect([transport.length, transport.initialData, transport.progressiveDone]).toEqual([1000, null, true]);
  });

  it("reads a request longer than 1 MiB in calls of at most 1 MiB and hands pdf.js one buffer", async () => {
    const length = 5 * mib;
    const core = fakeCore(length);
    pdfjs.wanted = [[mib, mib + 2 * mib + 500]];
    const document = (await openPdfDocument("/big.pdf", core.invoke)) as unknown as {
      transport: InstanceType<typeof pdfjs.FakeRangeTransport>;
    };
    const reads = core.calls.filter((call) => call.name === "read_pdf_range").map((call) => [call.args.begin, call.args.end]);
    expect(reads).toEqual([
      [mib, 2 * mib],
      [2 * mib, 3 * mib],
      [3 * mib, 3 * mib + 500],
    ]);
    const [answer] = document.transport.received;
    expect(answer.begin).toBe(mib);
    expect(answer.bytes.length).toBe(2 * mib + 500);
    expect([answer.bytes[0], answer.bytes[mib], answer.bytes.at(-1)]).toEqual([
      mib % 251,
      (2 * mib) % 251,
      (3 * mib + 499) % 251,
    ]);
  });

  it("keeps at most four reads of one long request in flight, and joins them in order", async () => {
    const length = 20 * mib;
    const core = fakeCore(length);
    let inFlight = 0;
    let most = 0;
    const counted = fakeInvoke(async (name, args) => {
      inFlight += 1;
      most = Math.max(most, inFlight);
      try {
        await new Promise((resolve) => setTimeout(resolve, 1));
        return core.answer(name, args);
      } finally {
        inFlight -= 1;
      }
    });
    pdfjs.wanted = [[0, length]];
    const document = (await openPdfDocument("/huge.pdf", counted)) as unknown as {
      transport: InstanceType<typeof pdfjs.FakeRangeTransport>;
    };
    expect(most).toBe(4);
    const [answer] = document.transport.received;
    expect(answer.bytes.length).toBe(length);
    expect([answer.bytes[7 * mib], answer.bytes.at(-1)]).toEqual([(7 * mib) % 251, (length - 1) % 251]);
  });

  it("stops asking for the parts of a request once one part failed", async () => {
    const core = fakeCore(20 * mib, 2 * mib);
    pdfjs.wanted = [[0, 20 * mib]];
    await expect(openPdfDocument("/shrunk.pdf", core.invoke)).rejects.toBe("PDF byte range exceeds the file size.");
    expect(core.calls.filter((call) => call.name === "read_pdf_range").length).toBeLessThanOrEqual(4 + 3);
  });

  it("tells a read that fails after the document opened, and ends the document", async () => {
    pdfjs.wanted = [[0, mib]];
    const heard: string[] = [];
    const document = (await openPdfDocument("/shrunk.pdf", fakeCore(3 * mib, 2 * mib).invoke, undefined, (text) =>
      heard.push(text),
    )) as unknown as { transport: InstanceType<typeof pdfjs.FakeRangeTransport> };
    document.transport.requestDataRange(2 * mib, 3 * mib);
    await vi.waitFor(() => expect(heard).toEqual(["PDF byte range exceeds the file size."]));
    expect(pdfjs.destroyed).toBe(1);
  });

  it("ends the loading when a read fails, with the read's own error", async () => {
    pdfjs.wanted = [
      [0, mib],
      [2 * mib, 3 * mib],
    ];
    await expect(openPdfDocument("/shrunk.pdf", fakeCore(3 * mib, 2 * mib).invoke)).rejects.toBe(
      "PDF byte range exceeds the file size.",
    );
    expect(pdfjs.destroyed).toBe(1);
  });

  it("stops loading when the selection moves on", async () => {
    pdfjs.wanted = [[0, 10]];
    const controller = new AbortController();
    const core = fakeCore(100);
    const slowSize = fakeInvoke((name, args) => {
      const answer = core.answer(name, args);
      return name === "pdf_file_size" ? answer : new Promise(() => {});
    });
    const opening = openPdfDocument("/a.pdf", slowSize, controller.signal);
    await vi.waitFor(() => expect(core.calls.length).toBe(2));
    controller.abort();
    await expect(opening).rejects.toBe("Loading aborted");
    expect(pdfjs.destroyed).toBe(1);
  });
});
