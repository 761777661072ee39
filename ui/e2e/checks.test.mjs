// End-to-end: checks against print profiles. Verdicts in the document list
// after a folder is inspected, the Checks tab pointing at a finding's image,
// switching and opening profiles, and exporting a report as HTML and JSON.
// Every test starts the bridge with a settings folder of its own (the
// harness makes one), since the core remembers the chosen profile there.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { after, before, describe, it } from "node:test";
import { pdfFromObjects, previewFixturePdf, stream } from "./fixturePdf.mjs";
import { corpusDir, openAppPage, screenshot, settles, settlesMatch } from "./harness.mjs";

const lowResolution = join(corpusDir, "py-pdf-samples", "cmyk-image.pdf");

/**
 * One page with a trim box, 14 mm of bleed all round and a CMYK fill: short
 * only of a PDF/X claim for sheetfed offset, and nothing short for wide format.
 */
function trimmedPdf() {
  return pdfFromObjects([
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 700 900] /TrimBox [40 40 660 860] /BleedBox [0 0 700 900] /Contents 4 0 R >>",
    stream("0 0.5 1 0 k 0 0 700 900 re f"),
  ]);
}

let work;
let app;
const problems = [];

before(() => {
  work = mkdtempSync(join(tmpdir(), "veltrine-checks-e2e-"));
});

after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
});

/** The app with a new settings folder, or with `settings` (the same again is a restart). */
async function openApp(settings) {
  app = await openAppPage({ configDir: settings });
  return app;
}

async function closeApp() {
  problems.push(...app.problems);
  await app.close();
}

/** A folder of the low-resolution scan, the trimmed page and a file that is no PDF. */
function jobFolder() {
  const folder = mkdtempSync(join(work, "jobs-"));
  copyFileSync(lowResolution, join(folder, "a-scan.pdf"));
  writeFileSync(join(folder, "b-trimmed.pdf"), trimmedPdf());
  writeFileSync(join(folder, "c-broken.pdf"), "this is not a PDF\n");
  return folder;
}

async function openFolder({ page, bridge }, folder) {
  await bridge.queueDialog({ paths: [folder] });
  await page.getByRole("button", { name: "Inspect a folder" }).click();
  await page.locator(".status-message", { hasText: "could not be inspected" }).waitFor({ timeout: 60000 });
}

async function openPdf({ page, bridge }, path) {
  await bridge.queueDialog({ paths: [path] });
  await page.getByRole("button", { name: "Add PDFs" }).click();
  await page.locator(".status-message", { hasText: "1 PDF inspected." }).waitFor({ timeout: 60000 });
}

const row = (page, name) => page.locator(".document-row", { hasText: name });
const rowPath = async (page, name) => (await row(page, name).getAttribute("title")) ?? "";

/** Each row's verdict as its icon states it and its label says it. */
const rowVerdicts = (page) =>
  page.locator(".document-row").evaluateAll((rows) =>
    rows.map((element) => {
      const verdict = element.querySelector(".verdict");
      return [element.querySelector(".document-name").textContent, verdict.dataset.verdict, verdict.textContent];
    }),
  );

const labels = { pass: "Passed", warning: "Warnings", error: "Errors" };

/** The core's own verdicts for the listed files against a profile. */
async function coreVerdicts(bridge, paths, profile) {
  const answer = await bridge.post("/ipc/check_pdfs", { paths, profile });
  assert.equal(answer.status, 200, JSON.stringify(answer.body));
  return answer.body.map((entry) => entry.check.verdict);
}

async function selectProfile(page, id) {
  await page.getByRole("tab", { name: "Checks" }).click();
  await page.getByLabel("Print profile").selectOption(id);
}

