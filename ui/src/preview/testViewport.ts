// A viewport like pdf.js's for a page box [x0, y0, x1, y1] at a scale,
// unrotated or turned by 90 degrees, for the overlay tests.
import type { ViewportLike } from "./viewportMapping";

export function testViewport(box: [number, number, number, number], scale: number, rotation: 0 | 90 = 0): ViewportLike {
  const [x0, y0, x1, y1] = box;
  const transform =
    rotation === 0
      ? [scale, 0, 0, -scale, -x0 * scale, y1 * scale]
      : [0, scale, scale, 0, -y0 * scale, -x0 * scale];
  const [a, b, c, d, e, f] = transform;
  const determinant = a * d - b * c;
  const width = (rotation === 0 ? x1 - x0 : y1 - y0) * scale;
  const height = (rotation === 0 ? y1 - y0 : x1 - x0) * scale;
  return {
    width,
    height,
    transform,
    convertToViewportPoint: (x, y) => [a * x + c * y + e, b * x + d * y + f],
    convertToPdfPoint: (x, y) => [(d * (x - e) - c * (y - f)) / determinant, (a * (y - f) - b * (x - e)) / determinant],
  };
}
