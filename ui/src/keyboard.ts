// The window's keyboard shortcuts, decided from the key event alone.

export type KeyCommand = "open-pdfs" | "open-folder" | "escape" | "next-page" | "previous-page";

export interface KeyInput {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  /** The event's target is an input, select or text area (or editable). */
  targetIsField: boolean;
}

export function keyCommand(input: KeyInput): KeyCommand | null {
  if ((input.metaKey || input.ctrlKey) && input.key.toLowerCase() === "o") {
    return input.shiftKey ? "open-folder" : "open-pdfs";
  }
  if (input.key === "Escape") return "escape";
  if (input.targetIsField) return null;
  if (input.key === "ArrowRight") return "next-page";
  if (input.key === "ArrowLeft") return "previous-page";
  return null;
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
