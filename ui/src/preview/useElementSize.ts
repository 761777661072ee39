// The content size of an element, measured continuously.
import { type RefObject, useLayoutEffect, useState } from "react";

export interface Size {
  width: number;
  height: number;
}

/** The element's content box as a ResizeObserver reports it: no border, scroll bar gutter or padding. */
function contentSize(element: HTMLElement): Size {
  const style = getComputedStyle(element);
  const bounds = element.getBoundingClientRect();
  const padding = (start: string, end: string) => (parseFloat(start) || 0) + (parseFloat(end) || 0);
  return {
    width: Math.max(
      0,
      bounds.width - (element.offsetWidth - element.clientWidth) - padding(style.paddingLeft, style.paddingRight),
    ),
    height: Math.max(
      0,
      bounds.height - (element.offsetHeight - element.clientHeight) - padding(style.paddingTop, style.paddingBottom),
    ),
  };
}

/**
 * The element's content size. A change of `layoutKey`, for a change of
 * layout the caller makes itself (a panel shown beside the element), has
 * it read at once, before the frame is drawn, rather than when the
 * ResizeObserver next reports.
 */
export function useElementSize(ref: RefObject<HTMLElement | null>, initial: Size, layoutKey?: unknown): Size {
  const [size, setSize] = useState(initial);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => {
      const { width, height } = entry.contentRect;
      setSize((old) => (old.width === width && old.height === height ? old : { width, height }));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const { width, height } = contentSize(element);
    setSize((old) => (old.width === width && old.height === height ? old : { width, height }));
  }, [ref, layoutKey]);
  return size;
}
