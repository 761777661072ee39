import { fakeInvoke } from "../testing/fakeInvoke";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createPage, PageContext } from "../page";
import { emptyReport } from "../testing/reportFixture";
import { RenameSheet } from "./RenameSheet";

afterEach(cleanup);

function openSheet() {
  const calls: string[] = [];
  const page = createPage(
    fakeInvoke((name) => {
      calls.push(name);
      return null; // the destination dialog is cancelled
    }),
  );
  const ink = (name: string) => ({ name, kind: "Separation", pages: [1], other_alternates: [], alternate: null });
  page.store.set({
    documents: [{ path: "/jobs/a.pdf", report: emptyReport({ spot_inks: [ink("Gold"), ink("Silver")] }), status: "ready" }],
    selectedPath: "/jobs/a.pdf",
  });
  render(
    <PageContext.Provider value={page}>
      <RenameSheet />
    </PageContext.Provider>,
  );
  act(() => page.view.startRename("Gold"));
  const type = (text: string) => fireEvent.change(screen.getByLabelText("New spot name"), { target: { value: text } });
  const save = () => fireEvent.submit(screen.getByLabelText("New spot name").closest("form")!);
  return { page, calls, type, save };
}

const warning = () => screen.queryByRole("alert")?.textContent ?? null;
const saveLabel = () => screen.getByRole("button", { name: /^Save/ }).textContent;
const clashText = "“Silver” is already a spot ink in this PDF. Both will print on one plate.";

describe("renaming onto a name the document already uses", () => {
  it("warns on the first Save and saves on Save anyway", async () => {
    const { calls, type, save } = openSheet();
    type(" Silver ");
    expect([warning(), saveLabel()]).toEqual([null, "Save a copy…"]);
    save();
    expect([warning(), saveLabel()]).toEqual([clashText, "Save anyway…"]);
    expect(calls).toEqual([]);
    await act(async () => save());
    expect(calls).toEqual(["choose_spot_destination"]);
  });

  it("saves a new name at once, and hides the warning when the name changes", async () => {
    const { calls, type, save } = openSheet();
    type("Silver");
    save();
    expect(warning()).toBe(clashText);
    type("silver");
    expect([warning(), saveLabel()]).toEqual([null, "Save a copy…"]);
    await act(async () => save());
    expect(calls).toEqual(["choose_spot_destination"]);
  });

  it("warns again in the next rename", () => {
    const { page, calls, type, save } = openSheet();
    type("Silver");
    save();
    act(() => page.view.closeRename());
    act(() => page.view.startRename("Gold"));
    type("Silver");
    expect(warning()).toBeNull();
    save();
    expect(warning()).toBe(clashText);
    expect(calls).toEqual([]);
  });
});
