// End-to-end: the separations view in Chromium against veltrine-bridge and
// Ghostscript: the composite of the plates that are on, the ink under the
// pointer and the keyboard's cross-hair, the heat overlay over the ink limit,
// a total ink finding's Show, and the view's failures. Screenshots go to the
// artifacts folder.
import assert from "node:assert/strict";
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { inkSquares, separationsFixturePdf } from "./fixturePdf.mjs";
import { openAppPage, screenshot, settles, settlesMatch } from "./harness.mjs";

const pageSize = 400;

let work;
let fixture;

before(() => {
  work = mkdtempSync(join(tmpdir(), "veltrine-separations-e2e-"));
  fixture = join(work, "ink squares.pdf");
  writeFileSync(fixture, separationsFixturePdf());
});

after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

async function open(page, bridge, path) {
  await bridge.queueDialog({ paths: [path] });
  await page.getByRole("button", { name: "Add PDFs" }).click();
  await page.locator(".status-message", { hasText: "1 PDF inspected." }).waitFor({ timeout: 60000 });
  await page.locator('canvas.pdf-canvas[data-page="1"][data-drawn="true"]').waitFor({ timeout: 20000 });
}

const separationsButton = (page) => page.getByRole("button", { name: "Separations", exact: true });
const composite = (page) => page.locator(".separations-composite[data-drawn='true']");

/** The RGBA of a canvas of the view at a point of the 400 × 400 page; null while it is empty. */
function rgbaAt(page, selector, x, y) {
  return page.evaluate(
    ([selector, x, y, size]) => {
      const canvas = document.querySelector(selector);
      if (!canvas || canvas.width === 0) return null;
      const column = Math.floor((x / size) * canvas.width);
      const row = Math.floor(((size - y) / size) * canvas.height);
      return [...canvas.getContext("2d").getImageData(column, row, 1, 1).data];
    },
    [selector, x, y, pageSize],
  );
}

/** Keeps the composite's pixels in the page, to compare with later. */
function keepComposite(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector(".separations-composite");
    window.keptComposite = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
  });
}

/**
 * How many of the composite's pixels differ from those kept, and how many of
 * them lie outside `square` (in points) widened by a pixel; the square's
 * size in pixels.
 */
function compositeChanges(page, square) {
  return page.evaluate(
    ([square, size]) => {
      const canvas = document.querySelector(".separations-composite");
      const now = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      const kept = window.keptComposite;
      if (kept.width !== canvas.width || kept.height !== canvas.height) return null;
      const left = Math.floor((square.x / size) * canvas.width) - 1;
      const right = Math.floor(((square.x + square.size) / size) * canvas.width) + 1;
      const top = Math.floor(((size - square.y - square.size) / size) * canvas.height) - 1;
      const bottom = Math.floor(((size - square.y) / size) * canvas.height) + 1;
      let changed = 0;
      let outside = 0;
      for (let row = 0; row < canvas.height; row += 1) {
        for (let column = 0; column < canvas.width; column += 1) {
          const index = (row * canvas.width + column) * 4;
          if (now[index] === kept.data[index] && now[index + 1] === kept.data[index + 1] && now[index + 2] === kept.data[index + 2]) continue;
          changed += 1;
          if (column < left || column > right || row < top || row > bottom) outside += 1;
        }
      }
      return { changed, outside, squarePixels: ((square.size / size) * canvas.width) ** 2 };
    },
    [square, pageSize],
  );
}

/** The pixel of the heat overlay at a point of the page, widened to the largest alpha of its column's neighbours. */
function heatEdgeAlpha(page, x, y) {
  return page.evaluate(
    ([x, y, size]) => {
      const canvas = document.querySelector(".separations-heat");
      const column = Math.floor((x / size) * canvas.width);
      const row = Math.floor(((size - y) / size) * canvas.height);
      const { data } = canvas.getContext("2d").getImageData(column, row - 1, 1, 3);
      return Math.max(data[3], data[7], data[11]);
    },
    [x, y, pageSize],
  );
}

const centre = (square) => ({ x: square.x + square.size / 2, y: square.y + square.size / 2 });

