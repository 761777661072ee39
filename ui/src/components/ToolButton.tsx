import type { ReactNode } from "react";

interface ToolButtonProps {
  label: string;
  onClick: () => void;
  children: ReactNode;
  disabled?: boolean;
  /** Shown pressed; also announced as pressed. */
  active?: boolean;
  className?: string;
}

/** A square icon button whose label is its tooltip and accessible name. */
export function ToolButton({ label, onClick, children, disabled, active, className }: ToolButtonProps) {
  const classes = ["tool-button", active ? "active" : "", className ?? ""].filter(Boolean).join(" ");
  return (
    <button
      type="button"
      className={classes}
      title={label}
      aria-label={label}
      aria-pressed={active === undefined ? undefined : active}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
