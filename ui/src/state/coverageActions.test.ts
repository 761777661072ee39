import { describe, expect, it } from "vitest";
import type { CoverageTable } from "../contract/generated";
import { fakeInvoke } from "../testing/fakeInvoke";
import { emptyReport } from "../testing/reportFixture";
import { createCoverageActions, currentCoverage } from "./coverageActions";

const table = (dpi: number): CoverageTable => ({
  file: "/a.pdf",
  dpi,
  colour_profile: "Coated FOGRA39",
  plates: [],
  pages: [],
});

/** A core whose coverage answers the test gives, in the order asked. */
function scriptedCore() {
  const asked: { args: Record<string, unknown>; resolve: (value: unknown) => void; reject: (error: unknown) => void }[] =
    [];
  const invoke = fakeInvoke(
    (_, args) => new Promise((resolve, reject) => asked.push({ args, resolve, reject })),
  );
  const settle = () => new Promise((wake) => setTimeout(wake, 0));
  return { invoke, asked, settle };
}

describe("the coverage of each document", () => {
  it("looks for a kept table first and renders only when asked", async () => {
    const core = scriptedCore();
    const actions = createCoverageActions(core.invoke);
    const report = emptyReport();
    const status = () => currentCoverage(actions.store.get(), "/a.pdf", report, "sheetfed-offset");

    actions.look("/a.pdf", report, "sheetfed-offset");
    expect(core.asked.map((call) => call.args)).toEqual([{ path: "/a.pdf", dpi: null, render: false }]);
    expect(status()).toEqual({ status: "looking" });
    core.asked[0].resolve(null);
    await core.settle();
    expect(status()).toEqual({ status: "absent" });

    // Looking again (a check finished) keeps the offer on screen meanwhile,
    // and a second look while one is out asks nothing more.
    actions.look("/a.pdf", report, "sheetfed-offset");
    actions.look("/a.pdf", report, "sheetfed-offset");
    expect(core.asked).toHaveLength(2);
    expect(status()).toEqual({ status: "absent" });

    // Asked to render, it renders once; the older look's answer is dropped.
    actions.render("/a.pdf", report, "sheetfed-offset");
    actions.render("/a.pdf", report, "sheetfed-offset");
    expect(core.asked.map((call) => call.args.render)).toEqual([false, false, true]);
    expect(status()).toEqual({ status: "rendering" });
    core.asked[1].resolve(null);
    await core.settle();
    expect(status()).toEqual({ status: "rendering" });
    core.asked[2].resolve(table(150));
    await core.settle();
    expect(status()).toEqual({ status: "done", table: table(150) });

    // Once there is a table, looking asks nothing.
    actions.look("/a.pdf", report, "sheetfed-offset");
    expect(core.asked).toHaveLength(3);
  });

  it("asks again for a new report or another profile, and keeps a failure's sentence", async () => {
    const core = scriptedCore();
    const actions = createCoverageActions(core.invoke);
    const first = emptyReport();
    actions.look("/a.pdf", first, "sheetfed-offset");
    core.asked[0].resolve(table(150));
    await core.settle();

    const again = emptyReport();
    expect(currentCoverage(actions.store.get(), "/a.pdf", again, "sheetfed-offset")).toBeNull();
    expect(currentCoverage(actions.store.get(), "/a.pdf", first, "pdfx-4")).toBeNull();
    actions.look("/a.pdf", again, "sheetfed-offset");
    expect(core.asked).toHaveLength(2);

    actions.render("/a.pdf", again, "sheetfed-offset");
    core.asked[2].reject("Separations need Ghostscript, which is not installed here: install the package ghostscript.");
    await core.settle();
    expect(currentCoverage(actions.store.get(), "/a.pdf", again, "sheetfed-offset")).toEqual({
      status: "failed",
      error: "Separations need Ghostscript, which is not installed here: install the package ghostscript.",
    });
    // A failure is not looked for again by itself; the user tries again.
    actions.look("/a.pdf", again, "sheetfed-offset");
    expect(core.asked).toHaveLength(3);
  });
});
