// Dragging the window by its toolbar, through the shell.

const interactiveSelector = 'button, input, select, textarea, a, [role="button"]';

/** Whether a primary-button mouse-down on the toolbar should move the window. */
export function startsWindowDrag(button: number, target: EventTarget | null): boolean {
  if (button !== 0) return false;
  if (!(target instanceof Element)) return true;
  return target.closest(interactiveSelector) === null;
}

export const dragUnavailableMessage = "Window dragging is unavailable.";
