// End-to-end: the Inks tab's ink coverage table against the real core. A
// check whose profile renders the pages leaves its table kept, so the tab
// shows it without being asked; under a profile that renders nothing the
// pages render when the user asks; without Ghostscript the tab names the
// package to install. Screenshots go to build/artifacts/ui/.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { pdfFromObjects, stream } from "./fixturePdf.mjs";
import { openAppPage, screenshot, settles } from "./harness.mjs";

/**
 * Two pages: a 200 × 200 pt page whose left half is 80 % cyan (a cyan mean
 * of 40 %), and a 100 × 200 pt page all in the spot ink Gold. Over the
 * document, by area: cyan 40 % of two thirds, Gold all of one third.
 */
function coveragePdf() {
  const gold = "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 1 0] /N 1 >>]";
  return pdfFromObjects([
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
    stream("0.8 0 0 0 k 0 0 100 200 re f"),
    `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] /Resources << /ColorSpace << /Gold ${gold} >> >> /Contents 6 0 R >>`,
    stream("/Gold cs 1 scn 0 0 100 200 re f"),
  ]);
}

const noGhostscript =
  "Separations need Ghostscript, which is not installed here: install the package ghostscript.";

let work;
let fixture;
const problems = [];

before(() => {
  work = mkdtempSync(join(tmpdir(), "veltrine-coverage-e2e-"));
  fixture = join(work, "estimate.pdf");
  writeFileSync(fixture, coveragePdf());
});

after(() => {
  if (work) rmSync(work, { recursive: true, force: true });
  assert.deepEqual(problems, []);
});

async function withApp(options, run) {
  const app = await openAppPage(options);
  try {
    await run(app);
  } finally {
    problems.push(...app.problems);
    await app.close();
  }
}

async function openPdf({ page, bridge }) {
  await bridge.queueDialog({ paths: [fixture] });
  await page.getByRole("button", { name: "Add PDFs" }).click();
  await page.locator(".status-message", { hasText: "1 PDF inspected." }).waitFor({ timeout: 60000 });
}

const coverageSection = (page) => page.getByRole("region", { name: "Ink coverage" });
const coverageTable = (page) => page.getByRole("table", { name: /^Mean ink coverage at \d+ dpi$/ });

/** The table as text: its column headers and each row's cells, row headers first. */
function tableCells(page) {
  return coverageTable(page).evaluate((table) => ({
    columns: [...table.querySelectorAll("thead th")].map((cell) => cell.textContent),
    rows: [...table.querySelectorAll("tbody tr, tfoot tr")].map((row) =>
      [...row.querySelectorAll("th, td")].map((cell) => cell.textContent),
    ),
  }));
}

/** Checks the fixture's figures, each within half a percent. */
async function expectFixtureFigures(page) {
  const { columns, rows } = await tableCells(page);
  assert.deepEqual(columns, ["Page", "Cyan", "Magenta", "Yellow", "Black", "Gold"]);
  const expected = [
    ["1", 40, 0, 0, 0, 0],
    ["2", 0, 0, 0, 0, 100],
    ["Document", (40 * 2) / 3, 0, 0, 0, 100 / 3],
  ];
  for (const [index, [name, ...values]] of expected.entries()) {
    assert.equal(rows[index][0], name);
    values.forEach((value, plate) => {
      const shown = rows[index][plate + 1];
      assert.match(shown, /^\d+\.\d %$/, `${name} ${columns[plate + 1]}`);
      assert.ok(Math.abs(Number.parseFloat(shown) - value) <= 0.5, `${name} ${columns[plate + 1]}: ${shown}`);
    });
  }
  assert.equal(rows[3][0], "Ink area");
}

describe("the ink coverage table", { concurrency: false }, () => {
  it("shows the table the check's render made, without being asked to render", async () => {
    await withApp({}, async (app) => {
      const { page } = app;
      await openPdf(app);
      await page.getByRole("tab", { name: "Inks" }).click();
      // The default profile checks total ink: once its check is done the
      // table is kept, and the tab shows it.
      await coverageTable(page).waitFor({ timeout: 60000 });
      assert.equal(await coverageSection(page).getByRole("button", { name: "Work out coverage" }).count(), 0);
      assert.equal(await coverageTable(page).getAttribute("class"), "coverage-table");
      await expectFixtureFigures(page);
      await screenshot(page, "coverage-01-kept-table");
    });
  });

  it("renders the pages on demand under a profile that renders nothing", async () => {
    // Chosen before the page loads, as a profile remembered from before.
    const pdfx4 = async (bridge) => {
      assert.equal((await bridge.post("/ipc/select_profile", { profile: "pdfx-4" })).status, 200);
    };
    await withApp({ beforeLoad: pdfx4 }, async (app) => {
      const { page } = app;
      await openPdf(app);
      await page.getByRole("tab", { name: "Inks" }).click();
      const workOut = coverageSection(page).getByRole("button", { name: "Work out coverage" });
      await workOut.waitFor({ timeout: 20000 });
      assert.equal(await coverageTable(page).count(), 0);
      await workOut.click();
      await coverageTable(page).waitFor({ timeout: 60000 });
      await expectFixtureFigures(page);
      await screenshot(page, "coverage-02-on-demand");
    });
  });

  it("names the package to install when Ghostscript is missing", async () => {
    const empty = mkdtempSync(join(work, "no-programs-"));
    const saved = process.env.PATH;
    // The bridge starts with a PATH that holds no Ghostscript; everything
    // started after it has the PATH back.
    process.env.PATH = empty;
    let restored = false;
    const restore = () => {
      if (!restored) process.env.PATH = saved;
      restored = true;
    };
    try {
      await withApp({ beforeLoad: async () => restore() }, async (app) => {
        const { page } = app;
        await openPdf(app);
        await page.getByRole("tab", { name: "Inks" }).click();
        const workOut = coverageSection(page).getByRole("button", { name: "Work out coverage" });
        await workOut.waitFor({ timeout: 20000 });
        await workOut.click();
        await settles(() => coverageSection(page).getByRole("alert").textContent(), noGhostscript);
        assert.equal(await coverageSection(page).getByRole("button", { name: "Try again" }).count(), 1);
        await screenshot(page, "coverage-03-no-ghostscript");
      });
    } finally {
      restore();
    }
  });
});
