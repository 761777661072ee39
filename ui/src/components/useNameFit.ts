// How wide a document's name may be drawn in its row, and a test of whether a
// text fits that width in the row title's font, measured on a canvas.
import { type RefObject, useEffect, useMemo, useState } from "react";

// What a row takes besides its name: the list's and the row's side padding,
// the icon and the gap after it (see .document-list and .document-row).
const rowChrome = 8 + 8 + 8 + 8 + 17 + 9;
// The row title's font (see .document-title), in the given family.
const titleFont = (family: string) => `600 12px ${family}`;
// An average letter of the title's font, used where no canvas can measure.
const fallbackLetterWidth = 6.6;

export function useNameFit(listRef: RefObject<HTMLElement | null>): (text: string) => boolean {
  const [listWidth, setListWidth] = useState(0);
  const [font, setFont] = useState("");

  useEffect(() => {
    const list = listRef.current;
    if (!list) return;
    setFont(titleFont(getComputedStyle(list).fontFamily));
    setListWidth(list.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setListWidth(list.clientWidth));
    observer.observe(list);
    return () => observer.disconnect();
  }, [listRef]);

  return useMemo(() => {
    const room = listWidth - rowChrome;
    if (room <= 0) return () => true;
    const context = font ? canvasContext() : null;
    if (context) context.font = font;
    const widths = new Map<string, number>();
    const measure = (text: string) => {
      let width = widths.get(text);
      if (width === undefined) {
        width = context ? context.measureText(text).width : text.length * fallbackLetterWidth;
        widths.set(text, width);
      }
      return width;
    };
    return (text: string) => measure(text) <= room;
  }, [listWidth, font]);
}

/**
 * Measures once in the row title's font, so that the canvas and the font's
 * glyphs are ready before the first list of names is fitted.
 */
export function prepareNameFit(): void {
  const context = canvasContext();
  if (!context) return;
  context.font = titleFont(getComputedStyle(document.body).fontFamily);
  context.measureText("Prepress proof 0001.pdf");
}

let sharedContext: CanvasRenderingContext2D | null | undefined;

function canvasContext(): CanvasRenderingContext2D | null {
  if (sharedContext === undefined) {
    try {
      sharedContext = document.createElement("canvas").getContext("2d");
    } catch {
      sharedContext = null;
    }
  }
  return sharedContext;
}