async function windowPointOf(page, x, y) {
  const box = await page.locator(".separations-layer").boundingBox();
  return { x: box.x + (x / pageSize) * box.width, y: box.y + ((pageSize - y) / pageSize) * box.height };
}

/** The numbers of the read-out, by plate letter or name, and the total. */
async function readoutFigures(page) {
  const text = await page.locator(".ink-readout").textContent();
  const figures = {};
  for (const match of text.matchAll(/(\S+) (\d+) %/g)) figures[match[1]] = Number(match[2]);
  return { text, figures };
}

describe("the separations view", { concurrency: false }, () => {
  let app;
  let page;

  before(async () => {
    app = await openAppPage({ consoleErrors: true });
    page = app.page;
    await open(page, app.bridge, fixture);
  });

  after(async () => {
    await app?.close();
  });

  it("switches on from the toolbar and lists the page's plates over the soft proof's line", async () => {
    await separationsButton(page).click();
    await composite(page).waitFor({ timeout: 30000 });
    assert.equal(await separationsButton(page).getAttribute("aria-pressed"), "true");
    const rows = await page.locator(".plate-row").evaluateAll((rows) =>
      rows.map((row) => [row.querySelector(".plate-name").textContent, row.querySelector(".plate-kind").textContent]),
    );
    assert.deepEqual(rows, [
      ["Cyan", "Process"],
      ["Magenta", "Process"],
      ["Yellow", "Process"],
      ["Black", "Process"],
      ["Gold", "Spot"],
    ]);
    await settlesMatch(
      () => page.locator(".separations-proof").textContent(),
      /^Soft proof on screen, using the colour profile .+\.$/,
      "the line names the profile",
    );
    // Cyan is on three squares of 120 × 120 of the page's 400 × 400, one of
    // them at 60 %: 9 % × (1 + 1 + 0.6).
    const cyan = await page.locator(".plate-row", { hasText: "Cyan" }).locator(".plate-coverage").textContent();
    assert.match(cyan, /^23\.[345] %$/);
    await screenshot(page, "60-separations-composite");
  });

  it("turning a plate off changes the composite where it carries ink and nowhere else", async () => {
    // Composites are drawn from the plates' pictures once they are made.
    await page.locator(".separations-layer[data-pictures='made']").waitFor({ timeout: 20000 });
    await keepComposite(page);
    const gold = centre(inkSquares.gold);
    await page.getByRole("checkbox", { name: /Gold/ }).uncheck();
    await settles(
      async () => (await rgbaAt(page, ".separations-composite", gold.x, gold.y))?.join(),
      "255,255,255,255",
      "the Gold square is paper once Gold is off",
    );
    const { changed, outside, squarePixels } = await compositeChanges(page, inkSquares.gold);
    assert.equal(outside, 0, "pixels changed outside the Gold square");
    assert.ok(changed > squarePixels * 0.9, `only ${changed} of about ${squarePixels} pixels changed`);
    await screenshot(page, "61-separations-gold-off");

    await page.getByRole("button", { name: "Process", exact: true }).click();
    assert.equal(await page.getByRole("checkbox", { name: /Gold/ }).isChecked(), false);
    await page.getByRole("button", { name: "Spot", exact: true }).click();
    assert.equal(await page.getByRole("checkbox", { name: /Cyan/ }).isChecked(), false);
    assert.equal(await page.getByRole("checkbox", { name: /Gold/ }).isChecked(), true);
    await page.getByRole("button", { name: "All", exact: true }).click();
    await settles(
      async () => (await compositeChanges(page, inkSquares.gold))?.changed,
      0,
      "all plates on draws the first composite again",
    );
  });

  it("reads the ink under the pointer, within 1 % of the fixture's values", async () => {
    const { x, y } = await windowPointOf(page, centre(inkSquares.known).x, centre(inkSquares.known).y);
    await page.mouse.move(x, y);
    await settlesMatch(() => page.locator(".ink-readout").textContent(), /total/, "a reading");
    const { text, figures } = await readoutFigures(page);
    const [c, m, yellow, k] = inkSquares.known.cmyk;
    for (const [name, expected] of [["C", c], ["M", m], ["Y", yellow], ["K", k], ["Gold", 0], ["total", c + m + yellow + k]]) {
      assert.ok(Math.abs(figures[name] - expected) <= 1, `${name}: ${figures[name]} in "${text}", not ${expected}`);
    }
    assert.equal(await page.locator(".ink-readout").getAttribute("role"), "status");
  });

  it("moves a cross-hair with the arrow keys, reading the ink under it, without paging", async () => {
    const layer = page.locator(".separations-layer");
    assert.equal(await layer.getAttribute("aria-describedby"), await page.locator(".ink-readout").getAttribute("id"));
    await layer.focus();
    // The first arrow shows the cross-hair where the pointer last read.
    await page.keyboard.press("ArrowRight");
    await page.locator(".separations-crosshair").waitFor({ state: "attached" });
    // From the known square's centre to the 400 % square's: 180 pt right, ten
    // millimetres (28.3 pt) a Shift-arrow, so seven steps.
    for (let step = 0; step < 7; step += 1) await page.keyboard.press("Shift+ArrowRight");
    await settles(async () => (await readoutFigures(page)).figures.total, 400, "the cross-hair reads the 400 % square");
    assert.equal(await page.locator(".pdf-viewer").getAttribute("data-page-number"), "1");
    await screenshot(page, "62-separations-crosshair");
  });

  it("shades and outlines the ink over the profile's limit: the 400 % square, not the 200 % one", async () => {
    assert.equal(await page.getByRole("spinbutton", { name: "Ink limit" }).inputValue(), "300");
    const alphaAt = async ({ x, y }) => (await rgbaAt(page, ".separations-heat", x, y))?.[3];
    const full = centre(inkSquares.full);
    const double = centre(inkSquares.double);
    await settles(async () => (await alphaAt(full)) > 0, true, "the 400 % square is shaded");
    assert.equal(await alphaAt(double), 0, "the 200 % square is not");
    assert.equal(await alphaAt(centre(inkSquares.known)), 0, "the 230 % square is not");
    // The square's edge is drawn solid: its outline.
    assert.equal(
      await heatEdgeAlpha(page, full.x, inkSquares.full.y + inkSquares.full.size),
      255,
      "the over-limit area is outlined",
    );
    await screenshot(page, "63-separations-heat");

    await page.getByRole("spinbutton", { name: "Ink limit" }).fill("150");
    await settles(async () => (await alphaAt(double)) > 0, true, "at 150 % the 200 % square is shaded too");
    await page.getByRole("button", { name: /Use the profile's 300 %/ }).click();
    await settles(() => page.getByRole("spinbutton", { name: "Ink limit" }).inputValue(), "300");
    await settles(async () => await alphaAt(double), 0, "back at 300 % the 200 % square is clear again");
  });

  it("renders again, sharper, once a zoom has settled, keeping the plates shown until then", async () => {
    const dpi = Number(await page.locator(".separations-layer").getAttribute("data-dpi"));
    for (let step = 0; step < 4; step += 1) await page.getByRole("button", { name: "Zoom in" }).click();
    // Until the new plates come, the old ones are still drawn.
    assert.equal(await composite(page).count(), 1);
    await settles(
      async () => Number(await page.locator(".separations-layer").getAttribute("data-dpi")) > dpi,
      true,
      "a sharper render",
      30000,
    );
    await page.getByRole("button", { name: "Fit page" }).click();
  });

  it("goes with the page: page 2's plates replace page 1's; Control-Y and the View menu switch the view", async () => {
    await page.keyboard.press("Escape");
    await page.locator(".pdf-surface").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("PageDown");
    await page.locator(".separations-layer[data-page='2']").waitFor({ timeout: 30000 });
    const { x, y } = await windowPointOf(page, 200, 200);
    await page.mouse.move(x, y);
    await settles(async () => (await readoutFigures(page)).figures.K, 100, "page 2 is black");
    await page.keyboard.press("Control+y");
    await settles(() => separationsButton(page).getAttribute("aria-pressed"), "false");
    assert.equal(await page.locator(".separations-panel").count(), 0);
    // View › Separations, the event the app's menu item sends.
    await app.bridge.menu("separations");
    await settles(() => separationsButton(page).getAttribute("aria-pressed"), "true");
    await page.locator(".separations-layer[data-page='2']").waitFor({ timeout: 30000 });
    await app.bridge.menu("separations");
    await settles(() => separationsButton(page).getAttribute("aria-pressed"), "false");
    await page.keyboard.press("PageUp");
  });

  it("opens a total ink finding's page in the separations view with its region outlined", async () => {
    await page.getByRole("tab", { name: "Checks" }).click();
    const finding = page.locator('.finding-row[data-rule="total-ink-coverage"]');
    await finding.waitFor({ timeout: 60000 });
    await page.keyboard.press("PageDown");
    await settles(() => page.locator(".pdf-viewer").getAttribute("data-page-number"), "2");
    await finding.click();
    await settles(() => page.locator(".pdf-viewer").getAttribute("data-page-number"), "1");
    await settles(() => separationsButton(page).getAttribute("aria-pressed"), "true");
    await composite(page).waitFor({ timeout: 30000 });
    const outline = await page.locator(".highlight-box.tone-red").boundingBox();
    const square = inkSquares.full;
    const topLeft = await windowPointOf(page, square.x, square.y + square.size);
    const bottomRight = await windowPointOf(page, square.x + square.size, square.y);
    const tolerance = 4;
    assert.ok(Math.abs(outline.x - topLeft.x) <= tolerance, `outline ${JSON.stringify(outline)} from ${JSON.stringify(topLeft)}`);
    assert.ok(Math.abs(outline.y - topLeft.y) <= tolerance, `outline ${JSON.stringify(outline)} from ${JSON.stringify(topLeft)}`);
    assert.ok(Math.abs(outline.x + outline.width - bottomRight.x) <= tolerance, `outline ${JSON.stringify(outline)}`);
    assert.ok(Math.abs(outline.y + outline.height - bottomRight.y) <= tolerance, `outline ${JSON.stringify(outline)}`);
    await screenshot(page, "64-separations-finding");
  });

  it("left nothing wrong on the page", () => {
    assert.deepEqual(app.problems, []);
  });
});

describe("the separations view's failures", { concurrency: false }, () => {
  /** A folder for PATH holding only a `gs` that fails as Ghostscript would on a page it cannot render. */
  function failingGhostscriptFolder() {
    const folder = join(work, "failing-gs");
    mkdirSync(folder, { recursive: true });
    const gs = join(folder, "gs");
    writeFileSync(gs, "#!/bin/sh\necho 'Error: /undefined in --run--' >&2\nexit 1\n");
    chmodSync(gs, 0o755);
    return folder;
  }

  for (const [name, env, heading, detail, shot] of [
    [
      "says which package to install when Ghostscript is missing",
      () => ({ PATH: join(work, "empty-path") }),
      "The separations cannot be shown",
      /install the package ghostscript/,
      "65-separations-no-ghostscript",
    ],
    [
      "says why when the render failed",
      () => ({ PATH: failingGhostscriptFolder() }),
      "The separations cannot be shown",
      /Ghostscript could not render page 1/,
      "66-separations-render-failed",
    ],
  ]) {
    it(name, async () => {
      mkdirSync(join(work, "empty-path"), { recursive: true });
      const app = await openAppPage({ bridgeEnv: env() });
      try {
        const { page } = app;
        await open(page, app.bridge, fixture);
        await separationsButton(page).click();
        const notice = page.getByRole("alert");
        await notice.waitFor({ timeout: 30000 });
        assert.equal(await notice.locator(".viewer-notice-heading").textContent(), heading);
        assert.match(await notice.locator(".viewer-notice-detail").textContent(), detail);
        assert.equal(await page.locator(".separations-composite").count(), 0);
        await screenshot(page, shot);
        assert.deepEqual(app.problems, []);
      } finally {
        await app.close();
      }
    });
  }
});
