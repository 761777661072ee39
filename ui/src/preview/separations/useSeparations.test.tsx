import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Invoke, InvokeBytes } from "../../bridge";
import { separationsSettleMs, useSeparations } from "./useSeparations";

describe("the pages the separations view renders", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("renders a page turned to at once, and of pages turned past while a render is under way only the one that stays", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    // Each render answers only when the test says so.
    const asked: number[] = [];
    const answers: ((error: string) => void)[] = [];
    const invoke = ((name: string, args: { page: number }) => {
      if (name !== "render_separations") return Promise.resolve(null);
      asked.push(args.page);
      return new Promise((_, reject) => answers.push(reject));
    }) as unknown as Invoke;
    const invokeBytes: InvokeBytes = async () => {};
    const stage = { current: null };
    const { rerender, result } = renderHook(
      ({ page }) => useSeparations({ path: "/a.pdf", page, dpi: 72, profile: null }, invoke, invokeBytes, new Set(), stage),
      { initialProps: { page: 1 } },
    );
    await act(async () => {});
    expect(asked).toEqual([1]);

    // Turned past pages 2 and 3 while page 1 renders.
    for (const page of [2, 3, 4]) {
      rerender({ page });
      await act(() => vi.advanceTimersByTimeAsync(separationsSettleMs / 2));
    }
    expect(asked).toEqual([1]);
    expect(result.current.loadingDpi).toBe(72);
    await act(() => vi.advanceTimersByTimeAsync(separationsSettleMs));
    expect(asked).toEqual([1, 4]);

    // Page 1's answer, given up, is not shown; page 4's is.
    await act(async () => {
      for (const answer of answers) answer("Ghostscript could not render this page.");
    });
    expect(result.current.error).toBe("Ghostscript could not render this page.");
    // With nothing under way, the next page renders at once.
    rerender({ page: 5 });
    await act(async () => {});
    expect(asked).toEqual([1, 4, 5]);
  });
});
