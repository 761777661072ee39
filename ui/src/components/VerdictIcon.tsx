import { CircleCheck, CircleDashed, CircleMinus, CircleX, TriangleAlert, type LucideIcon } from "lucide-react";
import { type RowVerdict, verdictLabels } from "../state/verdicts";

const icons: Record<RowVerdict, LucideIcon> = {
  pass: CircleCheck,
  warning: TriangleAlert,
  error: CircleX,
  pending: CircleDashed,
  unavailable: CircleMinus,
};

/** A check's verdict as an icon, its label read out by screen readers and shown as the tooltip. */
export function VerdictIcon({ verdict, size, className }: { verdict: RowVerdict; size: number; className?: string }) {
  const Icon = icons[verdict];
  const label = verdictLabels[verdict];
  return (
    <span className={`${className ?? ""} verdict verdict-${verdict}`.trim()} data-verdict={verdict} title={label}>
      <Icon size={size} aria-hidden="true" />
      <span className="visually-hidden">{label}</span>
    </span>
  );
}
