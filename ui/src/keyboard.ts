// The window's keyboard shortcuts, decided from the key event alone.

export type KeyCommand =
  | "open-pdfs"
  | "open-folder"
  | "escape"
  | "next-page"
  | "previous-page"
  | "first-page"
  | "last-page"
  | "zoom-in"
  | "zoom-out"
  | "zoom-fit"
  | "separations";

export interface KeyInput {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  /** The event's target is an input, select or text area (or editable). */
  targetIsField: boolean;
}

// Control (Command on macOS) with these keys zooms, in a field too: there
// they have no meaning of their own. "+" is "=" with Shift on most layouts.
const zoomKeys: Readonly<Record<string, KeyCommand>> = {
  "=": "zoom-in",
  "+": "zoom-in",
  "-": "zoom-out",
  "0": "zoom-fit",
};

// Keys that page through the document, except while typing, where they move
// the text cursor.
const pageKeys: Readonly<Record<string, KeyCommand>> = {
  ArrowRight: "next-page",
  ArrowLeft: "previous-page",
  PageDown: "next-page",
  PageUp: "previous-page",
  Home: "first-page",
  End: "last-page",
};

export function keyCommand(input: KeyInput): KeyCommand | null {
  const primary = input.metaKey || input.ctrlKey;
  if (primary && input.key.toLowerCase() === "o") {
    return input.shiftKey ? "open-folder" : "open-pdfs";
  }
  if (primary && Object.hasOwn(zoomKeys, input.key)) return zoomKeys[input.key];
  // Control-Y, as the View menu shows it: the soft proof, in a field too.
  if (primary && !input.shiftKey && input.key.toLowerCase() === "y") return "separations";
  if (input.key === "Escape") return "escape";
  if (input.targetIsField) return null;
  return Object.hasOwn(pageKeys, input.key) ? pageKeys[input.key] : null;
}

export function isFieldTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return (
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    target instanceof HTMLSelectElement ||
    target.isContentEditable
  );
}
