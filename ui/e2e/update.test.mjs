// End-to-end: the software update sheet in Chromium against veltrine-bridge,
// whose scripted updater plays each answer a real feed could give.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openAppPage, screenshot, settles, settlesMatch } from "./harness.mjs";

let app;
let page;

const sheet = () => page.getByRole("dialog", { name: "Software Update" });
const heading = () => sheet().locator(".update-heading");
const buttons = async () => (await sheet().locator(".sheet-actions button").allTextContents()).map((text) => text.trim());
const script = async (body) => assert.equal((await app.bridge.post("/test/updater", body)).status, 204);

async function openPage() {
  await page.goto(`${app.bridge.base}/index.html`);
  await page.waitForFunction(() => document.querySelector(".statusbar") !== null);
  // Give the start-up queries (version, feed, silent check) time to land.
  await page.waitForTimeout(300);
}

async function expectHeading(text) {
  await heading().filter({ hasText: text }).waitFor({ timeout: 15000 });
}

before(async () => {
  app = await openAppPage();
  page = app.page;
});

after(async () => {
  await app?.close();
});

describe("software updates", { concurrency: false }, () => {
  it("without a feed the menu item explains that updates are unavailable", async () => {
    await openPage();
    await app.bridge.menu("check_updates");
    await expectHeading("Updates unavailable");
    await settlesMatch(() => sheet().textContent(), /This build has no update feed\./);
    await settles(() => buttons(), ["Close"]);
    await screenshot(page, "update-01-unavailable");
    await page.keyboard.press("Escape");
    await settles(() => sheet().count(), 1, "Escape never closes the update sheet");
    await sheet().getByRole("button", { name: "Close" }).first().click();
    await sheet().waitFor({ state: "detached" });
  });

  it("a check that finds nothing says so with the running version", async () => {
    await script({ configured: true, release: null });
    await openPage();
    await app.bridge.menu("check_updates");
    await expectHeading("Veltrine is up to date");
    await settlesMatch(() => sheet().textContent(), /Version 0\.1\.3/);
    await settles(() => buttons(), ["Check again"]);
    await screenshot(page, "update-02-up-to-date");
  });

  it("Check again finds a newer release with its notes", async () => {
    await script({ release: { version: "0.2.0", currentVersion: "0.1.3", body: "Faster inks.\nSharper previews." } });
    await sheet().getByRole("button", { name: "Check again" }).click();
    await expectHeading("Veltrine 0.2.0 is available");
    const versions = await sheet().locator(".update-versions").innerText();
    assert.match(versions, /Installed\s+0\.1\.3/);
    assert.match(versions, /Available\s+0\.2\.0/);
    await settlesMatch(() => sheet().locator(".update-notes").innerText(), /What’s new\s+Faster inks\.\nSharper previews\./);
    await settles(() => buttons(), ["Later", "Install update"]);
    await screenshot(page, "update-03-available");
  });

  it("downloads with a percentage, then offers only to quit", async () => {
    await script({ contentLength: 1000000, chunks: [100000, 150000], hold: true, installError: "" });
    await sheet().getByRole("button", { name: "Install update" }).click();
    await sheet().locator(".update-text", { hasText: "25% downloaded" }).waitFor({ timeout: 15000 });
    await expectHeading("Downloading update");
    const bar = sheet().getByRole("progressbar", { name: "Downloading update" });
    await settles(() => bar.getAttribute("aria-valuenow"), "25");
    await settles(() => sheet().locator(".sheet-close").count(), 0, "no close button while busy");
    await settles(() => buttons(), []);
    await page.mouse.click(5, 5); // the backdrop
    await settles(() => sheet().count(), 1, "the backdrop does not close a busy sheet");
    await screenshot(page, "update-04-downloading");

    await app.bridge.post("/test/updater/continue", {});
    await expectHeading("Update installed");
    await settlesMatch(
      () => sheet().textContent(),
      /Quit Veltrine, then open it again from Applications to use version 0\.2\.0\./,
    );
    await settles(() => buttons(), ["Quit Veltrine"]);
    await screenshot(page, "update-05-installed");
    await sheet().getByRole("button", { name: "Quit Veltrine" }).click();
    await page.waitForTimeout(200);
    const exits = await (await fetch(`${app.bridge.base}/test/exits`)).json();
    assert.deepEqual(exits.codes, [0]);
  });

  it("a silent check offers the update in the status bar; an unknown size slides", async () => {
    await script({ contentLength: null, chunks: [4096], hold: true });
    await openPage();
    const action = page.locator(".status-action", { hasText: "Update 0.2.0 available" });
    await action.waitFor({ timeout: 15000 });
    await settles(() => sheet().count(), 0, "the silent check does not open the sheet");
    await action.click();
    await expectHeading("Veltrine 0.2.0 is available");
    await sheet().getByRole("button", { name: "Install update" }).click();
    await sheet().locator(".update-text", { hasText: "Downloading…" }).waitFor({ timeout: 15000 });
    const bar = sheet().getByRole("progressbar", { name: "Downloading update" });
    await settles(() => bar.getAttribute("aria-valuenow"), null);
    await settlesMatch(() => bar.getAttribute("class"), /indeterminate/);
    await screenshot(page, "update-06-unknown-size");
    await app.bridge.post("/test/updater/continue", {});
    await expectHeading("Update installed");
  });

  it("a refused download shows why and offers the install again", async () => {
    const refusal = "The update's signature does not match the downloaded file.";
    await script({ contentLength: 1000, chunks: [1000], hold: false, installError: refusal });
    await openPage();
    await page.locator(".status-action").click();
    await sheet().getByRole("button", { name: "Install update" }).click();
    await expectHeading("Couldn’t install update");
    await settles(() => sheet().getByRole("alert").innerText(), refusal);
    await settles(() => buttons(), ["Later", "Install update"]);
    await screenshot(page, "update-07-refused");
  });

  it("a failed check shows why, forgets the release found before and offers Check again", async () => {
    const cause = "The update server at updates.example.org did not answer in time; try again later.";
    await script({ checkError: "" });
    await openPage();
    await page.locator(".status-action", { hasText: "Update 0.2.0 available" }).waitFor({ timeout: 15000 });
    await script({ checkError: cause });
    await app.bridge.menu("check_updates");
    await expectHeading("Couldn’t check for updates");
    await settles(() => sheet().getByRole("alert").innerText(), cause);
    await settles(() => buttons(), ["Check again"]);
    await settles(() => page.locator(".status-action").count(), 0, "the release found before is forgotten");
    await screenshot(page, "update-08-check-failed");

    await script({ checkError: "" });
    await sheet().getByRole("button", { name: "Check again" }).click();
    await expectHeading("Veltrine 0.2.0 is available");
    await settles(() => buttons(), ["Later", "Install update"]);
  });

  it("Check for Updates during a download leaves the sheet as it is and the download going", async () => {
    await script({ contentLength: 1000000, chunks: [100000, 150000], hold: true, installError: "" });
    await sheet().getByRole("button", { name: "Install update" }).click();
    await sheet().locator(".update-text", { hasText: "25% downloaded" }).waitFor({ timeout: 15000 });
    await settles(() => page.locator(".status-action").count(), 0, "no update notice behind a running download");

    await app.bridge.menu("check_updates");
    // Events reach the page in order: once the drop that follows the menu
    // item has been handled, so has the menu item.
    await app.bridge.drop([]);
    await settles(() => page.locator(".status-message").textContent(), "No PDF files found.");
    await settles(() => heading().textContent(), "Downloading update");
    await settles(() => sheet().getByRole("progressbar").getAttribute("aria-valuenow"), "25");
    await settles(() => buttons(), []);

    await app.bridge.post("/test/updater/continue", {});
    await expectHeading("Update installed");
    await page.keyboard.press("Escape"); // clears the status message
    await settles(() => page.locator(".status-message").textContent(), "");
    await app.bridge.menu("check_updates");
    await app.bridge.drop([]);
    await settles(() => page.locator(".status-message").textContent(), "No PDF files found.");
    await settles(() => heading().textContent(), "Update installed");
    await settles(() => buttons(), ["Quit Veltrine"]);
    await settles(() => page.locator(".status-action").count(), 0, "no update notice once installed");
  });

  it("a copy from a package manager shows the release and leaves its installation to the package manager", async () => {
    await script({
      release: { version: "0.2.0", currentVersion: "0.1.3", body: "Faster inks.", packageManaged: true },
      checkError: "",
      hold: false,
      installError: "",
    });
    await openPage();
    await app.bridge.menu("check_updates");
    await expectHeading("Veltrine 0.2.0 is available");
    await settlesMatch(
      () => sheet().textContent(),
      /Veltrine was installed by your package manager\. Updates come through it\./,
    );
    await settles(() => buttons(), ["Close"]);
    await settles(() => sheet().getByRole("button", { name: "Install update" }).count(), 0);
    await screenshot(page, "update-09-package-manager");
    await sheet().locator(".sheet-actions").getByRole("button", { name: "Close" }).click();
    await sheet().waitFor({ state: "detached" });
  });
});

it("showed no pop-up, raised no page error and asked nothing of other origins", () => {
  assert.deepEqual(app.problems, []);
});
