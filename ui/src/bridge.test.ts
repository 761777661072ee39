import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke, invokeBytes, listen, rejectionText } from "./bridge";

afterEach(() => vi.unstubAllGlobals());

function answer(status: number, body: BodyInit, contentType: string) {
  const fetchMock = vi.fn(async () => new Response(body, { status, headers: { "Content-Type": contentType } }));
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

describe("invoke", () => {
  it("posts the arguments as JSON to /ipc/NAME and answers the JSON result", async () => {
    const fetchMock = answer(200, JSON.stringify("/a b-edited.pdf"), "application/json");
    await expect(invoke("choose_spot_destination", { path: "/a b.pdf" })).resolves.toBe("/a b-edited.pdf");
    expect(fetchMock).toHaveBeenCalledWith("/ipc/choose_spot_destination", expect.objectContaining({
      method: "POST",
      body: JSON.stringify({ path: "/a b.pdf" }),
    }));
  });

  it("answers raw bytes as an ArrayBuffer", async () => {
    answer(200, new Uint8Array([37, 80, 68, 70]), "application/octet-stream");
    const bytes = (await invoke("read_pdf_range", { path: "/a.pdf", begin: 0, end: 4 })) as ArrayBuffer;
    expect([...new Uint8Array(bytes)]).toEqual([37, 80, 68, 70]);
  });

  it.each([
    [400, JSON.stringify("Choose this PDF in Veltrine first."), "Choose this PDF in Veltrine first."],
    [404, JSON.stringify("Unknown command: nope."), "Unknown command: nope."],
    [500, "Internal failure", "Internal failure"],
  ])("rejects a %i answer with its error text", async (status, body, text) => {
    answer(status, body, "application/json");
    await expect(invoke("inspect_pdf", { path: "/a.pdf" })).rejects.toBe(text);
  });

  it("rejects with the message when the request cannot be made", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => Promise.reject(new TypeError("Failed to fetch"))));
    await expect(invoke("choose_pdfs")).rejects.toBe("Failed to fetch");
  });
});

describe("invokeBytes", () => {
  /** An answer whose body comes in `pieces`, then fails when `failAfter` is set. */
  function streamed(pieces: number[][], headers: Record<string, string>, failAfter = false) {
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        for (const piece of pieces) controller.enqueue(Uint8Array.from(piece));
        if (failAfter) controller.error(new TypeError("network error"));
        else controller.close();
      },
    });
    vi.stubGlobal("fetch", vi.fn(async () => new Response(body, { status: 200, headers })));
  }

  it("hands the answer over piece by piece, in order, with its length when declared", async () => {
    for (const [headers, length] of [
      [{ "Content-Type": "application/octet-stream", "Content-Length": "5" }, 5],
      [{ "Content-Type": "application/octet-stream" }, null],
    ] as const) {
      streamed([[1, 2], [3], [4, 5]], headers);
      const seen: [number[], number | null][] = [];
      await invokeBytes("read_packed_separation_plates", { handle: "plates-1" }, (bytes, declared) =>
        seen.push([[...bytes], declared]),
      );
      expect(seen).toEqual([
        [[1, 2], length],
        [[3], length],
        [[4, 5], length],
      ]);
    }
  });

  it("rejects with the error text, with the network's message, or with what the receiver threw", async () => {
    answer(400, JSON.stringify("These plates are no longer kept. Render the page's separations again."), "application/json");
    const ignore = () => {};
    await expect(invokeBytes("read_packed_separation_plates", { handle: "plates-1" }, ignore)).rejects.toBe(
      "These plates are no longer kept. Render the page's separations again.",
    );
    streamed([[1]], { "Content-Type": "application/octet-stream" }, true);
    await expect(invokeBytes("read_packed_separation_plates", { handle: "plates-1" }, ignore)).rejects.toBe(
      "network error",
    );
    streamed([[1], [2]], { "Content-Type": "application/octet-stream" });
    const pieces: number[] = [];
    const refusing = (bytes: Uint8Array) => {
      pieces.push(bytes[0]);
      throw "Damaged.";
    };
    await expect(invokeBytes("read_packed_separation_plates", { handle: "plates-1" }, refusing)).rejects.toBe(
      "Damaged.",
    );
    expect(pieces).toEqual([1]);
  });
});

describe("rejectionText", () => {
  it.each([
    ['"A sentence."', "A sentence."],
    ['{"error":1}', '{"error":1}'],
    ["not json", "not json"],
  ])("%s", (body, text) => {
    expect(rejectionText(body)).toBe(text);
  });
});

describe("events from the app's shell", () => {
  it("reach the listeners of their name until they unsubscribe", () => {
    const handler = vi.fn();
    const other = vi.fn();
    const stop = listen("veltrine://drop-pdfs", handler);
    listen("veltrine://open", other);
    window.__veltrineEvent!("veltrine://drop-pdfs", { Ok: ["/a.pdf"] });
    expect(handler).toHaveBeenCalledWith({ Ok: ["/a.pdf"] });
    expect(other).not.toHaveBeenCalled();
    stop();
    window.__veltrineEvent!("veltrine://drop-pdfs", null);
    expect(handler).toHaveBeenCalledTimes(1);
  });

  it("keep the files handed over at start for the first listener, and only those", async () => {
    window.__veltrineEvent!("veltrine://open-paths", { paths: ["/a.pdf"], errors: [] });
    window.__veltrineEvent!("veltrine://open-paths", { paths: ["/b.pdf"], errors: [] });
    window.__veltrineEvent!("veltrine://open", null);
    const first = vi.fn();
    const opened = vi.fn();
    const stopFirst = listen("veltrine://open-paths", first);
    listen("veltrine://open", opened);
    await Promise.resolve();
    expect(first.mock.calls).toEqual([[{ paths: ["/a.pdf"], errors: [] }], [{ paths: ["/b.pdf"], errors: [] }]]);
    expect(opened).not.toHaveBeenCalled();

    const second = vi.fn();
    listen("veltrine://open-paths", second);
    await Promise.resolve();
    expect(second).not.toHaveBeenCalled();
    window.__veltrineEvent!("veltrine://open-paths", { paths: ["/c.pdf"], errors: [] });
    expect(first).toHaveBeenCalledTimes(3);
    expect(second).toHaveBeenCalledWith({ paths: ["/c.pdf"], errors: [] });
    stopFirst();
  });

  // Last: it leaves a fresh copy of the bridge installed on the window.
  it("sent before the bridge's script ran are taken over from the window", async () => {
    vi.resetModules();
    window.__veltrineEarlyEvents = [
      ["veltrine://open-paths", { paths: ["/early.pdf"], errors: [] }],
      ["veltrine://open", null],
    ];
    const fresh = await import("./bridge");
    expect(window.__veltrineEarlyEvents).toBeUndefined();
    const handler = vi.fn();
    fresh.listen("veltrine://open-paths", handler);
    await Promise.resolve();
    expect(handler.mock.calls).toEqual([[{ paths: ["/early.pdf"], errors: [] }]]);
  });
});
