// End-to-end: the built page in Chromium against veltrine-bridge and the real
// core, driven as a new user would. Screenshots of each main state go to
// build/artifacts/ui/.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { corpusDir, openAppPage, screenshot, settles, settlesMatch } from "./harness.mjs";

const pdfa = join(corpusDir, "py-pdf-samples", "crazyones-pdfa.pdf");
const spots = join(
  corpusDir,
  "verapdf/PDF_A-1b/6.1 File structure/6.1.12 Implementation limits/veraPDF test suite 6-1-12-t09-fail-a.pdf",
);
const images = join(corpusDir, "py-pdf-samples", "imagemagick-images.pdf");

let app;
let page;
let work;

const statusLeft = () => page.locator(".status-text");
const statusMessage = () => page.locator(".status-message");
const documentRow = (title) => page.locator(".document-row", { hasText: title });
const property = (scope, label) =>
  page.locator(`${scope} .property`).filter({ has: page.locator(".property-label", { hasText: label }) })
    .locator(".property-value");

async function reportOf(path) {
  const answer = await app.bridge.post("/ipc/inspect_pdf", { path });
  assert.equal(answer.status, 200, `inspect ${path}: ${JSON.stringify(answer.body)}`);
  return answer.body;
}

async function waitForStatusMessage(text) {
  await page.locator(".status-message", { hasText: text }).waitFor({ timeout: 60000 });
}

before(async () => {
  work = mkdtempSync(join(tmpdir(), "veltrine-e2e-"));
  app = await openAppPage();
  page = app.page;
});

after(async () => {
  await app?.close();
  if (work) rmSync(work, { recursive: true, force: true });
});

