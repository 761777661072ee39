import { describe, expect, it } from "vitest";
import type { ShellUpdater, UpdateProgress, UpdateRelease } from "../bridge";
import { createPage } from "../page";
import { initialPageState } from "./pageState";
import { downloadPercent, updateHeading, updateNote, updateSymbol } from "./updateText";

const release: UpdateRelease = { version: "0.2.0", currentVersion: "0.1.3", body: "Faster.", packageManaged: false };

function fakeUpdater(overrides: Partial<ShellUpdater> = {}) {
  const calls: string[] = [];
  const updater: ShellUpdater = {
    check: async () => {
      calls.push("check");
      return release;
    },
    downloadAndInstall: async () => {
      calls.push("install");
    },
    exit: async (code) => {
      calls.push(`exit ${code}`);
    },
    ...overrides,
  };
  return { updater, calls };
}

function pageWith(updater: ShellUpdater, configured = true) {
  const page = createPage(async () => null, initialPageState(), updater);
  page.store.set({ updaterConfigured: configured, currentVersion: "0.1.3" });
  return page;
}

describe("updateHeading", () => {
  const base = { updaterConfigured: true, phase: "idle" as const, update: null, updateError: "", checked: false };
  it.each([
    [{ updaterConfigured: false, phase: "checking" as const }, "Updates unavailable"],
    [{ phase: "checking" as const }, "Checking for updates"],
    [{ phase: "downloading" as const, updateError: "x" }, "Downloading update"],
    [{ phase: "installing" as const }, "Installing update"],
    [{ phase: "installed" as const }, "Update installed"],
    [{ updateError: "Offline.", update: release }, "Couldn’t install update"],
    [{ updateError: "Offline." }, "Couldn’t check for updates"],
    [{ update: release, checked: true }, "Veltrine 0.2.0 is available"],
    [{ checked: true }, "Veltrine is up to date"],
    [{}, "Software Update"],
  ])("%j → %s", (state, heading) => {
    expect(updateHeading({ ...base, ...state })).toBe(heading);
  });

  it("picks the symbol: download with an update, check mark after a clean check, else refresh", () => {
    expect(updateSymbol({ ...base, update: release })).toBe("available");
    expect(updateSymbol({ ...base, checked: true })).toBe("current");
    expect(updateSymbol({ ...base, checked: true, updateError: "x" })).toBe("refresh");
    expect(updateSymbol({ ...base, checked: true, phase: "checking" })).toBe("refresh");
  });
});

describe("downloadPercent", () => {
  it.each([
    [250_000, 1_000_000, 25],
    [0, 1_000_000, 0],
    [1_004_999, 1_000_000, 100],
    [5, 1_000, 1],
    [10, 0, null],
    [10, null, null],
  ])("%d of %s → %s", (downloaded, total, percent) => {
    expect(downloadPercent(downloaded, total)).toBe(percent);
  });
});

