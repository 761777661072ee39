// End-to-end: the page preview in Chromium against veltrine-bridge: pages
// drawn from byte ranges, paging, zoom, guides, highlights and the
// click-to-inspect popover. Screenshots go to build/artifacts/ui/.
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fixtureBoxes, previewFixturePdf } from "./fixturePdf.mjs";
import { corpusDir, openAppPage, screenshot, settles, settlesMatch } from "./harness.mjs";

const text = join(corpusDir, "py-pdf-samples", "crazyones-pdfa.pdf");
const spots = join(
  corpusDir,
  "verapdf/PDF_A-1b/6.1 File structure/6.1.12 Implementation limits/veraPDF test suite 6-1-12-t09-fail-a.pdf",
);
const images = join(corpusDir, "py-pdf-samples", "imagemagick-images.pdf");

let app;
let page;
let work;
let fixture;

const zoomText = () => page.locator(".zoom-value").textContent();
const documentRow = (title) => page.locator(".document-row", { hasText: title });
const popover = () => page.getByRole("dialog", { name: "Selected PDF element" });

async function open(paths, closing) {
  // The closing message of an earlier batch may read the same: clear it first.
  await page.keyboard.press("Escape");
  await settles(() => page.locator(".status-message").textContent(), "");
  await app.bridge.queueDialog({ paths });
  await page.getByRole("button", { name: "Add PDFs" }).click();
  await page.locator(".status-message", { hasText: closing }).waitFor({ timeout: 60000 });
}

/** Waits until the page view's canvas holds a render of that page. */
async function drawn(pageNumber) {
  await page.locator(`canvas.pdf-canvas[data-page="${pageNumber}"][data-drawn="true"]`).waitFor({ timeout: 20000 });
}

/** How many sampled pixels of the page canvas are not white paper, and the canvas's pixel size. */
function inkedPixels() {
  return page.evaluate(() => {
    const canvas = document.querySelector("canvas.pdf-canvas");
    const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let inked = 0;
    for (let index = 0; index < data.length; index += 4 * 7) {
      if (data[index + 3] > 0 && data[index] + data[index + 1] + data[index + 2] < 600) inked += 1;
    }
    return { inked, width: canvas.width, height: canvas.height };
  });
}

function pixelAt(x, y) {
  return page.evaluate(
    ([x, y]) => {
      const canvas = document.querySelector("canvas.pdf-canvas");
      const box = canvas.getBoundingClientRect();
      const column = Math.floor(((x - box.left) / box.width) * canvas.width);
      const row = Math.floor(((y - box.top) / box.height) * canvas.height);
      return [...canvas.getContext("2d").getImageData(column, row, 1, 1).data];
    },
    [x, y],
  );
}

const sheetBox = () => page.locator(".pdf-sheet").boundingBox();

/** Window position of a user-space point on an unrotated page of the given height. */
async function windowPoint(x, y, pageHeight) {
  const sheet = await sheetBox();
  const scale = sheet.height / pageHeight;
  return { x: sheet.x + x * scale, y: sheet.y + (pageHeight - y) * scale, scale };
}

async function popoverRows() {
  const labels = await popover().locator("dt").allTextContents();
  const values = await popover().locator("dd").allTextContents();
  return Object.fromEntries(labels.map((label, index) => [label, values[index]]));
}

async function controlWheel(x, y, deltaY) {
  await page.mouse.move(x, y);
  await page.keyboard.down("Control");
  await page.mouse.wheel(0, deltaY);
  await page.keyboard.up("Control");
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), "veltrine-preview-e2e-"));
  fixture = join(work, "preview fixture.pdf");
  writeFileSync(fixture, previewFixturePdf());
  app = await openAppPage({ consoleErrors: true, blobUrls: true });
  page = app.page;
});

