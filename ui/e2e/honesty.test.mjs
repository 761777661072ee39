// End-to-end: what the page says when the real core could not see everything:
// a report cut short by a cap, and a file that could not be inspected at all.
// The notice's screenshot goes to build/artifacts/ui/.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { repeatedSpotFillPdf } from "./fixturePdf.mjs";
import { openAppPage, screenshot, settles } from "./harness.mjs";

// One fill past the core's 5,000 located spot paths.
const spotPathCap = 5000;
const capText = "Spot-path locations exceed the 5,000-path display limit.";

let app;
let page;
let work;

const documentRow = (title) => page.locator(".document-row", { hasText: title });
const notice = () => page.getByRole("region", { name: "Incomplete report" });

/** Opens one file through the dialog and waits until its row reads `subtitle`. */
async function open(path, title, subtitle) {
  await app.bridge.queueDialog({ paths: [path] });
  await page.getByRole("button", { name: "Add PDFs" }).click();
  // Not the batch's closing message: the preview's own error for a file it
  // cannot draw may replace it.
  await documentRow(title).locator(".document-subtitle", { hasText: subtitle }).waitFor({ timeout: 60000 });
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), "veltrine-e2e-honesty-"));
  app = await openAppPage();
  page = app.page;
});

after(async () => {
  await app?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("a report the core could not finish", { concurrency: false }, () => {
  it("says at the top of Overview that it is incomplete, and why", async () => {
    const path = join(work, "many gold fills.pdf");
    writeFileSync(path, repeatedSpotFillPdf(spotPathCap + 1));
    await open(path, "many gold fills.pdf", "Incomplete · 1 page · 1 spot ink");

    const answer = await app.bridge.post("/ipc/inspect_pdf", { path });
    assert.equal(answer.status, 200);
    assert.equal(answer.body.inspection_complete, false);
    assert.equal(answer.body.spot_paths.length, spotPathCap);
    assert.ok(answer.body.limitations.includes(capText), `limitations: ${answer.body.limitations}`);

    await notice().waitFor();
    await settles(() => notice().locator(".report-notice-title").textContent(), "This report is incomplete.");
    // The standing notes every report carries are not among the causes.
    await settles(() => notice().locator("li").allTextContents(), [capText]);
    await settles(() => page.locator(".status-text").textContent(), "1 page · 1 spot ink · 0 images · Incomplete");
    await page.locator('canvas.pdf-canvas[data-page="1"][data-drawn="true"]').waitFor({ timeout: 20000 });
    await screenshot(page, "incomplete-report-notice");
  });

  it("counts the located paths as a lower bound", async () => {
    await page.getByRole("tab", { name: "Inks" }).click();
    await page.locator(".ink-row", { hasText: "Gold" }).click();
    await page.getByText("Located paths (at least 5,000)").click();
    await settles(() => page.locator(".evidence-list .section-caption").textContent(), "40 of at least 5,000 shown");
    await screenshot(page, "incomplete-report-located-paths");
    await page.getByRole("tab", { name: "Overview" }).click();
  });
});

describe("a file that could not be inspected", { concurrency: false }, () => {
  it("shows the core's error in the inspector", async () => {
    const path = join(work, "not a pdf.pdf");
    writeFileSync(path, "this is not a PDF\n");
    await open(path, "not a pdf.pdf", "Could not inspect");
    const failure = await app.bridge.post("/ipc/inspect_pdf", { path });
    assert.equal(failure.status, 400);
    await documentRow("not a pdf.pdf").click();
    await settles(() => page.locator(".inspector-heading").textContent(), "Could not inspect this PDF");
    await settles(() => page.locator(".inspector-error").textContent(), failure.body);
  });
});

it("showed no pop-up, raised no page error and asked nothing of other origins", () => {
  assert.deepEqual(app.problems, []);
});
