// End-to-end: large dropped folders in Chromium against veltrine-bridge and the
// real core: a list that draws only the rows in view, stopping a batch, the
// failed-only list and removing entries.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, linkSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { corpusDir, openAppPage, screenshot, settles, settlesMatch } from "./harness.mjs";

const pdfa = join(corpusDir, "py-pdf-samples", "crazyones-pdfa.pdf");

let app;
let page;
let work;

const statusMessage = () => page.locator(".status-message");
const list = () => page.locator(".document-list");
const rowNamed = (name) => page.locator(".document-row", { has: page.locator(".document-name", { hasText: name }) });
const rowNames = () => page.locator(".document-title .document-name").allTextContents();

/**
 * A folder of `count` PDFs of one series, numbered with four digits so that
 * the folder's name order is the numbers' order; hard links to one file where
 * the file system allows.
 */
function seriesFolder(name, count, extra = {}) {
  const folder = join(work, name);
  mkdirSync(folder);
  const names = [];
  for (let index = 1; index <= count; index += 1) {
    const file = `Catalogue 2026 spring part ${String(index).padStart(4, "0")} final.pdf`;
    try {
      linkSync(pdfa, join(folder, file));
    } catch {
      copyFileSync(pdfa, join(folder, file));
    }
    names.push(file);
  }
  for (const [file, text] of Object.entries(extra)) writeFileSync(join(folder, file), text);
  return { folder, names };
}

/** A fresh page, once its event stream is open, so that no drop is missed. */
async function openPage() {
  await page.goto(`${app.bridge.base}/index.html`);
  await page.waitForFunction(() => window.__eventsOpen === true);
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), "veltrine-folders-"));
  app = await openAppPage();
  page = app.page;
  // Marks the event stream of each load by openPage; the first load, made
  // before any drop, needs no mark.
  await page.addInitScript(() => {
    const Source = window.EventSource;
    window.EventSource = class extends Source {
      constructor(...args) {
        super(...args);
        this.addEventListener("open", () => (window.__eventsOpen = true));
      }
    };
  });
});

after(async () => {
  await app?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("large dropped folders", { concurrency: false }, () => {
  it("lists 300 files, draws only the rows in view, and scrolls to the last one", async () => {
    await openPage();
    const { folder, names } = seriesFolder("three hundred", 300);
    await app.bridge.drop([folder]);
    await statusMessage().filter({ hasText: "300 PDFs inspected." }).waitFor({ timeout: 60000 });

    const drawn = await page.locator(".document-row").count();
    assert.ok(drawn > 0 && drawn < 60, `${drawn} rows drawn of 300`);
    await settles(async () => (await rowNames()).slice(0, 2), names.slice(0, 2));
    // Names of one series are shortened in the middle: the part number and ".pdf" stay.
    const shown = await page.locator(".document-title > [aria-hidden=true]").allTextContents();
    assert.ok(shown.length > 0, "the series' names are shortened at this sidebar width");
    for (const text of shown) assert.match(text, /^Cat[^…]*…[^…]*\d{4} final\.pdf$/);
    assert.equal(new Set(shown).size, shown.length);
    await page.getByRole("button", { name: /Catalogue 2026 spring part 0001 final\.pdf/ }).first().waitFor();
    await screenshot(page, "folders-01-long-list");

    await list().evaluate((element) => (element.scrollTop = element.scrollHeight));
    await rowNamed(names[299]).waitFor();
    await settles(async () => (await rowNames()).includes(names[0]), false);
    await rowNamed(names[299]).click();
    await settles(() => page.locator(".toolbar-title").textContent(), names[299]);
    await screenshot(page, "folders-02-scrolled-to-the-end");
  });

  it("stops a running batch from the keyboard and lists the rest as not inspected", async () => {
    await openPage();
    const { folder, names } = seriesFolder("two thousand", 2000);
    await app.bridge.drop([folder]);
    const stop = page.getByRole("button", { name: "Stop inspecting" });
    await stop.waitFor();
    await stop.focus();
    await page.keyboard.press("Enter");

    await settlesMatch(
      () => statusMessage().textContent(),
      /^The batch was stopped after \d+ of 2000 PDFs were inspected\.$/,
    );
    await settles(() => stop.count(), 0);
    const done = Number(/after (\d+) of/.exec(await statusMessage().textContent())[1]);
    assert.ok(done >= 1 && done < 2000, `${done} inspected before the stop`);
    await settles(() => rowNamed(names[0]).locator(".document-subtitle").textContent(), "1 page · 0 spot inks");
    await list().evaluate((element) => (element.scrollTop = element.scrollHeight));
    await settles(() => rowNamed(names[1999]).locator(".document-subtitle").textContent(), "Not inspected");
    await rowNamed(names[1999]).click();
    await settles(() => page.locator(".empty-heading").textContent(), "This PDF was not inspected");
    await screenshot(page, "folders-03-stopped");
  });

  it("narrows the list to the files that failed, and says when none is left", async () => {
    await openPage();
    const toggle = page.getByLabel(/Show only failed/);
    const { folder } = seriesFolder("with failures", 3, {
      "broken one.pdf": "this is not a PDF\n",
      "broken two.pdf": "nor is this\n",
    });
    await app.bridge.drop([folder]);
    await statusMessage().filter({ hasText: "2 of 5 PDFs could not be inspected." }).waitFor({ timeout: 60000 });

    await toggle.check();
    await settles(() => rowNames(), ["broken one.pdf", "broken two.pdf"]);
    await screenshot(page, "folders-04-only-failed");
    await page.getByRole("button", { name: "Remove broken one.pdf from the list" }).click();
    await page.getByRole("button", { name: "Remove broken two.pdf from the list" }).click();
    await settles(() => page.locator(".sidebar-empty").textContent(), "No document failed inspection.");
    await settles(() => toggle.isChecked(), true);
    // Unticked with no failure left, the toggle goes away: a click, not uncheck(), which would look for it again.
    await toggle.click();
    await settles(() => rowNames(), [1, 2, 3].map((n) => `Catalogue 2026 spring part 000${n} final.pdf`));
    await settles(() => toggle.count(), 0);
  });

  it("removes rows with their button and the Delete key, passing the selection on and leaving the files", async () => {
    await openPage();
    const { folder, names } = seriesFolder("to remove", 4);
    await app.bridge.drop([folder]);
    await statusMessage().filter({ hasText: "4 PDFs inspected." }).waitFor({ timeout: 60000 });

    await rowNamed(names[1]).click();
    await settles(() => rowNamed(names[1]).getAttribute("aria-current"), "true");
    await page.keyboard.press("Delete");
    await settles(() => rowNames(), [names[0], names[2], names[3]]);
    await settles(() => rowNamed(names[2]).getAttribute("aria-current"), "true");
    await settles(() => page.evaluate(() => document.activeElement?.getAttribute("data-path")?.split("/").pop()), names[2]);
    await settles(() => page.locator(".toolbar-title").textContent(), names[2]);

    await rowNamed(names[3]).focus();
    await page.keyboard.press("Tab");
    await settles(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label")), `Remove ${names[3]} from the list`);
    await page.keyboard.press("Enter");
    await settles(() => rowNames(), [names[0], names[2]]);
    await settles(() => rowNamed(names[2]).getAttribute("aria-current"), "true");
    assert.ok(names.every((name) => existsSync(join(folder, name))), "the files are still there");
  });
});

it("showed no pop-up, raised no page error and asked nothing of other origins", () => {
  assert.deepEqual(app.problems, []);
});
