// The print profile the checks read against: the core's list (built-in
// profiles, then the files the user opened) and "Open profile…".
import { FolderOpen } from "lucide-react";
import type { ProfileState } from "../state/pageState";

export function ProfilePicker({
  profiles,
  onSelect,
  onOpen,
}: {
  profiles: ProfileState;
  onSelect: (id: string) => void;
  onOpen: () => void;
}) {
  const { choices, error } = profiles;
  const builtIn = choices?.profiles.filter((profile) => profile.file === null) ?? [];
  const files = choices?.profiles.filter((profile) => profile.file !== null) ?? [];
  return (
    <div className="profile-picker">
      <label className="profile-field">
        <span>Print profile</span>
        <select
          value={choices?.selected ?? ""}
          disabled={choices === null}
          onChange={(event) => onSelect(event.target.value)}
        >
          {choices === null && <option value="">{error === null ? "Loading…" : "Unavailable"}</option>}
          {builtIn.map((profile) => (
            <option key={profile.id} value={profile.id}>
              {profile.title}
            </option>
          ))}
          {files.length > 0 && (
            <optgroup label="Opened files">
              {files.map((profile) => (
                <option key={profile.id} value={profile.id} title={profile.file ?? undefined}>
                  {profile.title}
                </option>
              ))}
            </optgroup>
          )}
        </select>
      </label>
      <button type="button" className="secondary-button" onClick={onOpen}>
        <FolderOpen size={14} aria-hidden="true" />
        Open profile…
      </button>
      {choices?.notice && <p className="profile-notice">{choices.notice}</p>}
      {error !== null && (
        <p className="profile-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
