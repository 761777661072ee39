import { describe, expect, it } from "vitest";
import { keyCommand, type KeyInput } from "./keyboard";
import { createPage } from "./page";
import { maxZoom, minZoom, zoomStep } from "./preview/zoom";
import { a4Page, emptyReport } from "./testing/reportFixture";
import { startsWindowDrag } from "./windowDrag";

const key = (changes: Partial<KeyInput>): KeyInput => ({
  key: "",
  metaKey: false,
  ctrlKey: false,
  shiftKey: false,
  targetIsField: false,
  ...changes,
});

describe("keyCommand", () => {
  it.each([
    [key({ key: "o", ctrlKey: true }), "open-pdfs"],
    [key({ key: "O", metaKey: true }), "open-pdfs"],
    [key({ key: "O", ctrlKey: true, shiftKey: true }), "open-folder"],
    [key({ key: "O", metaKey: true, shiftKey: true, targetIsField: true }), "open-folder"],
    [key({ key: "o", ctrlKey: true, targetIsField: true }), "open-pdfs"],
    [key({ key: "o" }), null],
    [key({ key: "Escape", targetIsField: true }), "escape"],
    [key({ key: "ArrowRight" }), "next-page"],
    [key({ key: "ArrowLeft" }), "previous-page"],
    [key({ key: "ArrowRight", targetIsField: true }), null],
    [key({ key: "ArrowLeft", targetIsField: true }), null],
    [key({ key: "PageDown" }), "next-page"],
    [key({ key: "PageUp" }), "previous-page"],
    [key({ key: "Home" }), "first-page"],
    [key({ key: "End" }), "last-page"],
    [key({ key: "Home", ctrlKey: true }), "first-page"],
    [key({ key: "PageDown", targetIsField: true }), null],
    [key({ key: "Home", targetIsField: true }), null],
    [key({ key: "End", targetIsField: true }), null],
    [key({ key: "y", ctrlKey: true }), "separations"],
    [key({ key: "Y", metaKey: true, targetIsField: true }), "separations"],
    [key({ key: "Y", ctrlKey: true, shiftKey: true }), null],
    [key({ key: "y" }), null],
    [key({ key: "=", ctrlKey: true }), "zoom-in"],
    [key({ key: "+", ctrlKey: true, shiftKey: true }), "zoom-in"],
    [key({ key: "-", metaKey: true }), "zoom-out"],
    [key({ key: "0", ctrlKey: true }), "zoom-fit"],
    [key({ key: "0", ctrlKey: true, targetIsField: true }), "zoom-fit"],
    [key({ key: "=" }), null],
    [key({ key: "-" }), null],
    [key({ key: "0" }), null],
    [key({ key: "constructor", ctrlKey: true }), null],
  ])("%j → %s", (input, command) => {
    expect(keyCommand(input)).toBe(command);
  });
});

describe("paging", () => {
  it("does nothing without a selected report and stays within the report's pages", () => {
    const page = createPage(async () => null);
    page.view.nextPage();
    expect(page.store.get().pageNumber).toBe(1);
    page.view.previousPage();
    expect(page.store.get().pageNumber).toBe(1);

    page.store.set({
      documents: [{ path: "/a.pdf", report: emptyReport({ pages: [a4Page(1), a4Page(2)] }), status: "ready" }],
      selectedPath: "/a.pdf",
    });
    page.view.nextPage();
    page.view.nextPage();
    expect(page.store.get().pageNumber).toBe(2);
    page.view.previousPage();
    page.view.previousPage();
    expect(page.store.get().pageNumber).toBe(1);
  });

  it("goes to the first, the last or a given page of the selected report, refusing pages it lacks", () => {
    const page = createPage(async () => null);
    expect(page.view.goToPage(1)).toBe(false);
    page.view.lastPage();
    expect(page.store.get().pageNumber).toBe(1);

    page.store.set({
      documents: [{ path: "/a.pdf", report: emptyReport({ pages: [a4Page(1), a4Page(2), a4Page(3)] }), status: "ready" }],
      selectedPath: "/a.pdf",
    });
    page.view.lastPage();
    expect(page.store.get().pageNumber).toBe(3);
    page.view.firstPage();
    expect(page.store.get().pageNumber).toBe(1);
    for (const refused of [0, 4, -1, 2.5, Number.NaN]) {
      expect(page.view.goToPage(refused)).toBe(false);
      expect(page.store.get().pageNumber).toBe(1);
    }
    expect(page.view.goToPage(2)).toBe(true);
    expect(page.store.get().pageNumber).toBe(2);
  });

  it("zooms in steps within the allowed range and back to the fitted page, only with a report", () => {
    const page = createPage(async () => null);
    page.view.zoomIn();
    expect(page.store.get().zoom).toBe(1);
    page.store.set({
      documents: [{ path: "/a.pdf", report: emptyReport({ pages: [a4Page(1)] }), status: "ready" }],
      selectedPath: "/a.pdf",
    });
    page.view.zoomIn();
    expect(page.store.get().zoom).toBeCloseTo(1 + zoomStep);
    for (let step = 0; step < 50; step += 1) page.view.zoomOut();
    expect(page.store.get().zoom).toBe(minZoom);
    for (let step = 0; step < 50; step += 1) page.view.zoomIn();
    expect(page.store.get().zoom).toBe(maxZoom);
    page.view.fitPage();
    expect(page.store.get().zoom).toBe(1);
  });

  it("Escape closes the rename sheet and clears the message", () => {
    const page = createPage(async () => null);
    page.view.startRename("Gold");
    page.store.set({ statusMessage: "No PDF files found." });
    page.view.escape();
    expect([page.store.get().renameSource, page.store.get().statusMessage]).toEqual([null, null]);
  });
});

describe("startsWindowDrag", () => {
  document.body.innerHTML = `
    <header id="bar"><span id="title">Veltrine</span>
      <button id="button"><svg id="icon"></svg></button>
      <div role="button" id="role"><span id="inner">x</span></div>
      <input id="field"><a id="link" href="#">l</a></header>`;
  const element = (id: string) => document.getElementById(id);
  it.each([
    [0, "bar", true],
    [0, "title", true],
    [2, "title", false],
    [0, "icon", false],
    [0, "inner", false],
    [0, "field", false],
    [0, "link", false],
  ])("button %i on #%s: %s", (button, id, drags) => {
    expect(startsWindowDrag(button, element(id))).toBe(drags);
  });
});
