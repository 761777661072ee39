import { fakeInvoke } from "../testing/fakeInvoke";
import { describe, expect, it } from "vitest";
import { createPage } from "../page";
import { emptyReport } from "../testing/reportFixture";
import { canSaveRename } from "./renameActions";

describe("canSaveRename", () => {
  it.each([
    ["Gold", "Gold Foil", false, true],
    ["Gold", "Gold", false, false],
    ["Gold", "  Gold  ", false, false],
    ["Gold", "   ", false, false],
    ["Gold", "Silver", true, false],
  ])("%s → %j while renaming=%s: %s", (renameSource, renameTarget, renaming, allowed) => {
    expect(canSaveRename({ renameSource, renameDocument: "/jobs/a.pdf", renameTarget, renaming })).toBe(allowed);
  });

  it("never saves without the document the sheet was opened for", () => {
    expect(canSaveRename({ renameSource: "Gold", renameDocument: null, renameTarget: "Silver", renaming: false })).toBe(
      false,
    );
  });
});

function pageWithSpot(answers: Record<string, (args: Record<string, unknown>) => Promise<unknown>>) {
  const calls: [string, Record<string, unknown>][] = [];
  const page = createPage(
    fakeInvoke((name, args) => {
      calls.push([name, args]);
      return answers[name](args);
    }),
  );
  page.store.set({
    documents: [{ path: "/jobs/a.pdf", report: emptyReport({ file_name: "a.pdf" }), status: "ready" }],
    selectedPath: "/jobs/a.pdf",
    pageNumber: 2,
    zoom: 1.5,
  });
  page.view.startRename("Gold");
  page.store.set({ renameTarget: "  Gold Foil " });
  return { page, calls };
}

describe("saveRenamedCopy", () => {
  it("sends the trimmed name, adds the copy last, selects it and closes the sheet", async () => {
    const copy = emptyReport({ file_name: "a-gold-foil.pdf" });
    const { page, calls } = pageWithSpot({
      choose_spot_destination: async () => "/out/a-gold-foil.pdf",
      rename_spot: async () => copy,
    });
    const saving = page.rename.saveRenamedCopy();
    expect(page.store.get().renaming).toBe(true);
    page.view.escape(); // closing the sheet does not stop the rename
    await saving;
    const state = page.store.get();
    expect(calls).toEqual([
      ["choose_spot_destination", { path: "/jobs/a.pdf" }],
      ["rename_spot", { path: "/jobs/a.pdf", source: "Gold", target: "Gold Foil", destination: "/out/a-gold-foil.pdf" }],
    ]);
    expect(state.documents.map((entry) => [entry.path, entry.status])).toEqual([
      ["/jobs/a.pdf", "ready"],
      ["/out/a-gold-foil.pdf", "ready"],
    ]);
    expect(state.documents[1].report).toBe(copy);
    expect([state.selectedPath, state.pageNumber, state.zoom]).toEqual(["/out/a-gold-foil.pdf", 1, 1.5]);
    expect([state.renameSource, state.renaming, state.statusMessage]).toEqual([null, false, "Saved a-gold-foil.pdf."]);
  });

  it("renames in the document the sheet was opened for, whatever is selected meanwhile", async () => {
    const { page, calls } = pageWithSpot({
      choose_spot_destination: async () => "/out/a-gold-foil.pdf",
      rename_spot: async () => emptyReport({ file_name: "a-gold-foil.pdf" }),
    });
    page.store.set((state) => ({
      documents: [...state.documents, { path: "/jobs/b.pdf", report: emptyReport({ file_name: "b.pdf" }), status: "ready" }],
      selectedPath: "/jobs/b.pdf",
    }));
    expect(page.store.get().renameDocument).toBe("/jobs/a.pdf");
    await page.rename.saveRenamedCopy();
    expect(calls.map(([, args]) => args.path)).toEqual(["/jobs/a.pdf", "/jobs/a.pdf"]);
  });

  it("does not open the sheet without a selected document", () => {
    const page = createPage(async () => null);
    page.view.startRename("Gold");
    expect([page.store.get().renameSource, page.store.get().renameDocument]).toEqual([null, null]);
  });

  it("keeps the sheet open and the list unchanged when the destination dialog is cancelled", async () => {
    const { page, calls } = pageWithSpot({ choose_spot_destination: async () => null });
    await page.rename.saveRenamedCopy();
    const state = page.store.get();
    expect(calls).toHaveLength(1);
    expect([state.renameSource, state.renameTarget, state.statusMessage, state.renaming]).toEqual([
      "Gold",
      "  Gold Foil ",
      null,
      false,
    ]);
    expect(state.documents).toHaveLength(1);
  });

  it("shows the core's error and keeps the user's text for another try", async () => {
    const { page } = pageWithSpot({
      choose_spot_destination: async () => "/out/copy.pdf",
      rename_spot: () => Promise.reject("The new spot name is already used in this PDF."),
    });
    await page.rename.saveRenamedCopy();
    const state = page.store.get();
    expect(state.statusMessage).toBe("The new spot name is already used in this PDF.");
    expect([state.renameSource, state.renameTarget, state.documents.length]).toEqual(["Gold", "  Gold Foil ", 1]);
  });
});
