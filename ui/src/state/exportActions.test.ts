import { describe, expect, it } from "vitest";
import { createPage } from "../page";
import { emptyReport } from "../testing/reportFixture";
import { fakeInvoke, type LooseAnswer } from "../testing/fakeInvoke";
import { exportedMessage, nothingToExportMessage } from "./exportActions";
import { initialPageState, type PageState } from "./pageState";

const profiles: PageState["profiles"] = {
  choices: { profiles: [{ id: "sheetfed-offset", title: "Sheetfed offset", file: null }], selected: "sheetfed-offset", notice: null },
  error: null,
};

function pageFor(answer: LooseAnswer, changes: Partial<PageState> = {}) {
  const calls: { name: string; args: Record<string, unknown> }[] = [];
  const page = createPage(
    fakeInvoke((name, args) => {
      calls.push({ name, args });
      return answer(name, args);
    }),
    {
      ...initialPageState(),
      documents: [
        { path: "/jobs/a.pdf", report: emptyReport(), status: "ready" },
        { path: "/jobs/broken.pdf", report: null, status: "error", error: "Broken." },
      ],
      selectedPath: "/jobs/a.pdf",
      profiles,
      ...changes,
    },
  );
  return { page, calls };
}

describe("exporting the selected document's report", () => {
  it.each<[string, Partial<PageState>]>([
    ["nothing is selected", { selectedPath: null }],
    ["the selected PDF could not be inspected", { selectedPath: "/jobs/broken.pdf" }],
  ])("is not offered when %s", async (_, changes) => {
    const { page, calls } = pageFor(() => null, changes);
    page.exports.openExport();
    expect(page.store.get().exportDocument).toBeNull();
    expect(page.store.get().statusMessage).toBe(nothingToExportMessage);
    expect(calls).toEqual([]);
  });

  it("asks for the destination in the chosen format, then has the core write it there", async () => {
    const { page, calls } = pageFor((name) =>
      name === "choose_report_destination" ? "/jobs/a-report.json" : { path: "/jobs/a-report.json" },
    );
    page.exports.openExport();
    expect(page.store.get().exportDocument).toBe("/jobs/a.pdf");
    page.exports.setFormat("json");
    // The selection moving on does not change the document exported.
    page.documents.selectDocument("/jobs/broken.pdf");
    await page.exports.exportReport();
    expect(calls).toEqual([
      { name: "choose_report_destination", args: { path: "/jobs/a.pdf", format: "json" } },
      {
        name: "export_report",
        args: { path: "/jobs/a.pdf", profile: "sheetfed-offset", format: "json", destination: "/jobs/a-report.json" },
      },
    ]);
    expect(page.store.get()).toMatchObject({
      exportDocument: null,
      exporting: false,
      statusMessage: exportedMessage("/jobs/a-report.json"),
    });
    expect(page.store.get().documents[0].report).toEqual(emptyReport());
  });

  it("shows the report an export read again in place of its own, and checks it anew", async () => {
    const readAgain = emptyReport({ file_name: "a.pdf", pdf_version: "PDF 2.0" });
    const { page, calls } = pageFor((name) => {
      if (name === "choose_report_destination") return "/jobs/a-report.html";
      if (name === "export_report") return { path: "/jobs/a-report.html", report: readAgain };
      return new Promise(() => {}); // the check stays open
    });
    page.exports.openExport();
    await page.exports.exportReport();
    const state = page.store.get();
    expect(state.documents[0].report).toBe(readAgain);
    expect(state.documents[1].report).toBeNull();
    expect(state.statusMessage).toBe(exportedMessage("/jobs/a-report.html"));
    expect(calls.at(-1)).toEqual({ name: "check_pdfs", args: { paths: ["/jobs/a.pdf"], profile: "sheetfed-offset" } });
    expect(state.checks.get("/jobs/a.pdf")).toMatchObject({ status: "checking" });
  });

  it("keeps the sheet open after a cancelled dialog or a failed export, showing the error", async () => {
    let refuse = false;
    const { page, calls } = pageFor((name) => {
      if (name === "choose_report_destination") return refuse ? "/jobs/a-report.html" : null;
      throw "The destination already exists.";
    });
    page.exports.openExport();
    await page.exports.exportReport();
    expect(calls.map((call) => call.name)).toEqual(["choose_report_destination"]);
    expect(page.store.get()).toMatchObject({ exportDocument: "/jobs/a.pdf", statusMessage: null });

    refuse = true;
    await page.exports.exportReport();
    expect(page.store.get()).toMatchObject({
      exportDocument: "/jobs/a.pdf",
      exporting: false,
      statusMessage: "The destination already exists.",
    });
  });
});
