#!/usr/bin/env node
// How long the page takes from choosing another print profile to showing the
// verdicts against it, for a report of 1,000 pages. The PDF is generated:
// each page places the same 120 × 120 px RGB image at 72 pt (120 ppi) and has no
// trim box, so sheetfed offset gives it errors and wide format warnings, and
// every page is named in the findings. It is inspected by the real core
// through veltrine-bridge, the built page is driven in Chromium with the
// Checks tab open, and the profile is switched back and forth. Each switch is
// timed from the picker's change to the frame after the row's verdict and the
// checks view both show the new profile's check (a rAF, then a task, so
// style, layout and paint are included). The core's check_pdfs alone is
// timed over HTTP from Node for comparison.
//
//   node bench/ui_profile_bench.mjs [ROUNDS]     (needs ui/dist and build/tools/veltrine-bridge)
//   VERBOSE=1 also prints every timing.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { deflateSync } from "node:zlib";
import { pdfFromObjects, stream } from "../ui/e2e/fixturePdf.mjs";
import { startBridge, startBrowser } from "../ui/e2e/harness.mjs";

const rounds = Number(process.argv[2] ?? 10);
const pageCount = 1000;
const profiles = [
  { id: "wide-format", verdict: "warning" },
  { id: "sheetfed-offset", verdict: "error" },
];

function longPdf() {
  const side = 120;
  const pixels = Buffer.alloc(side * side * 3);
  for (let index = 0; index < pixels.length; index += 1) pixels[index] = (index * 37) % 256;
  const packed = deflateSync(pixels).toString("latin1");
  const firstPage = 4;
  const kids = Array.from({ length: pageCount }, (_, index) => `${firstPage + 2 * index} 0 R`).join(" ");
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    `<< /Type /Pages /Kids [${kids}] /Count ${pageCount} >>`,
    stream(packed, ` /Type /XObject /Subtype /Image /Width ${side} /Height ${side} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode`),
  ];
  for (let index = 0; index < pageCount; index += 1) {
    const content = `q 72 0 0 72 100 500 cm /Im1 Do Q 0 0.4 0.8 0 k 0 300 612 100 re f`;
    objects.push(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 3 0 R >> >> /Contents ${firstPage + 2 * index + 1} 0 R >>`,
      stream(content),
    );
  }
  return pdfFromObjects(objects);
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const p95 = sorted[Math.min(sorted.length - 1, Math.ceil(sorted.length * 0.95) - 1)];
  return { median, p95, max: sorted.at(-1) };
}

const work = mkdtempSync(join(tmpdir(), "veltrine-profile-bench-"));
// The core remembers the chosen profile there: the bench's own settings folder.
const bridge = await startBridge({ configDir: join(work, "config") });
const browser = await startBrowser();
try {
  const path = join(work, "long.pdf");
  writeFileSync(path, longPdf());

  const page = await browser.newPage({ viewport: { width: 1280, height: 820 } });
  await page.goto(`${bridge.base}/index.html`);
  await bridge.queueDialog({ paths: [path] });
  await page.getByRole("button", { name: "Add PDFs" }).click();
  await page.locator(".status-message", { hasText: "1 PDF inspected." }).waitFor({ timeout: 120000 });
  await page.getByRole("tab", { name: "Checks" }).click();
  await page.locator(".finding-row").first().waitFor({ timeout: 60000 });

  // The path as the core granted it.
  const granted = await page.locator(".document-row").getAttribute("title");
  const report = (await bridge.post("/ipc/inspect_pdf", { path: granted })).body;
  console.log(`report: ${report.pages.length} pages, ${report.images.length} image placements`);

  // Chooses the profile in the picker and resolves with the milliseconds
  // until the frame after the row and the checks view show its verdict.
  const timedSwitch = ({ id, verdict }) =>
    page.evaluate(
      ([id, verdict]) =>
        new Promise((resolve, reject) => {
          const select = document.querySelector(".profile-field select");
          const shown = () =>
            [...document.querySelectorAll(".document-row .verdict")].every((icon) => icon.dataset.verdict === verdict) &&
            document.querySelector(".checks-state[role=status]") === null &&
            document.querySelector(".finding-row") !== null;
          const timer = setTimeout(() => reject(new Error(`no ${verdict} verdict for ${id}`)), 60000);
          let start = 0;
          const observer = new MutationObserver(() => {
            if (!shown()) return;
            observer.disconnect();
            clearTimeout(timer);
            requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
          });
          observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
          start = performance.now();
          select.value = id;
          select.dispatchEvent(new Event("change", { bubbles: true }));
        }),
      [id, verdict],
    );

  const times = { switch: [], core: [] };
  // A first pair not counted: the page's and the core's first runs of the rules.
  for (const profile of profiles) await timedSwitch(profile);
  for (let round = 0; round < rounds; round += 1) {
    for (const profile of profiles) {
      times.switch.push(await timedSwitch(profile));
      const start = performance.now();
      const answer = await bridge.post("/ipc/check_pdfs", { paths: [granted], profile: profile.id });
      times.core.push(performance.now() - start);
      if (answer.body[0]?.check?.verdict !== profile.verdict) {
        throw new Error(`the core's verdict for ${profile.id}: ${JSON.stringify(answer.body[0])}`);
      }
    }
  }
  if (process.env.VERBOSE) console.log(JSON.stringify(times, (_, v) => (typeof v === "number" ? Math.round(v) : v)));
  const labels = { switch: "profile switch to verdicts shown", core: "check_pdfs over HTTP alone" };
  for (const [kind, list] of Object.entries(times)) {
    const { median, p95, max } = summary(list);
    console.log(
      `${labels[kind].padEnd(34)} runs: ${list.length}, median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms, max ${max.toFixed(1)} ms`,
    );
  }
} finally {
  await browser.close();
  bridge.stop();
  rmSync(work, { recursive: true, force: true });
}
