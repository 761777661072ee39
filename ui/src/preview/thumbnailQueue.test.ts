import { afterEach, describe, expect, it, vi } from "vitest";
import { holdThumbnails, pageViewHoldLimitMs, queueThumbnail } from "./thumbnailQueue";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

/** A job that records its start and finishes when the test says so. */
function job(log: string[], name: string) {
  let finish = () => {};
  const run = () =>
    new Promise<void>((resolve) => {
      log.push(name);
      finish = resolve;
    });
  return { run, finish: () => finish() };
}

afterEach(() => {
  vi.useRealTimers();
});

describe("the thumbnail queue", () => {
  it("draws one thumbnail at a time, in the order asked", async () => {
    const log: string[] = [];
    const [a, b] = [job(log, "a"), job(log, "b")];
    queueThumbnail(a.run);
    queueThumbnail(b.run);
    expect(log).toEqual(["a"]);
    a.finish();
    await flush();
    expect(log).toEqual(["a", "b"]);
    b.finish();
    await flush();
  });

  it("waits while the page view holds it, and goes on when released", async () => {
    const log: string[] = [];
    const release = holdThumbnails();
    const a = job(log, "a");
    queueThumbnail(a.run);
    expect(log).toEqual([]);
    release();
    release();
    expect(log).toEqual(["a"]);
    a.finish();
    await flush();
  });

  it("is held back at most a few seconds, so a page that never draws cannot starve it", async () => {
    vi.useFakeTimers();
    const log: string[] = [];
    holdThumbnails();
    const a = job(log, "a");
    queueThumbnail(a.run);
    vi.advanceTimersByTime(pageViewHoldLimitMs - 1);
    expect(log).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(log).toEqual(["a"]);
    a.finish();
  });

  it("frees the queue when a running thumbnail is cancelled, even if pdf.js never answers", async () => {
    const log: string[] = [];
    const stuck = job(log, "stuck");
    const next = job(log, "next");
    const cancel = queueThumbnail(stuck.run);
    const cancelWaiting = queueThumbnail(job(log, "dropped").run);
    queueThumbnail(next.run);
    cancelWaiting();
    cancel();
    await flush();
    expect(log).toEqual(["stuck", "next"]);
    next.finish();
    await flush();
  });
});
