// Thumbnails are drawn one at a time, and only while the page view is not
// loading or drawing its own page: the page the user looks at comes first,
// both for the worker's time and for the bytes read from the file.

type Job = (signal: AbortSignal) => Promise<void>;

/** The page view holds off thumbnails at most this long, so a page that never draws cannot starve them. */
export const pageViewHoldLimitMs = 3000;

interface Entry {
  job: Job;
  controller: AbortController;
}

let holds = 0;
let running = false;
const waiting: Entry[] = [];

function pump(): void {
  if (running || holds > 0) return;
  const next = waiting.shift();
  if (!next) return;
  running = true;
  const { signal } = next.controller;
  // A cancelled job frees the queue at once, even if pdf.js never answers
  // for a document that has been released meanwhile.
  const cancelled = new Promise<void>((resolve) => signal.addEventListener("abort", () => resolve(), { once: true }));
  Promise.race([next.job(signal), cancelled])
    .catch(() => {})
    .finally(() => {
      running = false;
      pump();
    });
}

/** Queues a thumbnail's drawing; the returned function cancels it, waiting or running. */
export function queueThumbnail(job: Job): () => void {
  const entry = { job, controller: new AbortController() };
  waiting.push(entry);
  pump();
  return () => {
    const index = waiting.indexOf(entry);
    if (index >= 0) waiting.splice(index, 1);
    entry.controller.abort();
  };
}

/** Holds thumbnails back while the page view works; returns the release (safe to call twice). */
export function holdThumbnails(): () => void {
  holds += 1;
  let held = true;
  const release = () => {
    if (!held) return;
    held = false;
    window.clearTimeout(timer);
    holds -= 1;
    pump();
  };
  const timer = window.setTimeout(release, pageViewHoldLimitMs);
  return release;
}
