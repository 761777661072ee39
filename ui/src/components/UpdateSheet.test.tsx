import { cleanup, render, screen, within } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import type { ShellUpdater } from "../bridge";
import { createPage, PageContext } from "../page";
import { initialPageState } from "../state/pageState";
import { UpdateSheet } from "./UpdateSheet";

afterEach(cleanup);

const packageNote = "Veltrine was installed by your package manager. Updates come through it.";
const idleUpdater: ShellUpdater = {
  check: async () => null,
  downloadAndInstall: async () => {},
  exit: async () => {},
};

it.each([
  ["a copy of its own", false, ["Later", "Install update"], null],
  ["a copy from a package manager", true, ["Close"], packageNote],
])("a release found for %s offers %j", (_copy, packageManaged, buttons, note) => {
  const page = createPage(async () => null, initialPageState(), idleUpdater);
  page.store.set({
    updaterConfigured: true,
    updateSheetOpen: true,
    checked: true,
    update: { version: "0.2.0", currentVersion: "0.1.3", body: "Faster inks.", packageManaged },
  });
  render(
    <PageContext.Provider value={page}>
      <UpdateSheet />
    </PageContext.Provider>,
  );
  const sheet = screen.getByRole("dialog", { name: "Software Update" });
  const actions = sheet.querySelector(".sheet-actions") as HTMLElement;
  expect(within(actions).getAllByRole("button").map((button) => button.textContent)).toEqual(buttons);
  expect(within(sheet).queryByText(packageNote)?.textContent ?? null).toBe(note);
  expect(within(sheet).getByText("Faster inks.")).toBeTruthy();
});
