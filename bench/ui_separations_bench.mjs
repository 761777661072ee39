#!/usr/bin/env node
// The separations view, through veltrine-bridge in Chromium, on an A4 page of
// CMYK and spot fills drawn at 150 dpi (a window of 1600 × 1000 at device
// pixel ratio 2, the inspector hidden):
// Each composite is timed to the end of the frame that shows it: the frame
// after the view's "drawn" mark, its painting on the page's thread done.
//   - from choosing Separations to the first composite shown, against the
//     core's own render of the same page at the same resolution
//     (render_separations on a copy of the file, so that neither finds the
//     other's render kept), in the same run, alternating which goes first;
//     goal: at most 1.2 times the core's;
//   - from a pointer move over the composite to the read-out showing the ink
//     there (goal: within 16 ms, one frame), and to the next frame;
//   - from clicking a plate's checkbox to the composite shown again (goal:
//     at most 50 ms).
// The profile chosen has no total ink rule, so the check on opening renders
// nothing in advance. VERBOSE=1 also prints each round's parts: the render,
// the plates' trip after it, the unpacking and drawing after they came, and
// the frame that shows the composite.
// SPLIT_PROCESSORS=1 keeps the core (the bridge and its Ghostscript) on
// processor 1 and the browser on processor 0, so that where each lands
// from one render to the next, on processors of different speeds, does not
// decide the figures.
//
//   node bench/ui_separations_bench.mjs [ROUNDS]   (needs ui/dist and build/tools/veltrine-bridge)
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pdfFromObjects, stream } from "../ui/e2e/fixturePdf.mjs";
import { startBridge, startBrowser } from "../ui/e2e/harness.mjs";

const rounds = Number(process.argv[2] ?? 5);
const sorted = (values) => [...values].sort((a, b) => a - b);
const median = (values) => sorted(values)[Math.floor(values.length / 2)];
const quantile = (values, share) => sorted(values)[Math.min(values.length - 1, Math.floor(values.length * share))];
const ms = (value) => `${value.toFixed(1)} ms`;

