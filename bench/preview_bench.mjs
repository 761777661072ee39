#!/usr/bin/env node
// The preview on a large file. A ~100 MB PDF of 56 pages, each placing a large
// uncompressed image, is generated into a temporary folder in two layouts (see
// large_images_pdf.mjs), opened through veltrine-bridge in Chromium, and
// measured from the page's own performance timeline:
//   - bytes "read_pdf_range" delivered before page 1 was drawn, against the
//     file size, and the number of calls;
//   - time from the preview's first request ("pdf_file_size") to page 1 drawn;
//   - page renders started while paging from page 1 to 51 with a key press
//     every 25 ms, and which pages they drew.
// The page is loaded, pdf.js worker included, before the file is opened, as
// in the app, where the window is up before the user picks a file.
//
//   node bench/preview_bench.mjs [ROUNDS]   (needs ui/dist and build/tools/veltrine-bridge)
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startBridge, startBrowser } from "../ui/e2e/harness.mjs";
import { writeLargePdf } from "./large_images_pdf.mjs";

const rounds = Number(process.argv[2] ?? 3);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mb = (bytes) => (bytes / 1e6).toFixed(2);
const percent = (part, whole) => ((100 * part) / whole).toFixed(2);

async function loadedPage(browser, base) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 820 } });
  await page.addInitScript(() => performance.setResourceTimingBufferSize(100000));
  await page.goto(`${base}/index.html`);
  await page.waitForFunction(() =>
    performance.getEntriesByType("resource").some((entry) => entry.name.includes("pdf.worker") && entry.responseEnd > 0),
  );
  return page;
}

async function openFirstPage(page, bridge, file) {
  await bridge.queueDialog({ paths: [file] });
  await page.getByRole("button", { name: "Add PDFs" }).click();
  await page.locator('canvas.pdf-canvas[data-page="1"][data-drawn="true"]').waitFor({ timeout: 120000 });
  return page.evaluate(() => {
    const drawn = performance.getEntriesByName("veltrine:page-drawn")[0].startTime;
    const resources = performance.getEntriesByType("resource");
    const size = resources.find((entry) => entry.name.endsWith("/ipc/pdf_file_size"));
    const reads = resources.filter((entry) => entry.name.endsWith("/ipc/read_pdf_range") && entry.startTime < drawn);
    return {
      milliseconds: drawn - size.startTime,
      calls: reads.length,
      bytes: reads.reduce((sum, entry) => sum + entry.encodedBodySize, 0),
    };
  });
}

async function pageQuickly(page) {
  await page.locator(".status-message", { hasText: "1 PDF inspected." }).waitFor({ timeout: 120000 });
  await page.waitForTimeout(500);
  await page.evaluate(() => performance.clearMarks());
  const longestGap = await page.evaluate(async () => {
    let last = performance.now();
    let longest = 0;
    for (let step = 0; step < 50; step += 1) {
      document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true }));
      await new Promise((resolve) => setTimeout(resolve, 25));
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
    }
    return longest;
  });
  await page.locator('canvas.pdf-canvas[data-page="51"][data-drawn="true"]').waitFor({ timeout: 60000 });
  await page.waitForTimeout(500);
  const renders = await page.evaluate(() =>
    performance.getEntriesByName("veltrine:page-render").map((entry) => entry.detail.page),
  );
  return { renders, longestGap };
}

const work = mkdtempSync(join(tmpdir(), "veltrine-preview-bench-"));
const bridge = await startBridge();
const browser = await startBrowser();
try {
  for (const layout of ["grouped", "interleaved"]) {
    const file = join(work, `large-${layout}.pdf`);
    writeLargePdf(file, layout);
    const fileSize = statSync(file).size;
    const runs = [];
    for (let round = 0; round < rounds; round += 1) {
      // A fresh page each round: nothing of the file is held by pdf.js yet.
      const page = await loadedPage(browser, bridge.base);
      const run = await openFirstPage(page, bridge, file);
      runs.push(run);
      if (process.env.VERBOSE) console.log(`  ${layout} round ${round + 1}: ${JSON.stringify(run)}`);
      if (round === rounds - 1) {
        const { renders, longestGap } = await pageQuickly(page);
        console.log(
          `${layout}: paging 1 → 51 with a key every 25 ms (longest gap ${longestGap.toFixed(0)} ms): ` +
            `${renders.length} page render(s) started, of page ${renders.join(", ")}`,
        );
      }
      await page.close();
    }
    const bytes = median(runs.map((run) => run.bytes));
    console.log(
      `${layout}: ${mb(fileSize)} MB file; page 1 drawn ${median(runs.map((run) => run.milliseconds)).toFixed(0)} ms ` +
        `after the preview's first request (median of ${rounds}); ${mb(bytes)} MB read in ` +
        `${median(runs.map((run) => run.calls))} calls = ${percent(bytes, fileSize)} % of the file`,
    );
  }
} finally {
  await browser.close();
  bridge.stop();
  rmSync(work, { recursive: true, force: true });
}
