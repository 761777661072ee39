// Checking inspected documents against the chosen profile. The core keeps
// the reports and runs the rules; the page asks for the checks of files
// already inspected, many files a request, and asks again for all of them
// when the profile changes. While a batch of inspections runs, the files it
// inspected wait until a full request's worth has gathered or the batch is
// over: each request takes one of the core's workers from the inspections.
import { errorText, type Invoke } from "../bridge";
import { type CheckEntry, maxCheckPaths, type ProfileChoices } from "../contract/generated";
import type { DocumentInspection } from "../report";
import type { DocumentCheck, PageState } from "./pageState";
import { withReportsReadAgain } from "./reportsReadAgain";
import type { Store } from "./store";

/** Shown for a file the core's answer left out. */
export const uncheckedMessage = "The check gave no answer for this file.";

export interface CheckActions {
  /**
   * Lists the profiles and the chosen one; once known, the waiting checks go
   * out. Why the profile chosen last time could not be had is told in the
   * status bar too, since the Checks tab may not be open.
   */
  loadProfiles(): Promise<void>;
  /** Checks the files just inspected, after the checks already asked for. */
  checkInspected(paths: readonly string[]): void;
  /** As checkInspected, for a running batch: they are asked for with a full request or once the batch is over. */
  checkInspectedInBatch(paths: readonly string[]): void;
  /** The batch is over: its files still waiting are asked for now. */
  batchEnded(): void;
  /** Chooses a listed profile and checks every inspected document against it. */
  selectProfile(id: string): Promise<void>;
  /** Opens a profile file through the native dialog; it becomes the chosen profile. */
  chooseProfileFile(): Promise<void>;
}

export function createCheckActions(store: Store<PageState>, invoke: Invoke): CheckActions {
  // Files waiting for their check, in order, each once.
  const waiting = new Set<string>();
  // Bumped whenever the profile changes: answers for an older one are dropped.
  let generation = 0;
  // The generation whose requests are running; one request at a time for it.
  let running: number | null = null;
  // Bumped with each select_profile; only the latest answer is taken.
  let selecting = 0;

  const chosenProfile = () => store.get().profiles.choices?.selected ?? null;

  function setChecks(paths: Iterable<string>, check: (path: string) => DocumentCheck): void {
    store.set((state) => {
      const checks = new Map(state.checks);
      for (const path of paths) checks.set(path, check(path));
      return { checks };
    });
  }

  function take(): string[] {
    const batch: string[] = [];
    for (const path of waiting) {
      if (batch.length === maxCheckPaths) break;
      batch.push(path);
    }
    for (const path of batch) waiting.delete(path);
    return batch;
  }

  async function ask(paths: string[], profile: string): Promise<Map<string, CheckEntry>> {
    try {
      const answers = await invoke("check_pdfs", { paths, profile });
      return new Map(answers.map((answer) => [answer.path, answer]));
    } catch (error) {
      const text = errorText(error);
      return new Map(paths.map((path) => [path, { path, check: null, error: text }]));
    }
  }

  async function run(): Promise<void> {
    const mine = generation;
    if (running === mine) return;
    running = mine;
    try {
      while (mine === generation && waiting.size > 0) {
        const profile = chosenProfile();
        if (profile === null) {
          // Still listing the profiles: the checks go out once they are known.
          const failure = store.get().profiles.error;
          if (failure !== null) {
            const failed = take();
            setChecks(failed, () => ({ status: "failed", error: failure }));
            continue;
          }
          return;
        }
        const paths = take();
        markChecking(paths);
        const answers = await ask(paths, profile);
        takeReportsReadAgain(answers.values());
        if (mine !== generation) return;
        setChecks(paths, (path): DocumentCheck => {
          const answer = answers.get(path);
          if (answer?.check) return { status: "done", result: answer.check };
          return { status: "failed", error: answer?.error ?? uncheckedMessage };
        });
      }
    } finally {
      if (running === mine) running = null;
    }
  }

  /**
   * A file whose report the core no longer kept was inspected again for its
   * check, and may have changed since the page's report was made: the
   * report the check was made from takes the old one's place.
   */
  function takeReportsReadAgain(answers: Iterable<CheckEntry>): void {
    const renewed = new Map<string, DocumentInspection>();
    for (const answer of answers) if (answer.report) renewed.set(answer.path, answer.report);
    if (renewed.size === 0) return;
    store.set((state) => ({ documents: withReportsReadAgain(state.documents, renewed) }));
  }

  /** Files asked for now are "checking"; one checked again for another profile already is. */
  function markChecking(paths: readonly string[]): void {
    const { checks } = store.get();
    const fresh = paths.filter((path) => checks.get(path)?.status !== "checking");
    if (fresh.length > 0) setChecks(fresh, () => ({ status: "checking" }));
  }

  /** Queues files just inspected: a check from before their inspection no longer holds. */
  function enqueueInspected(paths: readonly string[]): void {
    for (const path of paths) waiting.add(path);
    const { checks } = store.get();
    const stale = paths.filter((path) => checks.has(path));
    if (stale.length === 0) return;
    store.set((state) => {
      const next = new Map(state.checks);
      for (const path of stale) next.delete(path);
      return { checks: next };
    });
  }

  /** Checks every inspected document again, for the profile just chosen; the results before stay at hand meanwhile. */
  function checkAllAgain(): void {
    generation += 1;
    waiting.clear();
    const paths = store.get().documents.flatMap((entry) => (entry.status === "ready" ? [entry.path] : []));
    if (paths.length === 0) return;
    const { checks } = store.get();
    for (const path of paths) waiting.add(path);
    setChecks(paths, (path): DocumentCheck => {
      const before = checks.get(path);
      if (before?.status === "done") return { status: "checking", previous: before.result };
      if (before?.status === "checking" && before.previous) return before;
      return { status: "checking" };
    });
    void run();
  }

  /** Takes the core's list; checks everything again when the chosen profile is not the one checked with. */
  function takeChoices(choices: ProfileChoices): void {
    const before = chosenProfile();
    store.set({ profiles: { choices, error: null } });
    if (choices.selected !== before) checkAllAgain();
  }

  return {
    async loadProfiles() {
      try {
        const choices = await invoke("preflight_profiles");
        store.set((state) => ({
          profiles: { choices, error: null },
          statusMessage: choices.notice ?? state.statusMessage,
        }));
      } catch (error) {
        store.set({ profiles: { choices: null, error: errorText(error) } });
      }
      void run();
    },
    checkInspected(paths) {
      enqueueInspected(paths);
      void run();
    },
    checkInspectedInBatch(paths) {
      enqueueInspected(paths);
      if (waiting.size >= maxCheckPaths) void run();
    },
    batchEnded() {
      void run();
    },
    async selectProfile(id) {
      const previous = store.get().profiles.choices;
      if (previous === null || previous.selected === id) return;
      // Checked against at once; the core remembers the choice meanwhile.
      store.set({ profiles: { choices: { ...previous, selected: id, notice: null }, error: null } });
      checkAllAgain();
      const mine = ++selecting;
      try {
        const choices = await invoke("select_profile", { profile: id });
        if (mine === selecting) takeChoices(choices);
      } catch (error) {
        if (mine !== selecting) return;
        store.set({ profiles: { choices: previous, error: errorText(error) } });
        checkAllAgain();
      }
    },
    async chooseProfileFile() {
      const mine = ++selecting;
      try {
        const choices = await invoke("choose_profile");
        if (choices !== null && mine === selecting) takeChoices(choices);
      } catch (error) {
        const current = store.get().profiles;
        store.set({ profiles: { ...current, error: errorText(error) } });
      }
    },
  };
}