/** A4: a grid of 12 × 17 boxes in CMYK mixes, and a Gold band overprinting part of it. */
function benchPdf() {
  const lines = [];
  for (let row = 0; row < 17; row += 1) {
    for (let column = 0; column < 12; column += 1) {
      const cmyk = [(column * 9) % 100, (row * 7) % 100, ((row + column) * 5) % 100, ((row * column) % 7) * 10];
      lines.push(`${cmyk.map((value) => (value / 100).toFixed(2)).join(" ")} k ${20 + column * 47} ${20 + row * 47} 44 44 re f`);
    }
  }
  lines.push("/GS1 gs /Gold cs 0.8 scn 60 300 470 160 re f");
  const gold =
    "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1 >>]";
  return pdfFromObjects([
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /ColorSpace << /Gold ${gold} >> /ExtGState << /GS1 << /OP true /op true /OPM 1 >> >> >> >>`,
    stream(lines.join("\n")),
  ]);
}

const work = mkdtempSync(join(tmpdir(), "veltrine-separations-bench-"));
const bridge = await startBridge();
const browser = await startBrowser();
try {
  const original = join(work, "a4.pdf");
  writeFileSync(original, benchPdf());
  const viewed = [];
  const direct = [];
  for (let round = 0; round < rounds; round += 1) {
    viewed.push(join(work, `viewed-${round}.pdf`));
    direct.push(join(work, `direct-${round}.pdf`));
    copyFileSync(original, viewed[round]);
    copyFileSync(original, direct[round]);
  }
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 }, deviceScaleFactor: 2 });
  await page.addInitScript(() => {
    performance.setResourceTimingBufferSize(100000);
    // shownAfterDrawn(): when the frame after the next "drawn" mark has been
    // painted. The frame is asked for in the mark's own task, and the time
    // is read in a task that runs before any the page queued.
    const mark = performance.mark.bind(performance);
    let onDrawn = null;
    performance.mark = (name, options) => {
      const entry = mark(name, options);
      if (name === "veltrine:separations-drawn" && onDrawn) onDrawn();
      return entry;
    };
    window.shownAfterDrawn = () =>
      new Promise((resolve) => {
        onDrawn = () => {
          onDrawn = null;
          requestAnimationFrame(() =>
            scheduler.postTask(() => resolve(performance.now()), { priority: "user-blocking" }),
          );
        };
      });
  });
  await page.goto(`${bridge.base}/index.html`);
  await page.waitForFunction(() => document.querySelector(".statusbar") !== null);
  const chosen = await bridge.post("/ipc/select_profile", { profile: "pdfx-1a" });
  if (chosen.status !== 200) throw new Error(`select_profile: ${JSON.stringify(chosen.body)}`);
  await page.reload();
  await page.waitForFunction(() => document.querySelector(".statusbar") !== null);
  if (process.env.SPLIT_PROCESSORS) {
    const pin = (processor, pids) => {
      for (const pid of pids) execFileSync("taskset", ["-a", "-p", "-c", processor, pid], { stdio: "ignore" });
    };
    const pids = (name) => execFileSync("pgrep", ["-f", name], { encoding: "utf8" }).split(/\s+/).filter(Boolean);
    pin("1", pids("veltrine-bridge"));
    pin("0", pids("chromium"));
  }
  await page.getByRole("button", { name: "Hide inspector" }).click();
  await bridge.queueDialog({ paths: [...viewed, ...direct] });
  await page.getByRole("button", { name: "Add PDFs" }).click();
  await page.locator(".status-message", { hasText: `${2 * rounds} PDFs inspected.` }).waitFor({ timeout: 120000 });

  const coreRender = async (path) => {
    const started = performance.now();
    const answer = await bridge.post("/ipc/render_separations", { path, page: 1, dpi: 150, profile: null });
    if (answer.status !== 200) throw new Error(`render_separations: ${JSON.stringify(answer.body)}`);
    return performance.now() - started;
  };

  const firstComposite = [];
  const core = [];
  let dpi = null;
  for (let round = 0; round < rounds; round += 1) {
    await page.locator(".document-row", { hasText: `viewed-${round}.pdf` }).click();
    await page.locator('canvas.pdf-canvas[data-page="1"][data-drawn="true"]').waitFor({ timeout: 30000 });
    // The page shown and its thumbnail drawn, as when the user turns to the separations.
    await page.waitForFunction(() => [...document.querySelectorAll(".thumbnail canvas")].every((canvas) => canvas.width > 0));
    await page.evaluate(() => new Promise((resolve) => requestIdleCallback(resolve, { timeout: 2000 })));
    if (round % 2 === 1) core.push(await coreRender(direct[round]));
    const time = await page.evaluate(async () => {
      performance.clearMarks("veltrine:separations-drawn");
      const button = [...document.querySelectorAll(".toolbar-text-button")].find(
        (candidate) => candidate.textContent === "Separations",
      );
      const shown = window.shownAfterDrawn();
      const started = performance.now();
      window.clickedAt = started;
      button.click();
      return (await shown) - started;
    });
    firstComposite.push(time);
    if (process.env.VERBOSE) {
      const parts = await page.evaluate((time) => {
        const requested = performance.getEntriesByName("veltrine:separations-requested").at(-1).startTime;
        const drawn = performance.getEntriesByName("veltrine:separations-drawn")[0].startTime;
        const calls = performance.getEntriesByType("resource").filter((entry) => entry.startTime >= requested - 1);
        const render = calls.find((entry) => entry.name.endsWith("/ipc/render_separations"));
        const plates = calls.find((entry) => entry.name.endsWith("/ipc/read_packed_separation_plates"));
        const platesEnd = plates.responseEnd;
        return {
          render: render.responseEnd - render.startTime,
          plates: platesEnd - render.responseEnd,
          drawing: drawn - platesEnd,
          shown: window.clickedAt + time - drawn,
        };
      }, time);
      console.log(`  round ${round + 1}: ${time.toFixed(0)} ms: ${JSON.stringify(parts)}`);
    }
    if (round % 2 === 0) core.push(await coreRender(direct[round]));
    dpi = await page.locator(".separations-layer").getAttribute("data-dpi");
    if (round < rounds - 1) await page.getByRole("button", { name: "Separations", exact: true }).click();
  }
  if (dpi !== "150") throw new Error(`the plates were drawn at ${dpi} dpi, not 150`);

  // Pointer moves over the composite, each to a new pixel.
  const readOut = await page.evaluate(async () => {
    const layer = document.querySelector(".separations-layer");
    const text = document.querySelector(".ink-readout");
    const box = layer.getBoundingClientRect();
    const commits = [];
    const frames = [];
    for (let move = 0; move < 120; move += 1) {
      const x = box.left + ((move * 37) % 100) / 100 * box.width;
      const y = box.top + ((move * 61) % 100) / 100 * box.height;
      const before = text.textContent;
      let committed = null;
      const observer = new MutationObserver(() => {
        committed ??= performance.now();
      });
      observer.observe(text, { childList: true, characterData: true, subtree: true });
      const started = performance.now();
      layer.dispatchEvent(new PointerEvent("pointermove", { clientX: x, clientY: y, bubbles: true }));
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const framed = performance.now();
      observer.disconnect();
      if (text.textContent !== before) {
        commits.push((committed ?? framed) - started);
        frames.push(framed - started);
      }
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    return { commits, frames };
  });

  // Plates switched off and on again, one click each, once their pictures are made.
  await page.locator(".separations-layer[data-pictures='made']").waitFor({ timeout: 30000 });
  const toggles = await page.evaluate(async () => {
    const boxes = [...document.querySelectorAll(".plate-row input[type=checkbox]")];
    const times = [];
    for (let click = 0; click < 30; click += 1) {
      const box = boxes[Math.floor(click / 2) % boxes.length];
      const shown = window.shownAfterDrawn();
      const started = performance.now();
      box.click();
      times.push((await shown) - started);
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
    return times;
  });
  const plates = await page.locator(".plate-row").count();
  const size = await page.evaluate(() => {
    const canvas = document.querySelector(".separations-composite");
    return `${canvas.width} × ${canvas.height}`;
  });

  const load = execFileSync("uptime", { encoding: "utf8" }).trim();
  console.log(`load: ${load}`);
  console.log(`A4 page at ${dpi} dpi: ${plates} plates of ${size} pixels; ${rounds} rounds`);
  const ratio = median(firstComposite) / median(core);
  console.log(
    `choosing Separations → first composite shown: median ${ms(median(firstComposite))} ` +
      `(${firstComposite.map((value) => value.toFixed(0)).join(", ")}); core's render_separations: median ` +
      `${ms(median(core))} (${core.map((value) => value.toFixed(0)).join(", ")}); ratio ${ratio.toFixed(2)} ` +
      `(goal ≤ 1.2) ${ratio <= 1.2 ? "MET" : "MISSED"}`,
  );
  const slowestReadOut = Math.max(...readOut.commits);
  console.log(
    `pointer move → read-out: median ${ms(median(readOut.commits))}, 95th percentile ` +
      `${ms(quantile(readOut.commits, 0.95))}, slowest ${ms(slowestReadOut)} over ${readOut.commits.length} moves; ` +
      `→ next frame median ${ms(median(readOut.frames))} (goal ≤ 16 ms) ${slowestReadOut <= 16 ? "MET" : "MISSED"}`,
  );
  const slowestToggle = Math.max(...toggles);
  console.log(
    `plate toggled → composite shown: median ${ms(median(toggles))}, slowest ${ms(slowestToggle)} over ` +
      `${toggles.length} clicks (goal ≤ 50 ms) ${slowestToggle <= 50 ? "MET" : "MISSED"}`,
  );
} finally {
  await browser.close();
  bridge.stop();
  rmSync(work, { recursive: true, force: true });
}
