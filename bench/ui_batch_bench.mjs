#!/usr/bin/env node
// Large folders through the page. Two folders are made from the corpus (hard
// links where the file system allows, copies otherwise; the folder walk takes
// hard links for what they are, regular files): one of 1,000 PDFs and one of
// 10,000, the most a dropped folder may hold. Each is dropped through
// veltrine-bridge into the built page in Chromium, once the freshly opened
// page has gone quiet (as it has by the time a user drops anything), and
// timed from the drop to the closing message; `veltrine-cli inspect` is
// timed on the same files (after a run that warms the file cache). During
// each page batch the page records requestAnimationFrame timestamps, whose
// gaps are its frame times.
//
//   node bench/ui_batch_bench.mjs [COUNT...]   (default 1000 10000; needs ui/dist,
//                                               build/tools/veltrine-bridge and veltrine-cli)
import { spawnSync } from "node:child_process";
import { copyFileSync, existsSync, linkSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { corpusDir, repoDir, startBridge, startBrowser } from "../ui/e2e/harness.mjs";
import { pdfsBelow } from "../ui/build-tools/pdfsBelow.mjs";

const counts = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [1000, 10000];
const bridgePath = process.env.VELTRINE_BRIDGE ?? join(repoDir, "build", "tools", "veltrine-bridge");
const cliPath = process.env.VELTRINE_CLI ?? join(dirname(bridgePath), "veltrine-cli");
const sharedCorpus = resolve(repoDir, "..", "shared", "corpus");
const sourceDir = existsSync(sharedCorpus) ? sharedCorpus : corpusDir;

/** A folder of `count` PDFs, the corpus's files over and over, named in order. */
function makeFolder(parent, count, sources) {
  const folder = join(parent, `folder-${count}`);
  mkdirSync(folder);
  const paths = [];
  for (let index = 0; index < count; index += 1) {
    const source = sources[index % sources.length];
    const path = join(folder, `${String(index + 1).padStart(5, "0")} ${basename(source)}`);
    try {
      linkSync(source, path);
    } catch {
      copyFileSync(source, path);
    }
    paths.push(path);
  }
  return { folder, paths };
}

function timeCli(paths) {
  const start = performance.now();
  const run = spawnSync(cliPath, ["inspect", ...paths], { stdio: ["ignore", "ignore", "ignore"], maxBuffer: 1 << 30 });
  if (run.error) throw run.error;
  return performance.now() - start;
}

/** Processor seconds used so far by the processes below this one (the browser's, the bridge). */
function childrenCpuSeconds() {
  const children = new Map();
  const used = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, "utf8");
    } catch {
      continue; // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const parent = Number(fields[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(name));
    used.set(Number(name), (Number(fields[11]) + Number(fields[12])) / 100);
  }
  let total = 0;
  for (const pending = [...(children.get(process.pid) ?? [])]; pending.length > 0; ) {
    const pid = pending.pop();
    total += used.get(pid) ?? 0;
    pending.push(...(children.get(pid) ?? []));
  }
  return total;
}

/**
 * Waits until the browser has gone quiet: a freshly opened page is still
 * starting its preview worker, which a user dropping a folder a moment
 * later would never wait for, and which is not the batch's cost.
 */
async function untilQuiet() {
  const window = 500;
  for (let before = childrenCpuSeconds(), tries = 0; tries < 60; tries += 1) {
    await new Promise((resolve) => setTimeout(resolve, window));
    const now = childrenCpuSeconds();
    if (now - before < 0.025) return;
    before = now;
  }
  throw new Error("the browser did not go quiet within 30 s");
}

/** Drops the folder, waits for the closing message; the batch's milliseconds and frame gaps. */
async function timePage(page, bridge, folder, count) {
  await page.evaluate(() => {
    window.__frames = [];
    window.__batchEnd = null;
    const message = document.querySelector(".status-message");
    const closed = () => /inspected\.|could not be inspected/.test(message?.textContent ?? "");
    const frame = (time) => {
      window.__frames.push(time);
      if (window.__batchEnd === null) requestAnimationFrame(frame);
    };
    new MutationObserver((_, observer) => {
      if (closed() && !document.querySelector(".status-stop")) {
        window.__batchEnd = performance.now();
        observer.disconnect();
      }
    }).observe(document.querySelector(".statusbar"), { subtree: true, childList: true, characterData: true });
    window.__batchStart = performance.now();
    requestAnimationFrame(frame);
  });
  const answer = await bridge.drop([folder]);
  if (answer.status >= 300) throw new Error(`drop refused: ${JSON.stringify(answer.body)}`);
  await page.waitForFunction(() => window.__batchEnd !== null, null, { timeout: 30 * 60 * 1000, polling: 500 });
  const result = await page.evaluate(() => ({
    ms: window.__batchEnd - window.__batchStart,
    frames: window.__frames.slice(1).map((time, index) => time - window.__frames[index]),
    // Where each gap ends, from the drop, to tell a slow start from a slow end.
    frameEnds: window.__frames.slice(1).map((time) => time - window.__batchStart),
    message: document.querySelector(".status-message").textContent,
    rows: document.querySelectorAll(".document-row").length,
  }));
  if (!result.message.includes(String(count))) throw new Error(`unexpected closing message: ${result.message}`);
  return result;
}

function frameSummary(gaps, ends) {
  const sorted = [...gaps].sort((a, b) => a - b);
  const worst = sorted.at(-1);
  return { count: sorted.length, median: sorted[Math.floor(sorted.length / 2)], worst, worstAt: ends[gaps.indexOf(worst)] };
}

const sources = pdfsBelow(sourceDir);
const work = mkdtempSync(join(tmpdir(), "veltrine-batch-bench-"));
const bridge = await startBridge();
const browser = await startBrowser();
try {
  console.log(`corpus: ${sources.length} PDFs from ${sourceDir}`);
  for (const count of counts) {
    const { folder, paths } = makeFolder(work, count, sources);
    const linked = statSync(paths[0]).nlink > 1 ? "hard links" : "copies";
    timeCli(paths.slice(0, Math.min(paths.length, sources.length)));
    const cliMs = timeCli(paths);

    const page = await browser.newPage({ viewport: { width: 1280, height: 820 } });
    await page.goto(`${bridge.base}/index.html`);
    await page.waitForFunction(() => document.querySelector(".statusbar") !== null);
    await untilQuiet();
    const batch = await timePage(page, bridge, folder, count);
    await page.close();

    const frames = frameSummary(batch.frames, batch.frameEnds);
    console.log(
      `${count} PDFs (${linked}): page ${(batch.ms / 1000).toFixed(2)} s, veltrine-cli inspect ${(cliMs / 1000).toFixed(2)} s, ` +
        `ratio ${(batch.ms / cliMs).toFixed(2)}; ${batch.rows} rows in the DOM; "${batch.message}"`,
    );
    console.log(
      `${count} PDFs: frames during the batch: ${frames.count}, median ${frames.median.toFixed(1)} ms, worst ${frames.worst.toFixed(1)} ms ` +
        `(ending ${(frames.worstAt / 1000).toFixed(2)} s after the drop)`,
    );
    rmSync(folder, { recursive: true, force: true });
  }
} finally {
  await browser.close();
  bridge.stop();
  rmSync(work, { recursive: true, force: true });
}