describe("a new user's session", { concurrency: false }, () => {
  it("starts empty", async () => {
    await settles(() => page.title(), "Veltrine");
    await settles(() => statusLeft().textContent(), "Ready");
    await settles(() => page.locator(".sidebar-empty").textContent(), "No documents open");
    await settles(() => page.locator(".empty-heading").textContent(), "Open a PDF to inspect");
    await settles(() => page.locator(".inspector-heading").textContent(), "No selection");
    await screenshot(page, "01-empty");
  });

  it("opens two PDFs through the dialog and inspects them one after the other", async () => {
    await page.evaluate(() => {
      const seen = (window.__statusTexts = []);
      const status = document.querySelector(".status-text");
      new MutationObserver(() => seen.push(status.textContent)).observe(status, {
        subtree: true,
        childList: true,
        characterData: true,
      });
    });
    await app.bridge.queueDialog({ paths: [pdfa, spots] });
    await page.getByRole("button", { name: "Add PDFs" }).click();
    await waitForStatusMessage("2 PDFs inspected.");
    const seen = await page.evaluate(() => window.__statusTexts);
    assert.ok(seen.includes("Inspecting 0 of 2 PDFs…"), `status texts: ${seen}`);
    assert.ok(seen.includes("Inspecting 1 of 2 PDFs…"), `status texts: ${seen}`);
    await settles(() => page.locator(".document-title .document-name").allTextContents(), [
      "crazyones-pdfa.pdf",
      "veraPDF test suite 6-1-12-t09-fail-a.pdf",
    ]);
    await settles(() => documentRow("crazyones").getAttribute("aria-current"), "true");
  });

  it("shows the first document's Overview as the report gives it", async () => {
    const report = await reportOf(pdfa);
    await settles(() => page.locator(".toolbar-title").textContent(), report.file_name);
    await settles(() => property("section[aria-label='Document']", "Format").textContent(), report.pdf_version);
    await settles(() => property("section[aria-label='Document']", "Pages").textContent(), String(report.pages.length));
    await settles(() => page.locator(".space-chip").allTextContents(), report.color_spaces);
    const intent = report.output_intents[0];
    await settles(() => page.locator(".profile-card .profile-name").first().textContent(), intent.identifier);
    const metadata = "section[aria-label='Document metadata']";
    await settles(() => property(metadata, "XMP packet").textContent(), "Present");
    const part = report.metadata.xmp_fields["pdfaid:part"];
    const conformance = report.metadata.xmp_fields["pdfaid:conformance"].toLowerCase();
    await settles(() => property(metadata, "PDF/A claim").textContent(), `PDF/A-${part}${conformance}`);
    const pages = report.pages.length;
    await settles(
      () => statusLeft().textContent(),
      `${pages} page${pages === 1 ? "" : "s"} · ${report.spot_inks.length} spot inks · ${report.images.length} images`,
    );
    await screenshot(page, "02-overview");
  });

  it("lists the second document's spot inks and the paths painted in one", async () => {
    const report = await reportOf(spots);
    await documentRow("veraPDF").click();
    await page.getByRole("tab", { name: "Inks" }).click();
    await settles(() => page.getByRole("tab", { name: "Inks" }).getAttribute("aria-selected"), "true");
    await settles(() => page.locator(".ink-row .row-title").allTextContents(), report.spot_inks.map((ink) => ink.name));
    const path = report.spot_paths[0];
    await page.locator(".ink-row", { hasText: path.ink }).first().click();
    const selected = "section[aria-label='Selected spot']";
    await settles(() => property(selected, "Name").textContent(), path.ink);
    const count = report.spot_paths.filter((candidate) => candidate.ink === path.ink).length;
    await page.getByText(`Located paths (${count})`).click();
    await settles(
      () => page.locator(".evidence-title").first().textContent(),
      `Page ${path.page} · ${path.paint.toLowerCase()}`,
    );
    await screenshot(page, "03-inks");
  });

  it("lists the first document's fonts in Assets, and keeps the tab across documents", async () => {
    const report = await reportOf(pdfa);
    await page.getByRole("tab", { name: "Assets" }).click();
    await documentRow("crazyones").click();
    await settles(
      () => page.locator("section[aria-label='Fonts'] .row-title").allTextContents(),
      report.fonts.map((font) => font.name),
    );
    await settles(() => page.getByText("No images found.").count(), report.images.length === 0 ? 1 : 0);
    await screenshot(page, "04-assets");

    await page.getByRole("button", { name: "Hide inspector" }).click();
    await settles(() => page.locator(".inspector").count(), 0);
    await page.getByRole("button", { name: "Show inspector" }).click();
    await settles(() => page.getByRole("tab", { name: "Overview" }).getAttribute("aria-selected"), "true");
  });

  it("narrows the sidebar and the inspector at 1120 px and below", async () => {
    const widths = async () =>
      page.evaluate(() => [".sidebar", ".inspector"].map((s) => document.querySelector(s).getBoundingClientRect().width));
    await settles(() => widths(), [232, 324]);
    await page.setViewportSize({ width: 1120, height: 820 });
    await settles(() => widths(), [200, 292]);
    await screenshot(page, "04b-narrow-window");
    await page.setViewportSize({ width: 1280, height: 820 });
  });

  it("inspects a dropped folder, and shows why a file could not be inspected", async () => {
    const folder = join(work, "Dropped jobs");
    rmSync(folder, { recursive: true, force: true });
    await import("node:fs").then((fs) => fs.mkdirSync(folder));
    copyFileSync(images, join(folder, "a-images.pdf"));
    writeFileSync(join(folder, "b-broken.pdf"), "this is not a PDF\n");
    writeFileSync(join(folder, "notes.txt"), "not listed\n");

    await app.bridge.drop([folder]);
    await waitForStatusMessage("1 of 2 PDFs could not be inspected. Select a file to see why.");

    const brokenPath = (await page.locator(".document-row", { hasText: "b-broken.pdf" }).getAttribute("title")) ?? "";
    const failure = await app.bridge.post("/ipc/inspect_pdf", { path: brokenPath });
    assert.equal(failure.status, 400);
    await settles(() => documentRow("b-broken.pdf").locator(".document-subtitle").textContent(), "Could not inspect");
    assert.match((await documentRow("b-broken.pdf").getAttribute("class")) ?? "", /\berror\b/);
    await documentRow("b-broken.pdf").click();
    await settles(() => page.locator(".empty-heading").textContent(), "Could not inspect this PDF");
    await settles(() => page.locator(".empty-error").textContent(), failure.body);
    await screenshot(page, "05-could-not-inspect");

    const imagesPath = (await documentRow("a-images.pdf").getAttribute("title")) ?? "";
    const report = await reportOf(imagesPath);
    await documentRow("a-images.pdf").click();
    await page.getByRole("tab", { name: "Assets" }).click();
    const rows = page.locator("section[aria-label='Image placements'] .resource-button");
    await settles(() => rows.count(), report.images.length);
    const first = report.images[0];
    await settles(
      () => rows.first().locator(".row-detail").textContent(),
      `Page ${first.page} · /${first.name} · ${first.color_space ?? "Color space unknown"}`,
    );
    await screenshot(page, "06-dropped-folder-assets");

    await page.getByRole("button", { name: "Next page" }).click();
    await settles(() => page.locator(".page-count").textContent(), `2 / ${report.pages.length}`);
    await page.getByRole("tab", { name: "Overview" }).click();
    const geometryPage = () => page.locator(".section-title", { hasText: "GEOMETRY" }).locator("span").first();
    await settles(() => geometryPage().textContent(), "Page 2");
    await page.locator(".toolbar-title").click();
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    await settles(() => page.locator(".page-count").textContent(), `1 / ${report.pages.length}`);
  });

  it("opens the PDF dialog with Control-O while the rename field has focus", async () => {
    await documentRow("veraPDF").click();
    await page.getByRole("tab", { name: "Inks" }).click();
    await page.locator(".ink-row").first().click();
    await page.getByRole("button", { name: "Rename spot…" }).click();
    const field = page.getByLabel("New spot name");
    await field.waitFor();
    await settles(() => page.evaluate(() => document.activeElement?.closest("label")?.textContent), "New spot name");
    await screenshot(page, "07-rename-sheet");

    await app.bridge.queueDialog({ paths: [images] });
    await page.keyboard.press("Control+o");
    await waitForStatusMessage("1 PDF inspected.");
    await settles(() => page.locator(".document-title .document-name").last().textContent(), "imagemagick-images.pdf");
    await settles(() => page.locator(".document-title").count(), 5);
  });

  it("saves a renamed copy as the last row and selects it, leaving the source as it was", async () => {
    const sourceHash = () => createHash("sha256").update(readFileSync(spots)).digest("hex");
    const before = sourceHash();
    const report = await reportOf(spots);
    const ink = report.spot_inks[0].name;
    await page.keyboard.press("Escape");
    await documentRow("veraPDF").click();
    await page.getByRole("tab", { name: "Inks" }).click();
    await page.locator(".ink-row", { hasText: ink }).first().click();
    await page.getByRole("button", { name: "Rename spot…" }).click();
    await page.getByLabel("New spot name").fill("  Gold Foil  ");
    await app.bridge.queueDialog({ paths: [join(work, "renamed copy.pdf")] });
    await page.getByRole("button", { name: "Save a copy…" }).click();
    await waitForStatusMessage("Saved renamed copy.pdf.");
    await settles(() => page.getByRole("dialog").count(), 0);
    await settles(() => page.locator(".toolbar-title").textContent(), "renamed copy.pdf");
    await settles(() => page.locator(".document-title .document-name").last().textContent(), "renamed copy.pdf");
    await settles(() => page.locator(".document-row").last().getAttribute("aria-current"), "true");
    assert.equal(sourceHash(), before, "the source file is unchanged");
    await page.getByRole("tab", { name: "Inks" }).click();
    assert.ok((await page.locator(".ink-row .row-title").allTextContents()).includes("Gold Foil"));
    await screenshot(page, "08-renamed-copy");
  });
});

it("showed no pop-up, raised no page error and asked nothing of other origins", () => {
  assert.deepEqual(app.problems, []);
});
