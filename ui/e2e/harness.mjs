// Starts veltrine-bridge serving ui/dist and Debian's Chromium driving it.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { isDeepStrictEqual } from "node:util";
import { chromium } from "playwright-core";

const uiDir = resolve(dirname(fileURLToPath(import.meta.url)), "..");
export const repoDir = resolve(uiDir, "..");
export const corpusDir = process.env.VELTRINE_CORPUS ?? join(repoDir, "tests", "corpus", "pdfs");
export const artifactsDir = process.env.VELTRINE_ARTIFACTS ?? join(repoDir, "build", "artifacts", "ui");
const bridgePath = process.env.VELTRINE_BRIDGE ?? join(repoDir, "build", "tools", "veltrine-bridge");
const chromiumPath = process.env.CHROMIUM ?? "/usr/bin/chromium";

/**
 * The bridge remembers the chosen print profile in
 * $XDG_CONFIG_HOME/veltrine/settings.json: each bridge gets a new, empty
 * config folder unless one is given (the same folder again is a restart).
 * A folder it made goes when it stops. `env` adds to or replaces the
 * bridge's environment (a PATH without Ghostscript, say).
 */
export async function startBridge({ configDir: given, env = {} } = {}) {
  const configDir = given ?? mkdtempSync(join(tmpdir(), "veltrine-config-"));
  const child = spawn(bridgePath, ["--port", "0", "--page", join(uiDir, "dist")], {
    stdio: ["ignore", "pipe", "inherit"],
    env: { ...process.env, ...env, XDG_CONFIG_HOME: configDir },
  });
  const base = await new Promise((resolveBase, reject) => {
    let output = "";
    const timer = setTimeout(() => reject(new Error(`bridge did not start: ${output}`)), 10000);
    child.once("error", reject);
    child.stdout.on("data", (chunk) => {
      output += chunk;
      const match = /^listening on (http:\/\/127\.0\.0\.1:\d+)/m.exec(output);
      if (match) {
        clearTimeout(timer);
        resolveBase(match[1]);
      }
    });
  });
  const post = async (path, body) => {
    const response = await fetch(base + path, { method: "POST", body: JSON.stringify(body) });
    const text = await response.text();
    return { status: response.status, body: text ? JSON.parse(text) : null };
  };
  return {
    base,
    configDir,
    post,
    queueDialog: (answer) => post("/test/dialog", answer),
    drop: (paths) => post("/test/drop", { paths }),
    menu: (id) => post("/test/menu", { id }),
    stop: () => {
      child.kill("SIGTERM");
      if (given === undefined) rmSync(configDir, { recursive: true, force: true });
    },
  };
}

export async function startBrowser() {
  return chromium.launch({
    executablePath: chromiumPath,
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

export async function screenshot(page, name) {
  mkdirSync(artifactsDir, { recursive: true });
  await page.screenshot({ path: join(artifactsDir, `${name}.png`) });
}

/**
 * Reads a state of the page until it equals the expected value, for up to ten
 * seconds, then asserts it: the page reaches most states a frame or a bridge
 * reply after the action that causes them, so a single read races.
 */
export async function settles(read, expected, message, timeout = 10000) {
  await settlesTo(read, (actual) => isDeepStrictEqual(actual, expected), timeout, (actual) =>
    assert.deepEqual(actual, expected, message),
  );
}

/** As settles, for a text that must match a pattern. */
export async function settlesMatch(read, pattern, message, timeout = 10000) {
  await settlesTo(read, (actual) => typeof actual === "string" && pattern.test(actual), timeout, (actual) =>
    assert.match(actual, pattern, message),
  );
}

async function settlesTo(read, holds, timeout, check) {
  const deadline = Date.now() + timeout;
  let actual = await read();
  while (!holds(actual) && Date.now() < deadline) {
    await new Promise((wake) => setTimeout(wake, 50));
    actual = await read();
  }
  check(actual);
}

/**
 * The bridge, Chromium and the app's page loaded from the bridge, its event
 * stream open; `beforeLoad` prepares the bridge first (a scripted update
 * feed, for the check at start-up) and `configDir` is its config folder as
 * startBridge takes it, `bridgeEnv` its environment. `problems` collects page errors, pop-ups and requests
 * to any other origin; with `consoleErrors` also what the page logs as an
 * error, and with `blobUrls` it lets requests for `blob:` URLs pass, which the
 * page makes of its own memory and which never leave it. `close` ends it all.
 */
export async function openAppPage({
  viewport = { width: 1280, height: 820 },
  beforeLoad = async () => {},
  configDir,
  bridgeEnv,
  consoleErrors = false,
  blobUrls = false,
} = {}) {
  const bridge = await startBridge({ configDir, env: bridgeEnv });
  await beforeLoad(bridge);
  const browser = await startBrowser();
  const page = await browser.newPage({ viewport });
  const problems = [];
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("dialog", (dialog) => {
    problems.push(`the page opened a ${dialog.type()} pop-up: ${dialog.message()}`);
    void dialog.dismiss();
  });
  if (consoleErrors) {
    page.on("console", (message) => {
      if (message.type() === "error") problems.push(`console error: ${message.text()}`);
    });
  }
  page.on("request", (request) => {
    const url = request.url();
    if (url.startsWith(`${bridge.base}/`) || (blobUrls && url.startsWith("blob:"))) return;
    problems.push(`request elsewhere: ${url}`);
  });
  await page.goto(`${bridge.base}/index.html`);
  await page.waitForFunction(() => document.querySelector(".statusbar") !== null);
  return {
    bridge,
    browser,
    page,
    problems,
    close: async () => {
      await browser.close();
      bridge.stop();
    },
  };
}
