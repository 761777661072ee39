import { describe, expect, it } from "vitest";
import { renderRatio, renderSize } from "./renderRatio";

describe("renderRatio", () => {
  it.each([
    ["the display's own ratio", 1.5, 600, 800, 1.5],
    ["no ratio from the web view counts as 1", undefined, 600, 800, 1],
    ["never more than twice the CSS size", 3, 600, 800, 2],
    ["never more than 8192 pixels on the longer side", 2, 1000, 5000, 8192 / 5000],
    ["never more than 20,000,000 pixels in all", 2, 2000, 3000, Math.sqrt(20_000_000 / 6_000_000)],
  ])("%s", (_name, display, width, height, expected) => {
    expect(renderRatio(display, width, height)).toBeCloseTo(expected, 12);
  });

  it("renders a 2000 × 3000 viewport on a ratio-2 display into 3652 × 5478 pixels", () => {
    const ratio = renderRatio(2, 2000, 3000);
    expect(ratio).toBeCloseTo(1.826, 3);
    const size = renderSize(2000, 3000, ratio);
    expect(size).toEqual({ width: 3652, height: 5478 });
    expect(size.width * size.height).toBeLessThanOrEqual(20_000_000 + size.width + size.height);
  });
});
