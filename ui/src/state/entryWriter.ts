// Writes the results of a batch into the document list without copying the
// list per file: entries are found by path through an index, changes are
// collected and applied together once per animation frame, so that the list
// and its rows update at most once a frame however fast the core answers.
// (The batch's progress is set directly: it changes only the status bar.)
import type { DocumentEntry, PageState } from "./pageState";
import type { Store } from "./store";

/** Runs `apply` once before the next frame is drawn. */
export type ScheduleFrame = (apply: () => void) => void;

export const nextAnimationFrame: ScheduleFrame = (apply) => {
  if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => apply());
  else setTimeout(apply, 0);
};

export interface EntryWriter {
  /** Replaces the entry of a listed path at the next frame; an unlisted path is left out. */
  write(entry: DocumentEntry): void;
  /** Applies what is waiting now, before a change that must see it. */
  flush(): void;
  isListed(path: string): boolean;
}

export function createEntryWriter(store: Store<PageState>, scheduleFrame: ScheduleFrame): EntryWriter {
  const pending = new Map<string, DocumentEntry>();
  let scheduled = false;
  // Position of each path in the list the index was built from; checked on
  // every read and rebuilt when the list was reordered, grown or shrunk.
  let index = new Map<string, number>();

  function position(documents: readonly DocumentEntry[], path: string): number {
    let at = index.get(path);
    if (at !== undefined && documents[at]?.path === path) return at;
    index = new Map();
    for (let i = 0; i < documents.length; i += 1) index.set(documents[i].path, i);
    at = index.get(path);
    return at === undefined ? -1 : at;
  }

  function flush(): void {
    if (pending.size === 0) return;
    const entries = [...pending.values()];
    pending.clear();
    const current = store.get().documents;
    let documents: DocumentEntry[] | null = null;
    for (const entry of entries) {
      const at = position(current, entry.path);
      if (at < 0) continue;
      documents ??= current.slice();
      documents[at] = entry;
    }
    if (documents) store.set({ documents });
  }

  function schedule(): void {
    if (scheduled) return;
    scheduled = true;
    scheduleFrame(() => {
      scheduled = false;
      flush();
    });
  }

  return {
    write(entry) {
      pending.set(entry.path, entry);
      schedule();
    },
    flush,
    isListed: (path) => position(store.get().documents, path) >= 0,
  };
}
