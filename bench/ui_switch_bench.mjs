#!/usr/bin/env node
// How long the page takes to switch inspector tabs and documents when the
// reports are as large as the core makes them: 5,000 colour regions and
// 5,000 spot paths each. Two such PDFs are generated, inspected by the real
// core through veltrine-bridge, and the built page is driven in Chromium.
// Each switch is timed from the click to the frame after it (a rAF, then a
// task, so style, layout and paint are included).
//
//   node bench/ui_switch_bench.mjs [ROUNDS]     (needs ui/dist and build/tools/veltrine-bridge)
//   VERBOSE=1 also prints every timing.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startBridge, startBrowser } from "../ui/e2e/harness.mjs";

const rounds = Number(process.argv[2] ?? 10);

/** A PDF of three pages painting 6,000 spot-ink paths and 6,000 process-colour fills. */
function heavyPdf(seed) {
  const inks = ["Gold", "Silver", "Varnish", "Pantone 185 C"];
  const pages = [];
  for (let page = 0; page < 3; page += 1) {
    const ops = [];
    for (let index = 0; index < 2000; index += 1) {
      const x = (index % 50) * 12;
      const y = Math.floor(index / 50) * 18;
      const ink = (index + seed) % inks.length;
      ops.push(`/CS${ink} cs ${((index % 10) + 1) / 10} scn ${x} ${y} 10 8 re f`);
      const c = ((index * 7 + seed) % 100) / 100;
      const m = ((index * 13) % 100) / 100;
      ops.push(`${c} ${m} 0 0.1 k ${x} ${y + 9} 10 8 re f`);
    }
    pages.push(ops.join("\n"));
  }
  const colorSpaces = inks
    .map(
      (name, index) =>
        `/CS${index} [/Separation /${name.replace(/ /g, "#20")} /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.${index + 2} 0.8 0.1] /N 1 >>]`,
    )
    .join(" ");
  const objects = [];
  objects.push("<< /Type /Catalog /Pages 2 0 R >>");
  const kids = pages.map((_, index) => `${3 + index * 2} 0 R`).join(" ");
  objects.push(`<< /Type /Pages /Kids [${kids}] /Count ${pages.length} >>`);
  pages.forEach((content, index) => {
    objects.push(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /TrimBox [9 9 603 783] /BleedBox [0 0 612 792] /Contents ${4 + index * 2} 0 R /Resources << /ColorSpace << ${colorSpaces} >> >> >>`,
    );
    objects.push(`<< /Length ${Buffer.byteLength(content)} >>\nstream\n${content}\nendstream`);
  });
  let body = "%PDF-1.7\n";
  const offsets = [];
  objects.forEach((object, index) => {
    offsets.push(Buffer.byteLength(body));
    body += `${index + 1} 0 obj\n${object}\nendobj\n`;
  });
  const xref = Buffer.byteLength(body);
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) body += `${String(offset).padStart(10, "0")} 00000 n \n`;
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return body;
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const p95 = sorted[Math.min(sorted.length - 1, Math.ceil(sorted.length * 0.95) - 1)];
  return { median, p95, max: sorted.at(-1) };
}

const work = mkdtempSync(join(tmpdir(), "veltrine-ui-bench-"));
const bridge = await startBridge();
const browser = await startBrowser();
try {
  const paths = [join(work, "heavy-a.pdf"), join(work, "heavy-b.pdf")];
  paths.forEach((path, index) => writeFileSync(path, heavyPdf(index)));
  for (const path of paths) {
    const answer = await bridge.post("/ipc/inspect_pdf", { path });
    if (answer.status === 200) throw new Error("the file was inspected before it was granted");
  }

  const page = await browser.newPage({ viewport: { width: 1280, height: 820 } });
  await page.goto(`${bridge.base}/index.html`);
  await bridge.queueDialog({ paths });
  await page.getByRole("button", { name: "Add PDFs" }).click();
  await page.locator(".status-message", { hasText: "2 PDFs inspected." }).waitFor({ timeout: 120000 });

  const report = (await bridge.post("/ipc/inspect_pdf", { path: paths[0] })).body;
  console.log(
    `report: ${report.color_regions.length} colour regions, ${report.spot_paths.length} spot paths, ` +
      `${report.colors.length} solid colours, ${report.spot_inks.length} spot inks`,
  );

  // Clicks the element matched by `selector` (the n-th match) and resolves
  // with the milliseconds until the frame after it has been produced.
  const timedClick = (selector, index = 0) =>
    page.evaluate(
      ([selector, index]) =>
        new Promise((resolve) => {
          const element = document.querySelectorAll(selector)[index];
          const start = performance.now();
          element.click();
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
        }),
      [selector, index],
    );

  const tab = (name) => `[role=tab]#inspector-tab-${name}`;
  const row = ".document-row";
  const times = { tab: [], document: [], disclosure: [] };
  for (let round = 0; round < rounds; round += 1) {
    times.tab.push(await timedClick(tab("inks")));
    // A spot with 1,250+ located paths selected, its list open: the heaviest Inks view.
    await timedClick(".ink-row", 0);
    times.disclosure.push(await timedClick(".selected-ink summary"));
    times.disclosure.push(await timedClick(".color-location summary"));
    times.document.push(await timedClick(row, 1));
    times.document.push(await timedClick(row, 0));
    times.tab.push(await timedClick(tab("assets")));
    times.document.push(await timedClick(row, 1));
    times.tab.push(await timedClick(tab("overview")));
    times.document.push(await timedClick(row, 0));
  }
  if (process.env.VERBOSE) console.log(JSON.stringify(times, (_, v) => (typeof v === "number" ? Math.round(v) : v)));
  for (const [kind, list] of Object.entries(times)) {
    const { median, p95, max } = summary(list);
    console.log(
      `${kind.padEnd(10)} switches: ${list.length}, median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms, max ${max.toFixed(1)} ms`,
    );
  }
} finally {
  await browser.close();
  bridge.stop();
  rmSync(work, { recursive: true, force: true });
}