after(async () => {
  await app?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("the page preview", { concurrency: false }, () => {
  it("draws page 1 of a corpus PDF and its thumbnail", async () => {
    await open([text], "1 PDF inspected.");
    await drawn(1);
    const pixels = await inkedPixels();
    assert.ok(pixels.inked > 200, `page 1 looks blank: ${JSON.stringify(pixels)}`);
    await settles(() => zoomText(), "100%");
    await page.locator(".thumbnail canvas").first().waitFor();
    await page.waitForFunction(() => document.querySelector(".thumbnail canvas")?.width > 0);
    await settles(() => page.locator(".page-row").getAttribute("aria-label"), "Page 1");
    await screenshot(page, "10-preview-page-1");
  });

  it("fits the page into the viewer, never beyond 1.9 times its size", async () => {
    const sheet = await sheetBox();
    const surface = await page.locator(".pdf-surface").boundingBox();
    // 612 × 792 pt in a surface of about 700 × 740 px: the height decides.
    assert.ok(sheet.height <= surface.height - 100, `sheet ${sheet.height} in ${surface.height}`);
    assert.ok(sheet.height >= surface.height - 130, `sheet ${sheet.height} in ${surface.height}`);
    assert.ok(Math.abs(sheet.width / sheet.height - 612 / 792) < 0.01);
  });

  it("zooms with the buttons and Control-wheel, within 40% to 500%", async () => {
    await open([fixture], "1 PDF inspected.");
    await drawn(1);
    const fitted = await sheetBox();
    const surface = await page.locator(".pdf-surface").boundingBox();
    const centre = { x: surface.x + surface.width / 2, y: surface.y + surface.height / 2 };
    await page.getByRole("button", { name: "Zoom in" }).click();
    await settles(() => zoomText(), "115%");
    // Three steps of × e^0.8 would pass 500%: the zoom stops there, and so does "Zoom in".
    for (let step = 0; step < 3; step += 1) await controlWheel(centre.x, centre.y, -80);
    await settles(() => zoomText(), "500%");
    await page.getByRole("button", { name: "Zoom in" }).click();
    await settles(() => zoomText(), "500%");
    await page.getByRole("button", { name: "Fit page" }).click();
    await settles(() => zoomText(), "100%");
    const refitted = await sheetBox();
    assert.deepEqual(refitted, fitted, `fitted ${JSON.stringify(fitted)}, after fit ${JSON.stringify(refitted)}`);

    // Zoom to 50% with one wheel step, then one button step down reaches the floor.
    await controlWheel(centre.x, centre.y, 100 * Math.log(2));
    await settles(() => zoomText(), "50%");
    await page.getByRole("button", { name: "Zoom out" }).click();
    await settles(() => zoomText(), "40%");
    await page.getByRole("button", { name: "Zoom out" }).click();
    await settles(() => zoomText(), "40%");

    // A long wheel scroll is one limited step: × e^−0.8, not e^−5.
    await page.getByRole("button", { name: "Fit page" }).click();
    await controlWheel(centre.x, centre.y, 500);
    await settles(() => zoomText(), `${Math.round(100 * Math.exp(-0.8))}%`);
    const shrunk = await sheetBox();
    assert.ok(Math.abs(shrunk.height / fitted.height - Math.exp(-0.8)) < 0.01, `${shrunk.height} of ${fitted.height}`);
    await page.getByRole("button", { name: "Fit page" }).click();
  });

  it("keeps the point under the pointer in place while zooming in", async () => {
    const sheet = await sheetBox();
    const pointer = { x: sheet.x + 0.7 * sheet.width, y: sheet.y + 0.7 * sheet.height };
    await controlWheel(pointer.x, pointer.y, -80);
    await settles(() => zoomText(), `${Math.round(100 * Math.exp(0.8))}%`);
    const zoomed = await sheetBox();
    assert.ok(zoomed.width > sheet.width * 2);
    assert.ok(Math.abs((pointer.x - zoomed.x) / zoomed.width - 0.7) < 0.005, "horizontal anchor");
    assert.ok(Math.abs((pointer.y - zoomed.y) / zoomed.height - 0.7) < 0.005, "vertical anchor");
    await drawn(1);
    await screenshot(page, "11-preview-zoomed-at-pointer");
    await page.getByRole("button", { name: "Fit page" }).click();
  });

  it("zooms with pinch gestures, and ignores Control-wheel right after one ended", async () => {
    const surface = await page.locator(".pdf-surface").boundingBox();
    const centre = { x: surface.x + surface.width / 2, y: surface.y + surface.height / 2 };
    // WebKit's gesture events, as the web view sends them for a trackpad pinch.
    const gesture = (name, fields = {}) =>
      page.evaluate(
        ([name, fields]) =>
          document
            .querySelector(".pdf-surface")
            .dispatchEvent(Object.assign(new Event(name, { cancelable: true }), fields)),
        [name, fields],
      );
    await gesture("gesturestart");
    await gesture("gesturechange", { scale: 1.5, clientX: centre.x, clientY: centre.y });
    await settles(() => zoomText(), "150%");
    await gesture("gesturechange", { scale: 0.8, clientX: centre.x, clientY: centre.y });
    await settles(() => zoomText(), "80%");
    await page.getByRole("button", { name: "Fit page" }).click();
    // A Control-wheel in the same moment a pinch ends (one task, so that a
    // busy machine cannot stretch the moment) is ignored.
    await page.evaluate(({ x, y }) => {
      const surface = document.querySelector(".pdf-surface");
      surface.dispatchEvent(new Event("gesturestart", { cancelable: true }));
      surface.dispatchEvent(new Event("gestureend", { cancelable: true }));
      surface.dispatchEvent(
        new WheelEvent("wheel", { deltaY: 40, ctrlKey: true, clientX: x, clientY: y, bubbles: true, cancelable: true }),
      );
    }, centre);
    await settles(() => zoomText(), "100%");
    await page.waitForTimeout(200);
    await controlWheel(centre.x, centre.y, 40);
    await settles(() => zoomText(), `${Math.round(100 * Math.exp(-0.4))}%`);
    await page.getByRole("button", { name: "Fit page" }).click();
  });

  it("pages forward and back, drawing each page and marking its thumbnail", async () => {
    await page.getByRole("button", { name: "Next page" }).click();
    await drawn(2);
    const middle = await windowPoint(300, 400, 792);
    const [red, green, blue] = await pixelAt(middle.x, middle.y);
    assert.ok(red > 180 && green < 80 && blue > 80, `page 2 is magenta: ${[red, green, blue]}`);
    await settles(() => page.locator(".page-row[aria-current='page']").getAttribute("aria-label"), "Page 2");
    await page.getByRole("button", { name: "Page 3" }).click();
    await drawn(3);
    await settles(() => page.locator(".page-count").textContent(), "3 / 3");
    await page.getByRole("button", { name: "Previous page" }).click();
    await page.getByRole("button", { name: "Previous page" }).click();
    await drawn(1);
    await page.waitForFunction(() => [...document.querySelectorAll(".thumbnail canvas")].every((c) => c.width > 0));
  });

  it("draws the trim and bleed boxes with the guides", async () => {
    await page.getByRole("button", { name: "Guides" }).click();
    const trim = await page.locator(".guide-trim").boundingBox();
    const [x0, y0, x1, y1] = fixtureBoxes.trim;
    const corner = await windowPoint(x0, y1, 792);
    assert.ok(Math.abs(trim.x - corner.x) < 1 && Math.abs(trim.y - corner.y) < 1, "trim box corner");
    assert.ok(Math.abs(trim.width - (x1 - x0) * corner.scale) < 1, "trim box width");
    await settles(() => page.locator(".guide-bleed .guide-label").textContent(), "Bleed");
    await screenshot(page, "12-preview-guides");
  });

  it("opens the popover on a spot fill, a process fill and empty paper, inside the window", async () => {
    const { gold, cyan } = fixtureBoxes;
    const goldCentre = await windowPoint(gold.x + gold.width / 2, gold.y + gold.height / 2, 792);
    await page.mouse.click(goldCentre.x, goldCentre.y);
    await settles(() => popover().locator(".element-title").textContent(), "Gold");
    await settles(() => popoverRows(), {
      Ink: "Spot",
      Paint: "Fill",
      Tint: "100%",
      Overprint: "Off",
      Alternate: "CMYK",
    });
    const box = await popover().boundingBox();
    // Mouse positions are whole pixels.
    assert.ok(Math.abs(box.x - (goldCentre.x + 14)) <= 1 && Math.abs(box.y - (goldCentre.y + 14)) <= 1, "14 px from the click");
    await screenshot(page, "13-popover-spot");

    const cyanCentre = await windowPoint(cyan.x + cyan.width / 2, cyan.y + cyan.height / 2, 792);
    await page.mouse.click(cyanCentre.x, cyanCentre.y);
    await settles(() => popover().locator(".element-title").textContent(), "CMYK fill");
    assert.equal((await popoverRows())["PDF value"], "C 100% · M 0% · Y 0% · K 0%");
    const placed = await popover().boundingBox();
    assert.ok(placed.y <= 820 - 160, "kept 160 px above the window's bottom edge");

    const paper = await windowPoint(60, 400, 792);
    await page.mouse.click(paper.x, paper.y);
    await settles(() => popover().locator(".element-title").textContent(), "Screen sample");
    await settles(() => popoverRows(), { RGB: "#FFFFFF" });
  });

  it("closes the popover on Escape, its close button, paging, zooming and a change of layout", async () => {
    const closers = [
      () => page.keyboard.press("Escape"),
      () => popover().getByRole("button", { name: "Close element details" }).click(),
      () => page.getByRole("button", { name: "Zoom in" }).click(),
      () => page.keyboard.press("ArrowRight"),
      // The page moves under the popover's point: it closes.
      () => page.getByRole("button", { name: "Hide inspector" }).click(),
      () => page.getByRole("button", { name: "Show inspector" }).click(),
      () => page.setViewportSize({ width: 1200, height: 800 }),
      () => page.setViewportSize({ width: 1280, height: 820 }),
    ];
    for (const close of closers) {
      const point = await windowPoint(60, 400, 792);
      await page.mouse.click(point.x, point.y);
      await settles(() => popover().count(), 1);
      await close();
      await settles(() => popover().count(), 0);
    }
    await page.getByRole("button", { name: "Fit page" }).click();
    await page.getByRole("button", { name: "Guides" }).click();
  });

  it("keeps the popover off the zoom control, and the page's bottom edge clear of it", async () => {
    await page.getByRole("button", { name: "Page 1", exact: true }).click();
    await drawn(1);
    const zoomBox = await page.locator(".canvas-zoom").boundingBox();
    // The cyan fill near the page's bottom right: its card is tall and opens
    // towards the zoom control.
    const { cyan } = fixtureBoxes;
    const low = await windowPoint(cyan.x + cyan.width / 2, cyan.y + 8, 792);
    await page.mouse.click(low.x, low.y);
    await settles(() => popover().locator(".element-title").textContent(), "CMYK fill");
    const card = await popover().boundingBox();
    const apart =
      card.x + card.width <= zoomBox.x ||
      zoomBox.x + zoomBox.width <= card.x ||
      card.y + card.height <= zoomBox.y ||
      zoomBox.y + zoomBox.height <= card.y;
    assert.ok(apart, `popover ${JSON.stringify(card)} and zoom control ${JSON.stringify(zoomBox)} apart`);
    assert.ok(card.y + card.height <= 820, "the popover's whole height is in the window");
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Zoom in" }).click();
    await page.getByRole("button", { name: "Zoom in" }).click();
    await page.locator(".pdf-surface").evaluate((surface) => surface.scrollTo(0, surface.scrollHeight));
    const bottom = await page.locator(".pdf-sheet").evaluate((element) => element.getBoundingClientRect().bottom);
    assert.ok(bottom < zoomBox.y, `the page's bottom edge (${bottom}) is above the zoom control (${zoomBox.y})`);
    await page.getByRole("button", { name: "Fit page" }).click();
  });

  it("outlines a spot path from the Inks tab on its page and opens its details on a click", async () => {
    await open([spots], "1 PDF inspected.");
    const report = (await app.bridge.post("/ipc/inspect_pdf", { path: (await documentRow("veraPDF").getAttribute("title")) })).body;
    const path = report.spot_paths[0];
    const pageHeight = report.pages[path.page - 1].crop_box.height;
    await page.getByRole("tab", { name: "Inks" }).click();
    await page.locator(".ink-row", { hasText: path.ink }).first().click();
    await page.getByText(/^Located paths/).click();
    await page.locator(".evidence-row").first().click();
    await drawn(path.page);
    const outline = page.locator(".highlight-box");
    await settles(() => outline.count(), 1);
    await settlesMatch(() => outline.getAttribute("class"), /tone-purple/);
    await settles(() => outline.locator(".highlight-label").textContent(), path.ink);
    const expected = await windowPoint(path.bbox.x, path.bbox.y + path.bbox.height, pageHeight);
    const box = await outline.boundingBox();
    assert.ok(Math.abs(box.x - expected.x) < 1 && Math.abs(box.y - expected.y) < 1, "outline position");
    assert.ok(Math.abs(box.width - path.bbox.width * expected.scale) < 1, "outline width");
    await screenshot(page, "14-show-spot-path");

    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await settles(() => popover().locator(".element-title").textContent(), path.ink);
    const rows = await popoverRows();
    assert.equal(rows.Ink, "Spot");
    assert.equal(rows.Paint, path.paint);
    assert.equal(rows.Tint, `${Math.round(path.tint * 100)}%`);
    assert.equal(rows.Overprint, path.overprint ? "On" : "Off");
    await screenshot(page, "15-popover-located-path");
    await page.keyboard.press("Escape");
  });

  it("outlines an image from the Assets tab on its own page", async () => {
    await open([images], "1 PDF inspected.");
    const imagesPath = await documentRow("imagemagick-images").getAttribute("title");
    const report = (await app.bridge.post("/ipc/inspect_pdf", { path: imagesPath })).body;
    const image = report.images.find((candidate) => candidate.page > 1 && candidate.bbox);
    await page.getByRole("tab", { name: "Assets" }).click();
    await page.locator(".resource-button", { hasText: `/${image.name}` }).click();
    await settles(() => page.locator(".page-count").textContent(), `${image.page} / ${report.pages.length}`);
    await drawn(image.page);
    const outline = page.locator(".highlight-box");
    await settlesMatch(() => outline.getAttribute("class"), /tone-blue/);
    await settles(() => outline.locator(".highlight-label").textContent(), `/${image.name}`);
    // The image is a few points wide: its outline is kept at 8 px at least.
    const box = await outline.boundingBox();
    assert.ok(box.width >= 8 && box.height >= 8);
    await screenshot(page, "16-show-image");

    await page.getByRole("button", { name: "Next page" }).click();
    await settles(() => page.locator(".highlight-box").count(), 0);
    await page.getByRole("button", { name: "Previous page" }).click();
    await drawn(image.page);
    await settles(() => page.locator(".highlight-box").count(), 1);
  });

  it("tells in the status bar why a file cannot be previewed", async () => {
    const emptied = join(work, "emptied later.pdf");
    copyFileSync(fixture, emptied);
    await open([emptied], "1 PDF inspected.");
    await drawn(1);
    await documentRow("imagemagick-images").click();
    writeFileSync(emptied, "");
    await documentRow("emptied later").click();
    await page
      .locator(".status-message", { hasText: "Preview: This PDF has an unsupported file length." })
      .waitFor({ timeout: 10000 });
    // The view waits with a blank sheet; nothing of another document is shown.
    await settles(() => page.locator("canvas.pdf-canvas[data-drawn]").count(), 0);
    await page
      .locator(".viewer-notice", { hasText: "This PDF has an unsupported file length." })
      .waitFor({ timeout: 10000 });
    await screenshot(page, "17-preview-error");
  });
});

it("showed no pop-up, raised no page error, logged no error and asked nothing of other origins", () => {
  assert.deepEqual(app.problems, []);
});
