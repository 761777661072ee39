// How the page reaches the core. Everything else calls `invoke` and `listen`.
//
// Commands travel as `POST /ipc/{name}` with the JSON arguments as the body,
// relative to the page's own origin (veltrine://localhost in the app, the
// loopback harness in a browser). A 200 answer is JSON, or raw bytes when the
// content type is application/octet-stream; any other status carries the
// error text as a JSON string, and the promise rejects with that text.
//
// Events: inside the app the shell calls `window.__veltrineEvent(name,
// payload)` with the payload already a value, or, before this script has
// run, adds `[name, payload]` to `window.__veltrineEarlyEvents`; in the
// harness they arrive as server-sent events on `/events`.
//
// The names, arguments and results come from the contract (contract/ at the
// repository's top, generated into src/contract/generated.ts).
import {
  eventNames as contractEventNames,
  type CoreCommands,
  type ShellCommands,
  type UpdateProgress,
  type UpdateRelease as ReleaseAnswer,
} from "./contract/generated";

// The shell's own event for the progress of an update's download.
const updateProgressEvent = "shell:update-progress";

/** Every command the page may invoke: the core's and the shell's, from the contract. */
export type Commands = CoreCommands & ShellCommands;
export type CommandName = keyof Commands;
export type CommandArguments<C extends CommandName> = Commands[C]["arguments"];
export type CommandResult<C extends CommandName> = Commands[C]["result"];

/** How the page calls the core, typed by the command's name; commands without arguments take none. */
export type Invoke = <C extends CommandName>(
  name: C,
  ...args: keyof CommandArguments<C> extends never ? [] : [CommandArguments<C>]
) => Promise<CommandResult<C>>;

/** The commands whose answer is raw bytes. */
export type BytesCommandName = {
  [C in CommandName]: CommandResult<C> extends ArrayBuffer ? C : never;
}[CommandName];

/**
 * A bytes command whose answer is handed over as it comes, piece by piece
 * in order, so that work on the first bytes need not wait for the last;
 * `length` is the whole answer's, when known beforehand. Resolves once the
 * last piece has been handed over, rejecting as `invoke` does, or with what
 * `onBytes` threw.
 */
export type InvokeBytes = <C extends BytesCommandName>(
  name: C,
  args: CommandArguments<C>,
  onBytes: (bytes: Uint8Array, length: number | null) => void,
) => Promise<void>;

/** Bytes commands through `invoke`, the whole answer as one piece: for an `invoke` that is not the bridge's own. */
export function bytesThroughInvoke(invoke: Invoke): InvokeBytes {
  return async (name, args, onBytes) => {
    const answer = (await (invoke as (name: string, args: object) => Promise<unknown>)(name, args)) as ArrayBuffer;
    onBytes(new Uint8Array(answer), answer.byteLength);
  };
}

/** The events the core sends the page (the update's progress is the shell's own). */
export type EventName = Exclude<(typeof contractEventNames)[number], typeof updateProgressEvent>;

export const eventNames = contractEventNames.filter(
  (name): name is EventName => name !== updateProgressEvent,
);


export type EventHandler = (payload: unknown) => void;

declare global {
  interface Window {
    __veltrineEvent?: (name: string, payload: unknown) => void;
    /** Events the app's shell sent before this script ran, oldest first. */
    __veltrineEarlyEvents?: [string, unknown][];
  }
}

