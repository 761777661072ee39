// Outlines of the objects the inspector's "Show" pointed at, on their own page only.
import type { Highlight } from "../state/pageState";
import { mapRect, type ViewportLike } from "./viewportMapping";

export function HighlightsOverlay({
  highlights,
  pageNumber,
  viewport,
}: {
  highlights: readonly Highlight[];
  pageNumber: number;
  viewport: ViewportLike;
}) {
  return (
    <div className="page-overlay highlights-overlay" aria-hidden="true">
      {highlights
        .filter((highlight) => highlight.page === pageNumber)
        .map((highlight, index) => {
          const rect = mapRect(viewport, highlight.bbox);
          return (
            <div
              key={index}
              className={`highlight-box tone-${highlight.tone}`}
              style={{ left: rect.left, top: rect.top, width: rect.width, height: rect.height }}
            >
              <span className="highlight-label">{highlight.label}</span>
            </div>
          );
        })}
    </div>
  );
}
