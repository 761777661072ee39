// What is painted where the user clicked: a small card at the click.
import type { PopoverContent } from "./popoverContent";

export interface PopoverState extends PopoverContent {
  x: number;
  y: number;
}

export function ElementPopover({ popover, onClose }: { popover: PopoverState; onClose: () => void }) {
  return (
    <div
      className="element-popover"
      role="dialog"
      aria-label="Selected PDF element"
      style={{ left: popover.x, top: popover.y }}
    >
      <div className="element-popover-header">
        <span
          className={popover.swatch ? "element-swatch" : "element-swatch hatched"}
          style={popover.swatch ? { background: popover.swatch } : undefined}
        />
        <span className="element-title" title={popover.title}>
          {popover.title}
        </span>
        <button type="button" className="element-close" aria-label="Close element details" onClick={onClose}>
          ×
        </button>
      </div>
      {popover.rows.length > 0 && (
        <dl className="element-rows">
          {popover.rows.map((row) => (
            <div className="element-row" key={row.label}>
              <dt>{row.label}</dt>
              <dd>{row.value}</dd>
            </div>
          ))}
        </dl>
      )}
    </div>
  );
}
