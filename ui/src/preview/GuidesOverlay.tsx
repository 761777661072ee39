// The page's bleed and trim boxes, dashed, over the drawn page.
import type { PageInfo } from "../report";
import { guideBoxes, mapRect, type ViewportLike } from "./viewportMapping";

const guideLabels = { bleed: "Bleed", trim: "Trim" } as const;

export function GuidesOverlay({ page, viewport }: { page: PageInfo; viewport: ViewportLike }) {
  return (
    <div className="page-overlay guides-overlay" aria-hidden="true">
      {guideBoxes(page).map(({ kind, box }) => {
        const rect = mapRect(viewport, box);
        return (
          <div
            key={kind}
            className={`guide-box guide-${kind}`}
            style={{ left: rect.left, top: rect.top, width: rect.width, height: rect.height }}
          >
            <span className="guide-label">{guideLabels[kind]}</span>
          </div>
        );
      })}
    </div>
  );
}
