import { X } from "lucide-react";
import type { MouseEvent, ReactNode } from "react";

interface SheetFrameProps {
  /** The dialog's accessible name. */
  label: string;
  children: ReactNode;
  className?: string;
  /** Shows the close button and lets a mouse-down on the backdrop close. */
  onClose?: () => void;
}

/** The modal frame shared by the sheets: a backdrop centring a card. */
export function SheetFrame({ label, children, className, onClose }: SheetFrameProps) {
  function onBackdropMouseDown(event: MouseEvent<HTMLDivElement>) {
    if (event.target === event.currentTarget) onClose?.();
  }
  return (
    <div className="sheet-backdrop" onMouseDown={onBackdropMouseDown}>
      <div
        className={className ? `edit-sheet ${className}` : "edit-sheet"}
        role="dialog"
        aria-modal="true"
        aria-label={label}
      >
        {onClose && (
          <button type="button" className="sheet-close" aria-label="Close" title="Close" onClick={onClose}>
            <X size={14} aria-hidden="true" />
          </button>
        )}
        {children}
      </div>
    </div>
  );
}
