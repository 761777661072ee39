import { X } from "lucide-react";
import { type KeyboardEvent, memo } from "react";
import { baseName } from "../format";
import { shortenMiddle } from "../middleShortening";
import { documentSubtitle } from "../state/messages";
import type { DocumentEntry } from "../state/pageState";
import { useDelayedFlag } from "../preview/useDelayedFlag";
import { recheckNoticeDelayMs, type RowVerdict } from "../state/verdicts";
import { VerdictIcon } from "./VerdictIcon";

interface DocumentRowProps {
  entry: DocumentEntry;
  selected: boolean;
  verdict: RowVerdict;
  /** Shown for a while instead of "pending" when the check is run again for another profile. */
  verdictBefore: RowVerdict | null;
  fits: (text: string) => boolean;
  onSelect: (path: string) => void;
  onRemove: (path: string) => void;
}

/**
 * One entry of the document list. Rendered again only when its own entry, its
 * selection, its verdict or the room for names changes.
 */
export const DocumentRow = memo(function DocumentRow({
  entry,
  selected,
  verdict,
  verdictBefore,
  fits,
  onSelect,
  onRemove,
}: DocumentRowProps) {
  const classes = ["document-row", selected ? "selected" : "", entry.status === "error" ? "error" : ""]
    .filter(Boolean)
    .join(" ");
  const name = entry.report ? entry.report.file_name : baseName(entry.path);
  const shown = shortenMiddle(name, fits);
  const subtitle = documentSubtitle(entry);
  const waitedLong = useDelayedFlag(verdictBefore !== null, recheckNoticeDelayMs);
  const shownVerdict = verdictBefore !== null && !waitedLong ? verdictBefore : verdict;

  function onKeyDown(event: KeyboardEvent<HTMLButtonElement>) {
    if (event.key !== "Delete") return;
    event.preventDefault();
    onRemove(entry.path);
  }

  return (
    <>
      <button
        type="button"
        className={classes}
        aria-current={selected ? "true" : undefined}
        title={entry.path}
        data-path={entry.path}
        onClick={() => onSelect(entry.path)}
        onKeyDown={onKeyDown}
      >
        <VerdictIcon verdict={shownVerdict} size={17} className="document-icon" />
        <span className="document-text">
          <span className="document-title">
            {shown === name ? (
              <span className="document-name">{name}</span>
            ) : (
              <>
                <span aria-hidden="true">{shown}</span>
                <span className="document-name visually-hidden">{name}</span>
              </>
            )}
          </span>
          <span className="document-subtitle">{subtitle}</span>
        </span>
      </button>
      <button
        type="button"
        className="document-remove"
        aria-label={`Remove ${name} from the list`}
        title="Remove from the list"
        onClick={() => onRemove(entry.path)}
      >
        <X size={13} aria-hidden="true" />
      </button>
    </>
  );
});
