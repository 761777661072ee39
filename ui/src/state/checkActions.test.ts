import { describe, expect, it } from "vitest";
import type { CheckEntry, ProfileChoices } from "../contract/generated";
import { maxCheckPaths } from "../contract/generated";
import { createPage } from "../page";
import { emptyReport } from "../testing/reportFixture";
import { fakeInvoke } from "../testing/fakeInvoke";
import { uncheckedMessage } from "./checkActions";
import { type DocumentEntry, initialPageState } from "./pageState";
import { rowVerdict } from "./verdicts";

interface Call {
  name: string;
  args: Record<string, unknown>;
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

/** A core whose every answer the test gives, by command, oldest first. */
function scriptedCore() {
  const calls: Call[] = [];
  const open: Call[] = [];
  const invoke = fakeInvoke(
    (name, args) =>
      new Promise((resolve, reject) => {
        const call = { name, args, resolve, reject };
        calls.push(call);
        open.push(call);
      }),
  );
  function next(name: string): Call {
    const at = open.findIndex((call) => call.name === name);
    if (at < 0) throw new Error(`no open ${name}; open: ${open.map((call) => call.name).join(", ")}`);
    return open.splice(at, 1)[0];
  }
  return {
    invoke,
    calls: (name: string) => calls.filter((call) => call.name === name),
    isOpen: (name: string) => open.some((call) => call.name === name),
    async answer(name: string, value: (args: Record<string, unknown>) => unknown) {
      const call = next(name);
      call.resolve(value(call.args));
      await flush();
    },
    async fail(name: string, error: string) {
      next(name).reject(error);
      await flush();
    },
  };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

const builtIns = [
  { id: "sheetfed-offset", title: "Sheetfed offset", file: null },
  { id: "digital-press", title: "Digital press", file: null },
];
const choices = (selected = "sheetfed-offset", extra: ProfileChoices["profiles"] = []): ProfileChoices => ({
  profiles: [...builtIns, ...extra],
  selected,
  notice: null,
});

/** Each file's verdict is named by the profile: everything passes the digital press, nothing the sheetfed one. */
function checksFor(args: Record<string, unknown>): CheckEntry[] {
  const profile = args.profile as string;
  return (args.paths as string[]).map((path) => ({
    path,
    check: { file: path, profile, verdict: profile === "digital-press" ? "pass" : "error", findings: [] },
    error: null,
  }));
}

const ready = (path: string): DocumentEntry => ({ path, report: emptyReport(), status: "ready" });

/** A page listing `count` inspected files, its profiles loaded. */
async function pageWithDocuments(count: number) {
  const core = scriptedCore();
  const documents = Array.from({ length: count }, (_, index) => ready(`/doc${index}.pdf`));
  const page = createPage(core.invoke, { ...initialPageState(), documents }, undefined, (apply) => apply());
  void page.checks.loadProfiles();
  await core.answer("preflight_profiles", () => choices());
  return { core, page };
}

const verdicts = (page: ReturnType<typeof createPage>) => {
  const { documents, checks } = page.store.get();
  return documents.map((entry) => rowVerdict(entry, checks.get(entry.path)));
};

describe("checks after inspection", () => {
  it("asks for the inspected files' checks once the profiles are known, with the chosen one", async () => {
    const core = scriptedCore();
    const page = createPage(core.invoke, undefined, undefined, (apply) => apply());
    void page.checks.loadProfiles();
    const opened = page.documents.openPaths(["/a.pdf", "/b.pdf"]);
    for (const path of ["/a.pdf", "/b.pdf"]) {
      await core.answer("inspect_pdfs", () => [{ path, report: emptyReport(), error: null }]);
    }
    await opened;
    expect(verdicts(page)).toEqual(["pending", "pending"]);
    expect(core.isOpen("check_pdfs")).toBe(false);

    await core.answer("preflight_profiles", () => choices());
    const asked = core.calls("check_pdfs").flatMap((call) => call.args.paths as string[]);
    expect(asked).toEqual(["/a.pdf", "/b.pdf"]);
    expect(core.calls("check_pdfs").map((call) => call.args.profile)).toEqual(
      core.calls("check_pdfs").map(() => "sheetfed-offset"),
    );
    while (core.isOpen("check_pdfs")) await core.answer("check_pdfs", checksFor);
    expect(verdicts(page)).toEqual(["error", "error"]);
  });

  it("holds a running batch's checks until a full request's worth has gathered or the batch is over", async () => {
    const { core, page } = await pageWithDocuments(0);
    const paths = Array.from({ length: maxCheckPaths + 40 }, (_, index) => `/series/${index}.pdf`);
    const opened = page.documents.openPaths(paths);
    let inspected = 0;
    let inspectedAtFirstCheck: number | null = null;
    while (page.documents.isInspectionRunning()) {
      if (core.isOpen("check_pdfs") && inspectedAtFirstCheck === null) inspectedAtFirstCheck = inspected;
      await core.answer("inspect_pdfs", (args) => {
        const asked = args.paths as string[];
        inspected += asked.length;
        return asked.map((path) => ({ path, report: emptyReport(), error: null }));
      });
    }
    await opened;
    expect(inspectedAtFirstCheck).toBeGreaterThanOrEqual(maxCheckPaths);
    while (core.isOpen("check_pdfs")) await core.answer("check_pdfs", checksFor);
    expect(core.calls("check_pdfs").map((call) => (call.args.paths as string[]).length)).toEqual([maxCheckPaths, 40]);
    expect(new Set(verdicts(page))).toEqual(new Set(["error"]));
  });

  it("gathers the files inspected meanwhile into the next request, one request at a time", async () => {
    const { core, page } = await pageWithDocuments(0);
    page.checks.checkInspected(["/1.pdf"]);
    page.checks.checkInspected(["/2.pdf", "/3.pdf"]);
    page.checks.checkInspected(["/4.pdf"]);
    expect(core.calls("check_pdfs")).toHaveLength(1);
    await core.answer("check_pdfs", checksFor);
    expect(core.calls("check_pdfs").map((call) => call.args.paths)).toEqual([["/1.pdf"], ["/2.pdf", "/3.pdf", "/4.pdf"]]);
  });

  it("fails the files of a refused request or left out of the answer, and when the profiles are unknown", async () => {
    const { core, page } = await pageWithDocuments(0);
    page.checks.checkInspected(["/a.pdf", "/b.pdf"]);
    await core.answer("check_pdfs", () => [{ path: "/a.pdf", check: null, error: "The PDF is gone." }]);
    page.checks.checkInspected(["/c.pdf"]);
    await core.fail("check_pdfs", "The core stopped.");
    const { checks } = page.store.get();
    expect(Object.fromEntries(checks)).toEqual({
      "/a.pdf": { status: "failed", error: "The PDF is gone." },
      "/b.pdf": { status: "failed", error: uncheckedMessage },
      "/c.pdf": { status: "failed", error: "The core stopped." },
    });

    const unlisted = scriptedCore();
    const other = createPage(unlisted.invoke);
    void other.checks.loadProfiles();
    other.checks.checkInspected(["/d.pdf"]);
    await unlisted.fail("preflight_profiles", "The profiles could not be read.");
    expect(other.store.get().checks.get("/d.pdf")).toEqual({ status: "failed", error: "The profiles could not be read." });
    expect(other.store.get().profiles.error).toBe("The profiles could not be read.");
    expect(unlisted.calls("check_pdfs")).toHaveLength(0);
  });

  it("tells in the status bar why the profile chosen last time could not be had", async () => {
    const core = scriptedCore();
    const page = createPage(core.invoke);
    void page.checks.loadProfiles();
    const notice = "The profile file /p/house.json no longer exists. The default profile is chosen instead.";
    await core.answer("preflight_profiles", () => ({ ...choices(), notice }));
    expect(page.store.get().statusMessage).toBe(notice);
    expect(page.store.get().profiles.choices?.notice).toBe(notice);
  });
});

describe("switching profiles", () => {
  it("checks every inspected document again in requests of at most the core's limit, and remembers the choice", async () => {
    const count = 2 * maxCheckPaths + 5;
    const { core, page } = await pageWithDocuments(count);
    page.store.set((state) => ({
      documents: [...state.documents, { path: "/broken.pdf", report: null, status: "error", error: "Broken." }],
    }));
    page.checks.checkInspected(page.store.get().documents.slice(0, count).map((entry) => entry.path));
    while (core.isOpen("check_pdfs")) await core.answer("check_pdfs", checksFor);
    const before = core.calls("check_pdfs").length;

    void page.checks.selectProfile("digital-press");
    expect(page.store.get().profiles.choices?.selected).toBe("digital-press");
    expect(core.calls("select_profile").map((call) => call.args)).toEqual([{ profile: "digital-press" }]);
    expect(verdicts(page).slice(0, 3)).toEqual(["pending", "pending", "pending"]);
    // The results against the profile before stay at hand while the new ones come.
    expect(page.store.get().checks.get("/doc0.pdf")).toMatchObject({
      status: "checking",
      previous: { profile: "sheetfed-offset", verdict: "error" },
    });

    while (core.isOpen("check_pdfs")) await core.answer("check_pdfs", checksFor);
    const requests = core.calls("check_pdfs").slice(before);
    expect(requests.map((call) => (call.args.paths as string[]).length)).toEqual([maxCheckPaths, maxCheckPaths, 5]);
    expect(new Set(requests.map((call) => call.args.profile))).toEqual(new Set(["digital-press"]));
    expect(requests.flatMap((call) => call.args.paths as string[])).not.toContain("/broken.pdf");
    expect(verdicts(page)).toEqual([...Array(count).fill("pass"), "unavailable"]);
    expect(core.calls("inspect_pdfs")).toHaveLength(0);

    await core.answer("select_profile", () => choices("digital-press"));
    expect(core.calls("check_pdfs")).toHaveLength(before + 3);
  });

  it("drops the answer for a profile no longer chosen", async () => {
    const { core, page } = await pageWithDocuments(1);
    page.checks.checkInspected(["/doc0.pdf"]);
    void page.checks.selectProfile("digital-press");
    // The check against the sheetfed profile answers last.
    await core.answer("check_pdfs", checksFor);
    expect(verdicts(page)).toEqual(["pending"]);
    await core.answer("check_pdfs", checksFor);
    expect(verdicts(page)).toEqual(["pass"]);
  });

  it("takes the report a check was made from when the core read the file again, even for a profile no longer chosen", async () => {
    const { core, page } = await pageWithDocuments(3);
    const reread = emptyReport({ file_name: "doc1 changed.pdf", inspection_complete: false });
    const readAgain = (args: Record<string, unknown>) =>
      checksFor(args).map((entry) => (entry.path === "/doc1.pdf" ? { ...entry, report: reread } : entry));
    const before = page.store.get().documents;

    page.checks.checkInspected(["/doc0.pdf", "/doc1.pdf", "/doc2.pdf"]);
    void page.checks.selectProfile("digital-press");
    await core.answer("check_pdfs", readAgain);
    const after = page.store.get().documents;
    expect(after.map((entry) => entry.report)).toEqual([before[0].report, reread, before[2].report]);
    // Only the renewed entry changed.
    expect(after[0]).toBe(before[0]);
    expect(after[2]).toBe(before[2]);
    expect(verdicts(page)).toEqual(["pending", "pending", "pending"]);
  });

  it("goes back to the profile before when the core refuses the choice", async () => {
    const { core, page } = await pageWithDocuments(1);
    void page.checks.selectProfile("digital-press");
    await core.fail("select_profile", "The profile file is gone.");
    expect(page.store.get().profiles.choices?.selected).toBe("sheetfed-offset");
    expect(page.store.get().profiles.error).toBe("The profile file is gone.");
    while (core.isOpen("check_pdfs")) await core.answer("check_pdfs", checksFor);
    expect(core.calls("check_pdfs").map((call) => call.args.profile)).toEqual(["digital-press", "sheetfed-offset"]);
    expect(verdicts(page)).toEqual(["error"]);
  });

  it("takes an opened profile file as the choice, and shows why a file was refused", async () => {
    const { core, page } = await pageWithDocuments(1);
    const file = { id: "/profiles/house.json", title: "House rules", file: "/profiles/house.json" };

    void page.checks.chooseProfileFile();
    await core.answer("choose_profile", () => null);
    expect(core.calls("check_pdfs")).toHaveLength(0);

    void page.checks.chooseProfileFile();
    await core.fail("choose_profile", "The profile's rule \"hairlines\" has no min_width_pt.");
    expect(page.store.get().profiles.error).toBe("The profile's rule \"hairlines\" has no min_width_pt.");
    expect(page.store.get().profiles.choices?.selected).toBe("sheetfed-offset");

    void page.checks.chooseProfileFile();
    await core.answer("choose_profile", () => choices(file.id, [file]));
    expect(page.store.get().profiles).toEqual({ choices: choices(file.id, [file]), error: null });
    expect(core.calls("check_pdfs").map((call) => call.args)).toEqual([{ paths: ["/doc0.pdf"], profile: file.id }]);
  });
});
