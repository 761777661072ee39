import { describe, expect, it } from "vitest";
import { a4Page } from "../testing/reportFixture";
import { testViewport } from "./testViewport";
import { guideBoxes, mapRect, pixelsPerUnit } from "./viewportMapping";

describe("mapRect", () => {
  it("maps a user-space box to the sheet, top-left first", () => {
    const viewport = testViewport([0, 0, 600, 800], 0.5);
    expect(mapRect(viewport, { x: 100, y: 600, width: 200, height: 100 })).toEqual({
      left: 50,
      top: 50,
      width: 100,
      height: 50,
    });
  });

  it("follows the page's rotation", () => {
    const viewport = testViewport([0, 0, 600, 800], 1, 90);
    expect(mapRect(viewport, { x: 100, y: 600, width: 200, height: 100 })).toEqual({
      left: 600,
      top: 100,
      width: 100,
      height: 200,
    });
  });

  it("draws a box smaller than 8 × 8 px on screen at 8 × 8 px", () => {
    const viewport = testViewport([0, 0, 600, 800], 0.5);
    const rect = mapRect(viewport, { x: 10, y: 10, width: 4, height: 0 });
    expect([rect.width, rect.height]).toEqual([8, 8]);
  });

  it("knows how many CSS pixels a unit of user space takes, whatever the rotation", () => {
    expect(pixelsPerUnit(testViewport([0, 0, 600, 800], 1.5))).toBe(1.5);
    expect(pixelsPerUnit(testViewport([0, 0, 600, 800], 1.5, 90))).toBe(1.5);
  });
});

describe("guideBoxes", () => {
  it("divides the page boxes by the user unit, bleed before trim", () => {
    const page = {
      ...a4Page(1),
      user_unit: 2,
      bleed_box: { x: 0, y: 0, width: 1000, height: 1200 },
      trim_box: { x: 18, y: 18, width: 964, height: 1164 },
    };
    expect(guideBoxes(page)).toEqual([
      { kind: "bleed", box: { x: 0, y: 0, width: 500, height: 600 } },
      { kind: "trim", box: { x: 9, y: 9, width: 482, height: 582 } },
    ]);
  });

  it("draws only the boxes the page has", () => {
    expect(guideBoxes({ ...a4Page(1), trim_box: null, bleed_box: null })).toEqual([]);
  });
});
