import { usePage, usePageState } from "../page";
import { statusBarLeftText } from "../state/messages";

export function StatusBar() {
  const { store } = usePage();
  const left = usePageState(statusBarLeftText);
  const message = usePageState((state) => state.statusMessage);
  const update = usePageState((state) => state.update);
  return (
    <footer className="statusbar">
      <span className="status-text" role="status">
        {left}
      </span>
      {update ? (
        <button
          type="button"
          className="status-action"
          onClick={() => store.set({ updateSheetOpen: true })}
        >
          Update {update.version} available
        </button>
      ) : (
        <span className="status-message" aria-live="polite">
          {message ?? ""}
        </span>
      )}
    </footer>
  );
}