describe("checks against print profiles", { concurrency: false }, () => {
  it("marks each document of an inspected folder with its verdict, and counts them in the status bar", async () => {
    const { page, bridge } = await openApp();
    try {
      await openFolder({ page, bridge }, jobFolder());
      const paths = [await rowPath(page, "a-scan.pdf"), await rowPath(page, "b-trimmed.pdf")];
      const [scan, trimmed] = await coreVerdicts(bridge, paths, "sheetfed-offset");
      await settles(() => rowVerdicts(page), [
        ["a-scan.pdf", scan, labels[scan]],
        ["b-trimmed.pdf", trimmed, labels[trimmed]],
        ["c-broken.pdf", "unavailable", "No verdict"],
      ]);
      assert.notEqual(scan, trimmed, "the two files stand apart");
      const counted = { pass: "1 passed", warning: "1 with warnings", error: "1 with errors" };
      const counts = ["pass", "warning", "error"].filter((verdict) => verdict === scan || verdict === trimmed);
      await settles(() => page.locator(".status-verdicts").textContent(), `${counts.map((v) => counted[v]).join(", ")}.`);
      await settles(() => page.locator(".status-message").textContent(), "1 of 3 PDFs could not be inspected. Select a file to see why.");
      await screenshot(page, "checks-01-verdicts");
    } finally {
      await closeApp();
    }
  });

  it("shows a finding's image outlined on its own page", async () => {
    const { page, bridge } = await openApp();
    try {
      const path = join(work, "preview fixture.pdf");
      writeFileSync(path, previewFixturePdf());
      await openPdf({ page, bridge }, path);
      const report = (await bridge.post("/ipc/inspect_pdf", { path })).body;
      await page.getByRole("tab", { name: "Checks" }).click();
      const finding = page.locator('.finding-row[data-rule="image-resolution"]');
      await finding.waitFor();
      await settles(() => finding.locator(".row-detail").textContent(), `Page ${report.images[0].page}`);
      await settles(() => page.locator(".page-count").textContent(), `1 / ${report.pages.length}`);
      await screenshot(page, "checks-02-checks-view");

      await finding.click();
      await settles(() => page.locator(".page-count").textContent(), `${report.images[0].page} / ${report.pages.length}`);
      await settles(() => page.locator(".highlight-box.tone-blue .highlight-label").allTextContents(), [
        `/${report.images[0].name}`,
      ]);
      await page.locator('canvas.pdf-canvas[data-drawn="true"]').first().waitFor();
      await screenshot(page, "checks-03-finding-shown");
    } finally {
      await closeApp();
    }
  });

  it("checks every document again when the profile changes, and the core remembers the choice", async () => {
    const settings = mkdtempSync(join(work, "config-"));
    const { page, bridge } = await openApp(settings);
    let paths;
    let wide;
    try {
      await openFolder({ page, bridge }, jobFolder());
      paths = [await rowPath(page, "a-scan.pdf"), await rowPath(page, "b-trimmed.pdf")];
      const sheetfed = await coreVerdicts(bridge, paths, "sheetfed-offset");
      wide = await coreVerdicts(bridge, paths, "wide-format");
      assert.notDeepEqual(wide, sheetfed, "the profiles disagree on these files");
      await settles(async () => (await rowVerdicts(page)).slice(0, 2).map((entry) => entry[1]), sheetfed);

      await row(page, "a-scan.pdf").click();
      await selectProfile(page, "wide-format");
      await settles(async () => (await rowVerdicts(page)).slice(0, 2).map((entry) => entry[1]), wide);
      await settles(() => page.getByLabel("Print profile").inputValue(), "wide-format");
    } finally {
      await closeApp();
    }

    const again = await openApp(settings);
    try {
      await openPdf(again, lowResolution);
      await again.page.getByRole("tab", { name: "Checks" }).click();
      await settles(() => again.page.getByLabel("Print profile").inputValue(), "wide-format");
      await settles(async () => (await rowVerdicts(again.page)).map((entry) => entry[1]), [wide[0]]);
    } finally {
      await closeApp();
    }
  });

  it("says at start why the profile file chosen last time cannot be had, and checks with the default", async () => {
    const settings = mkdtempSync(join(work, "config-"));
    mkdirSync(join(settings, "veltrine"));
    const gone = join(work, "gone", "house.json");
    writeFileSync(join(settings, "veltrine", "settings.json"), JSON.stringify({ profile: gone }));
    const { page, bridge } = await openApp(settings);
    try {
      const notice = (await bridge.post("/ipc/preflight_profiles", {})).body.notice;
      assert.match(notice ?? "", /^[A-Z].*\.$/);
      await settles(() => page.locator(".status-message").textContent(), notice);
      await openPdf({ page, bridge }, lowResolution);
      await page.getByRole("tab", { name: "Checks" }).click();
      await settles(() => page.getByLabel("Print profile").inputValue(), "sheetfed-offset");
      await settles(() => page.locator(".profile-notice").textContent(), notice);
    } finally {
      await closeApp();
    }
  });

  it("opens a profile file as the choice, and says why a file is no profile", async () => {
    const { page, bridge } = await openApp();
    try {
      await openPdf({ page, bridge }, lowResolution);
      await page.getByRole("tab", { name: "Checks" }).click();
      await page.getByLabel("Print profile").waitFor();

      const broken = join(work, "broken-profile.json");
      writeFileSync(broken, "{ not json");
      await bridge.queueDialog({ paths: [broken] });
      await page.getByRole("button", { name: "Open profile…" }).click();
      await settlesMatch(() => page.locator(".profile-error").textContent(), /^[A-Z].*\.$/);

      const house = join(work, "house-profile.json");
      writeFileSync(
        house,
        JSON.stringify({
          name: "house",
          title: "House rules, nothing but images",
          output: "any",
          rules: { image_resolution: { error_below_ppi: 1, warning_below_ppi: 2 } },
        }),
      );
      await bridge.queueDialog({ paths: [house] });
      await page.getByRole("button", { name: "Open profile…" }).click();
      await settles(() => page.locator(".profile-error").count(), 0);
      await settles(
        () => page.locator(".profile-field select option:checked").textContent(),
        "House rules, nothing but images",
      );
      await settles(() => page.locator(".profile-field optgroup option").count(), 1);
      const id = await page.getByLabel("Print profile").inputValue();
      const [expected] = await coreVerdicts(bridge, [await rowPath(page, "cmyk-image.pdf")], id);
      await settles(async () => (await rowVerdicts(page)).map((entry) => entry[1]), [expected]);
    } finally {
      await closeApp();
    }
  });

  it("exports the report as an HTML page and as JSON, never over a file, and offers no export without a selection", async () => {
    const { page, bridge, browser } = await openApp();
    try {
      await openPdf({ page, bridge }, lowResolution);
      const source = await rowPath(page, "cmyk-image.pdf");
      const check = (await bridge.post("/ipc/check_pdfs", { paths: [source], profile: "sheetfed-offset" })).body[0]
        .check;
      await page.getByRole("tab", { name: "Checks" }).click();
      await page.getByRole("button", { name: "Export report…" }).click();
      const htmlPath = join(work, "scan report.html");
      await bridge.queueDialog({ paths: [htmlPath] });
      await page.getByRole("dialog").getByRole("button", { name: "Export…" }).click();
      await settles(() => page.locator(".status-message").textContent(), `Exported the report to ${htmlPath}.`);
      await settles(() => page.getByRole("dialog").count(), 0);

      const exported = await browser.newPage({ viewport: { width: 1000, height: 900 } });
      await exported.goto(pathToFileURL(htmlPath).href);
      const text = await exported.locator("body").innerText();
      assert.ok(text.includes("cmyk-image.pdf"), "the page names the file");
      for (const finding of check.findings) assert.ok(text.includes(finding.message), `it shows "${finding.message}"`);
      await screenshot(exported, "checks-04-exported-html");
      await exported.close();

      // The menu item, then JSON.
      await bridge.menu("export_report");
      await page.getByRole("dialog").getByLabel(/JSON/).check();
      const jsonPath = join(work, "scan report.json");
      await bridge.queueDialog({ paths: [jsonPath] });
      await page.getByRole("dialog").getByRole("button", { name: "Export…" }).click();
      await settles(() => page.locator(".status-message").textContent(), `Exported the report to ${jsonPath}.`);
      const written = JSON.parse(readFileSync(jsonPath, "utf8"));
      assert.equal(written.report.file_name, "cmyk-image.pdf");
      assert.deepEqual(written.check, check);

      // Never over an existing file: the core refuses, and the sheet stays for another try.
      await bridge.menu("export_report");
      await bridge.queueDialog({ paths: [jsonPath] });
      await page.getByRole("dialog").getByRole("button", { name: "Export…" }).click();
      await settlesMatch(() => page.locator(".status-message").textContent(), /^(?!Exported).*\.$/);
      await settles(() => page.getByRole("dialog").count(), 1);
      await page.getByRole("dialog").getByRole("button", { name: "Cancel" }).click();

      // With nothing selected the menu item offers nothing, and says why.
      await page.getByRole("button", { name: "Remove cmyk-image.pdf from the list" }).click();
      await settles(() => page.locator(".document-row").count(), 0);
      await bridge.menu("export_report");
      await settles(() => page.locator(".status-message").textContent(), "Select an inspected PDF to export its report.");
      await settles(() => page.getByRole("dialog").count(), 0);
    } finally {
      await closeApp();
    }
  });
});

it("showed no pop-up, raised no page error and asked nothing of other origins", () => {
  assert.deepEqual(problems, []);
});
