// Where the element popover opens: just below and right of the click, kept
// inside the window.

export const popoverOffset = 14;
export const popoverMargin = 12;
/** Room kept between the popover's left edge and the window's right edge (its width plus a margin). */
export const popoverRightRoom = 270;
/** Room kept between the popover's top edge and the window's bottom edge. */
export const popoverBottomRoom = 160;

export function popoverPosition(
  clickX: number,
  clickY: number,
  windowWidth: number,
  windowHeight: number,
): { x: number; y: number } {
  return {
    x: Math.max(popoverMargin, Math.min(clickX + popoverOffset, windowWidth - popoverRightRoom)),
    y: Math.max(popoverMargin, Math.min(clickY + popoverOffset, windowHeight - popoverBottomRoom)),
  };
}