describe("update actions", () => {
  it("without a feed opens the sheet and never asks the updater", async () => {
    const { updater, calls } = fakeUpdater();
    const page = pageWith(updater, false);
    await page.updates.silentCheck();
    await page.updates.checkForUpdates();
    expect(calls).toEqual([]);
    expect(page.store.get().updateSheetOpen).toBe(true);
  });

  it("a silent check keeps the sheet closed and a failure leaves no trace", async () => {
    const found = pageWith(fakeUpdater().updater);
    await found.updates.silentCheck();
    expect(found.store.get()).toMatchObject({ update: release, checked: true, updateSheetOpen: false });

    const failing = pageWith(fakeUpdater({ check: async () => Promise.reject("Offline.") }).updater);
    await failing.updates.silentCheck();
    expect(failing.store.get()).toMatchObject({ update: null, checked: false, updateError: "" });
  });

  it("a visible check clears what was known, reports errors and returns to idle", async () => {
    const page = pageWith(fakeUpdater({ check: async () => Promise.reject(new Error("No route.")) }).updater);
    page.store.set({ update: release, checked: true });
    await page.updates.checkForUpdates();
    expect(page.store.get()).toMatchObject({
      updateSheetOpen: true,
      update: null,
      checked: false,
      updateError: "No route.",
      phase: "idle",
    });
  });

  it("installs with progress, then only quitting is left", async () => {
    const seen: string[] = [];
    let page = pageWith(fakeUpdater().updater);
    const { updater, calls } = fakeUpdater({
      downloadAndInstall: async (onProgress: (progress: UpdateProgress) => void) => {
        onProgress({ event: "Started", data: { contentLength: 1_000_000 } });
        onProgress({ event: "Progress", data: { chunkLength: 150_000 } });
        onProgress({ event: "Progress", data: { chunkLength: 100_000 } });
        const state = page.store.get();
        seen.push(`${state.phase} ${downloadPercent(state.downloadedBytes, state.totalBytes)}`);
        onProgress({ event: "Finished" });
        seen.push(page.store.get().phase);
      },
    });
    page = pageWith(updater);
    page.store.set({ update: release, updateError: "Earlier failure." });
    await page.updates.installUpdate();
    expect(seen).toEqual(["downloading 25", "installing"]);
    expect(page.store.get()).toMatchObject({ phase: "installed", updateError: "" });
    page.updates.closeSheet();
    page.store.set({ updateSheetOpen: true });
    await page.updates.quit();
    expect(calls).toEqual(["exit 0"]);
  });

  it("a copy from a package manager shows the release but leaves its installation to the package manager", async () => {
    const packaged = { ...release, packageManaged: true };
    const { updater, calls } = fakeUpdater({
      check: async () => {
        calls.push("check");
        return packaged;
      },
    });
    const page = pageWith(updater);
    await page.updates.checkForUpdates();
    await page.updates.installUpdate();
    expect(calls).toEqual(["check"]);
    expect(page.store.get()).toMatchObject({ update: packaged, phase: "idle", updateError: "" });
    expect(updateHeading(page.store.get())).toBe("Veltrine 0.2.0 is available");
    expect(updateNote(page.store.get().update)).toBe(
      "Veltrine was installed by your package manager. Updates come through it.",
    );
    expect(updateNote(release)).toBeNull();
    expect(updateNote(null)).toBeNull();
  });

  it("a failed install returns to idle with its message, offering the install again", async () => {
    const page = pageWith(
      fakeUpdater({ downloadAndInstall: async () => Promise.reject("The update's signature does not match.") }).updater,
    );
    page.store.set({ update: release });
    await page.updates.installUpdate();
    expect(page.store.get()).toMatchObject({ phase: "idle", updateError: "The update's signature does not match." });
    expect(updateHeading(page.store.get())).toBe("Couldn’t install update");
  });

  it.each(["checking", "downloading", "installing", "installed"] as const)(
    "Check for Updates while %s only brings the sheet forward as it is",
    async (phase) => {
      const { updater, calls } = fakeUpdater();
      const page = pageWith(updater);
      const before = { phase, update: release, checked: true, downloadedBytes: 250_000, totalBytes: 1_000_000 };
      page.store.set({ ...before, updateSheetOpen: false });
      await page.updates.checkForUpdates();
      await page.updates.installUpdate();
      expect(calls).toEqual([]);
      expect(page.store.get()).toMatchObject({ ...before, updateSheetOpen: true, updateError: "" });
    },
  );

  it("a failed re-check forgets the release found before, so nothing installs it", async () => {
    let answer: () => Promise<UpdateRelease | null> = async () => release;
    const { updater, calls } = fakeUpdater({ check: () => answer() });
    const page = pageWith(updater);
    await page.updates.checkForUpdates();
    expect(page.store.get().update).toEqual(release);
    answer = async () => Promise.reject("The update server at example.org did not answer in time; try again later.");
    await page.updates.checkForUpdates();
    await page.updates.installUpdate();
    expect(calls).toEqual([]);
    expect(page.store.get()).toMatchObject({ update: null, phase: "idle", updateError: expect.stringMatching(/in time/) });
    expect(updateHeading(page.store.get())).toBe("Couldn’t check for updates");
  });

  it("only the latest check's answer counts", async () => {
    let finishSilent: (found: UpdateRelease | null) => void = () => {};
    const answers = [
      () => new Promise<UpdateRelease | null>((resolve) => (finishSilent = resolve)),
      async () => Promise.reject("Offline."),
    ];
    const page = pageWith(fakeUpdater({ check: () => answers.shift()!() }).updater);
    const silent = page.updates.silentCheck();
    await page.updates.checkForUpdates();
    finishSilent(release);
    await silent;
    expect(page.store.get()).toMatchObject({ update: null, updateError: "Offline.", phase: "idle" });
  });

  it("the sheet closes only when idle", () => {
    const page = pageWith(fakeUpdater().updater);
    page.store.set({ updateSheetOpen: true, phase: "downloading" });
    page.updates.closeSheet();
    expect(page.store.get().updateSheetOpen).toBe(true);
    page.store.set({ phase: "idle" });
    page.updates.closeSheet();
    expect(page.store.get().updateSheetOpen).toBe(false);
  });
});
