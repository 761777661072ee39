import { describe, expect, it } from "vitest";
import { anchorScroll, clampZoom, fitScale, viewScale, wheelZoom, zoomAnchor } from "./zoom";

describe("clampZoom", () => {
  it.each([
    [1, 1],
    [0.4, 0.4],
    [0.35, 0.4],
    [5, 5],
    [5.15, 5],
    [-3, 0.4],
    [Number.NaN, 1],
    [Number.POSITIVE_INFINITY, 1],
  ])("%s gives %s", (value, expected) => {
    expect(clampZoom(value)).toBe(expected);
  });

  it("takes a zoom-out step from 0.5 to 0.4, not below", () => {
    expect(clampZoom(0.5 - 0.15)).toBe(0.4);
  });
});

describe("wheelZoom", () => {
  it.each([
    ["pixels, within the step limit", 1, 40, 0, 600, Math.exp(-0.4)],
    ["pixels, a long scroll is one limited step", 1, 500, 0, 600, Math.exp(-0.8)],
    ["pixels, zooming in is limited the same way", 1, -500, 0, 600, Math.exp(0.8)],
    ["lines count 16 pixels each", 1, 2, 1, 600, Math.exp(-0.32)],
    ["pages count the surface's height", 1, 0.05, 2, 600, Math.exp(-0.3)],
    ["never beyond the zoom range", 4.9, -80, 0, 600, 5],
    ["never below the zoom range", 0.41, 80, 0, 600, 0.4],
    ["a delta that is not a number changes nothing", 1.5, Number.NaN, 0, 600, 1.5],
  ])("%s", (_name, zoom, deltaY, deltaMode, height, expected) => {
    expect(wheelZoom(zoom, deltaY, deltaMode, height)).toBeCloseTo(expected, 10);
  });
});

describe("fit scale", () => {
  it("fits the page into the surface less its margins, never beyond 1.9", () => {
    expect(fitScale(612, 792, 800, 650)).toBeCloseTo((650 - 110) / 792, 10);
    expect(fitScale(612, 792, 2000, 650)).toBeCloseTo((650 - 110) / 792, 10);
    expect(fitScale(100, 100, 3000, 3000)).toBe(1.9);
  });

  it("never draws below scale 0.1, even in a surface too small to fit", () => {
    expect(viewScale(fitScale(612, 792, 50, 60), 1)).toBe(0.1);
    expect(viewScale(0.5, 2)).toBe(1);
  });
});

describe("zoom anchor", () => {
  it("brings the anchored point back under the pointer after the sheet grew", () => {
    const before = { left: 100, top: 50, width: 400, height: 500 };
    const anchor = zoomAnchor(before, 200, 300);
    expect(anchor).toEqual({ x: 0.25, y: 0.5, clientX: 200, clientY: 300 });
    // The sheet doubled about its centre: that point moved to (100, 300 + 250).
    const after = { left: -100, top: -200, width: 800, height: 1000 };
    expect(anchorScroll(after, anchor)).toEqual({ dx: -100, dy: 0 });
  });

  it("clamps a pointer outside the sheet to its edge", () => {
    const anchor = zoomAnchor({ left: 100, top: 100, width: 200, height: 200 }, 20, 500);
    expect([anchor.x, anchor.y]).toEqual([0, 1]);
  });
});