async function post(name: string, args: object): Promise<Response> {
  try {
    return await fetch(`/ipc/${name}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args),
    });
  } catch (error) {
    throw errorText(error);
  }
}

async function invokeByName(name: string, args: object = {}): Promise<unknown> {
  const response = await post(name, args);
  const contentType = response.headers.get("Content-Type") ?? "";
  if (response.ok) {
    if (contentType.startsWith("application/octet-stream")) {
      return await response.arrayBuffer();
    }
    return await response.json();
  }
  throw rejectionText(await response.text());
}

async function invokeBytesByName(
  name: string,
  args: object,
  onBytes: (bytes: Uint8Array, length: number | null) => void,
): Promise<void> {
  const response = await post(name, args);
  if (!response.ok) throw rejectionText(await response.text());
  const declared = Number(response.headers.get("Content-Length") ?? Number.NaN);
  const length = Number.isSafeInteger(declared) && declared >= 0 ? declared : null;
  if (!response.body) {
    onBytes(new Uint8Array(await response.arrayBuffer()), length);
    return;
  }
  const reader = response.body.getReader();
  for (;;) {
    let read: ReadableStreamReadResult<Uint8Array>;
    try {
      read = await reader.read();
    } catch (error) {
      throw errorText(error);
    }
    if (read.done) return;
    try {
      onBytes(read.value, length);
    } catch (error) {
      // The rest is not wanted.
      reader.cancel().catch(() => {});
      throw error;
    }
  }
}

export const invoke = invokeByName as Invoke;
export const invokeBytes = invokeBytesByName as InvokeBytes;

/** The error text of a failed command: the body is a JSON string. */
export function rejectionText(body: string): string {
  try {
    const parsed: unknown = JSON.parse(body);
    if (typeof parsed === "string") return parsed;
  } catch {
    // not JSON: the raw text is the message
  }
  return body;
}

/** The text form of anything a promise rejected with. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

const listeners = new Map<string, Set<EventHandler>>();

/**
 * Events kept for their first listener when none listens yet: the files
 * handed to the app at start arrive as soon as the page has loaded, which
 * can be before the page subscribes. Other events reach only the listeners
 * there are.
 */
const keptForFirstListener = new Set<string>(["veltrine://open-paths"]);
const kept = new Map<string, unknown[]>();

function dispatch(name: string, payload: unknown): void {
  const handlers = listeners.get(name);
  if (!handlers || handlers.size === 0) {
    if (keptForFirstListener.has(name)) kept.set(name, [...(kept.get(name) ?? []), payload]);
    return;
  }
  for (const handler of [...handlers]) handler(payload);
}

const insideApp = typeof location !== "undefined" && location.protocol === "veltrine:";

if (typeof window !== "undefined") {
  window.__veltrineEvent = dispatch;
  const early = window.__veltrineEarlyEvents ?? [];
  delete window.__veltrineEarlyEvents;
  for (const [name, payload] of early) dispatch(name, payload);
}

let eventSource: EventSource | null = null;

function connectEventSource(): void {
  if (insideApp || eventSource || typeof EventSource === "undefined") return;
  eventSource = new EventSource("/events");
  for (const name of [...eventNames, updateProgressEvent]) {
    eventSource.addEventListener(name, (event) => {
      const data = (event as MessageEvent<string>).data;
      let payload: unknown = null;
      try {
        payload = JSON.parse(data);
      } catch {
        payload = data;
      }
      dispatch(name, payload);
    });
  }
}

/** Subscribes to one of the core's events; returns the unsubscribe function. */
export function listen(name: EventName, handler: EventHandler): () => void {
  return subscribe(name, handler);
}

function subscribe(name: string, handler: EventHandler): () => void {
  connectEventSource();
  let handlers = listeners.get(name);
  if (!handlers) {
    handlers = new Set();
    listeners.set(name, handlers);
  }
  handlers.add(handler);
  const waiting = kept.get(name);
  if (waiting) {
    kept.delete(name);
    // After the subscriber has its unsubscribe function, as for any event.
    queueMicrotask(() => {
      for (const payload of waiting) handler(payload);
    });
  }
  return () => {
    handlers.delete(handler);
  };
}

export type { UpdateProgress };

/** A newer release, as the shell's updater describes it; the body is always there. */
export type UpdateRelease = Required<ReleaseAnswer>;

/** The shell's updater and process control, as the update sheet uses them. */
export interface ShellUpdater {
  check(): Promise<UpdateRelease | null>;
  downloadAndInstall(onProgress: (progress: UpdateProgress) => void): Promise<void>;
  exit(code: number): Promise<void>;
}

function isRelease(value: unknown): value is ReleaseAnswer {
  const release = value as ReleaseAnswer | null;
  return (
    typeof release === "object" &&
    release !== null &&
    typeof release.version === "string" &&
    typeof release.currentVersion === "string"
  );
}

export const shellUpdater: ShellUpdater = {
  async check() {
    const found = await invoke("shell:updater_check");
    if (!isRelease(found)) return null;
    return {
      version: found.version,
      currentVersion: found.currentVersion,
      body: found.body ?? "",
      packageManaged: found.packageManaged === true,
    };
  },
  async downloadAndInstall(onProgress) {
    const stop = subscribe(updateProgressEvent, (payload) => onProgress(payload as UpdateProgress));
    try {
      await invoke("shell:updater_download_and_install");
    } finally {
      stop();
    }
  },
  async exit(code) {
    await invoke("shell:exit", { code });
  },
};
