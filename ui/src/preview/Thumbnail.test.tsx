import { cleanup, render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Thumbnail } from "./Thumbnail";

/** A Pages list of `count` rows with `current` selected, as the page builds one per document. */
function PagesList({ count, current }: { count: number; current: number }) {
  const listRef = useRef<HTMLDivElement>(null);
  return (
    <div ref={listRef}>
      {Array.from({ length: count }, (_, index) => (
        <Thumbnail
          key={index + 1}
          pdf={null}
          pageNumber={index + 1}
          selected={index + 1 === current}
          listRef={listRef}
          onSelect={() => {}}
        />
      ))}
    </div>
  );
}

let scrolled: string[];

beforeEach(() => {
  scrolled = [];
  Element.prototype.scrollIntoView = vi.fn(function (this: Element) {
    scrolled.push(this.getAttribute("aria-label") ?? "");
  });
});

afterEach(cleanup);

describe("the current page's row comes into view", () => {
  it.each([
    // A fresh list starts at its top: its first row is in view already, and
    // asking would lay the window out in the middle of a commit.
    { current: 1, expected: [] },
    { current: 3, expected: ["Page 3"] },
  ])("when a list is built with page $current current", ({ current, expected }) => {
    render(<PagesList count={5} current={current} />);
    expect(scrolled).toEqual(expected);
  });

  it("whenever the current page changes, the first page included", () => {
    const { rerender } = render(<PagesList count={5} current={1} />);
    rerender(<PagesList count={5} current={4} />);
    rerender(<PagesList count={5} current={1} />);
    expect(scrolled).toEqual(["Page 4", "Page 1"]);
  });
});
