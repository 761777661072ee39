// End-to-end: the keyboard in Chromium against veltrine-bridge: the page
// number field, the paging and zoom keys, and the focus held by a sheet.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { previewFixturePdf } from "./fixturePdf.mjs";
import { openAppPage, screenshot, settles, settlesMatch } from "./harness.mjs";

let app;
let page;
let work;

const pageCount = () => page.locator(".page-count").textContent();
const field = () => page.getByLabel("Page number");
const zoomText = () => page.locator(".zoom-value").textContent();
const statusMessage = () => page.locator(".status-message").textContent();
/** What has the focus: its accessible label, else its text; and whether it is inside a dialog. */
const focused = () =>
  page.evaluate(() => {
    const active = document.activeElement;
    const label = active?.getAttribute("aria-label") ?? active?.closest("label")?.querySelector("span")?.textContent;
    return { name: (label ?? active?.textContent ?? "").trim(), inDialog: active?.closest("[role=dialog]") !== null };
  });

before(async () => {
  work = mkdtempSync(join(tmpdir(), "veltrine-keyboard-e2e-"));
  const fixture = join(work, "keyboard fixture.pdf");
  writeFileSync(fixture, previewFixturePdf());
  app = await openAppPage();
  page = app.page;
  await app.bridge.queueDialog({ paths: [fixture] });
  await page.getByRole("button", { name: "Add PDFs" }).click();
  await page.locator(".status-message", { hasText: "1 PDF inspected." }).waitFor({ timeout: 60000 });
  await settles(pageCount, "1 / 3");
});

after(async () => {
  await app?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("the keyboard", { concurrency: false }, () => {
  it("goes to a page typed into the page number field and refuses what is not one of its pages", async () => {
    await field().fill("3");
    await field().press("Enter");
    await settles(pageCount, "3 / 3");
    await screenshot(page, "keyboard-01-page-field");

    for (const refused of ["9", "0", "two", ""]) {
      await field().fill(refused);
      await field().press("Enter");
      await settles(statusMessage, "Type a page number from 1 to 3.", `refuses "${refused}"`);
      await settles(() => field().inputValue(), "3", `restores the page after "${refused}"`);
      await settles(pageCount, "3 / 3");
    }

    // Keys that page elsewhere edit the field while it has the focus: End
    // would go to the last page, so the typed page still counts after it.
    await field().fill("2");
    await field().press("End");
    await field().press("Enter");
    await settles(pageCount, "2 / 3");
  });

  it("pages with Home, End, Page Up and Page Down outside a field", async () => {
    await page.locator(".toolbar-title").click();
    for (const [key, expected] of [
      ["Home", "1 / 3"],
      ["End", "3 / 3"],
      ["PageUp", "2 / 3"],
      ["PageDown", "3 / 3"],
    ]) {
      await page.keyboard.press(key);
      await settles(pageCount, expected, key);
      await settles(() => field().inputValue(), expected.split(" ")[0], `the field follows ${key}`);
    }
  });

  it("zooms in and out with Control and = + -, and fits the page with Control-0", async () => {
    await settles(zoomText, "100%");
    for (const [key, expected] of [
      ["Control+=", "115%"],
      ["Control+Shift+=", "130%"],
      ["Control+-", "115%"],
      ["Control+0", "100%"],
    ]) {
      await page.keyboard.press(key);
      await settles(zoomText, expected, key);
    }
  });

  it("keeps Tab within the rename sheet and gives the focus back when Escape closes it", async () => {
    await page.getByRole("tab", { name: "Inks" }).click();
    await page.locator(".ink-row").first().click();
    const rename = page.getByRole("button", { name: "Rename spot…" });
    await rename.focus();
    await rename.press("Enter");
    await settles(focused, { name: "New spot name", inDialog: true });
    await screenshot(page, "keyboard-02-rename-sheet-focus");

    const seen = new Set();
    for (const key of ["Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"]) {
      await page.keyboard.press(key);
      await settlesMatch(async () => JSON.stringify(await focused()), /"inDialog":true/, `${key} left the sheet`);
      seen.add((await focused()).name);
    }
    assert.ok(seen.has("Close") && seen.has("Cancel"), `Tab reached ${[...seen].join(", ")}`);

    await page.keyboard.press("Escape");
    await settles(() => page.getByRole("dialog").count(), 0);
    await settles(focused, { name: "Rename spot…", inDialog: false });
  });
});

it("showed no pop-up, raised no page error and asked nothing of other origins", () => {
  assert.deepEqual(app.problems, []);
});
