#!/usr/bin/env bash
# Files handed to the real application from outside, under Xvfb: its
# command line opens PDFs and folders as the open dialog would; on a session
# bus a second start hands its files to the running window and ends; without
# a bus each start runs on its own. The open dialog is transient for the
# main window and modal to it, and the log holds no warning about a dialog
# without a parent. "--help" and "--version" answer without a display.
# Usage: open_files_test.sh APP PROBE SCRIPT PDF ARTIFACT_DIR
set -euo pipefail
app=$(realpath "$1") probe=$(realpath "$2") script=$(realpath "$3") pdf=$4 artifacts=$5
mkdir -p "$artifacts"

# The terminal's answers need no display and open no window.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$app" --help)
grep -q "FILE|FOLDER" <<<"$help" || { echo "FAIL: --help: $help"; exit 1; }
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$app" --version)
[[ $version =~ ^Veltrine\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "FAIL: --version: $version"; exit 1; }
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$app" --no-such-option >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || { echo "FAIL: an unknown option was accepted"; exit 1; }

source "$(dirname "$0")/xvfb_session.sh"
work=$(mktemp -d)
trap 'cleanup_session; rm -rf "$work"' EXIT

# The files a user hands over: PDFs, a folder with PDFs below it, and a file
# that is not a PDF.
mkdir -p "$work/files/folder/sub"
for name in a.pdf b.pdf folder/x.pdf folder/sub/y.pdf; do cp "$pdf" "$work/files/$name"; done
echo "notes" >"$work/files/folder/notes.txt"
files=$(realpath "$work/files")
echo '{}' >"$work/config.json"

# Waits until the page in the reports file $1 shows what the jq filter $2
# accepts; prints that report.
wait_shown() {
  local reports=$1 filter=$2 line
  for _ in $(seq 600); do
    line=$(jq -c "select(.step == \"shown\") | select($filter)" "$reports" 2>/dev/null | tail -n1 || true)
    if [ -n "$line" ]; then echo "$line"; return 0; fi
    sleep 0.05
  done
  # (Said on standard error: the caller takes standard output.)
  fail "the page never showed what '$filter' wants; last: $(jq -c 'select(.step == "shown")' "$reports" | tail -n1)" >&2
}

# Starts the probe in the files' folder with the given arguments, reports
# into $reports; sets probe_pid.
start_probe() {
  (cd "$files" && exec "$probe" "$script" "$work/config.json" "$@") >"$reports" 2>>"$log" &
  probe_pid=$!
  session_pids+=("$probe_pid")
}

# Quits the application in window $1 with Ctrl+Q and checks its status.
quit_app() {
  press "$1" ctrl+q
  for _ in $(seq 300); do
    kill -0 "$probe_pid" 2>/dev/null || break
    sleep 0.1
  done
  ! kill -0 "$probe_pid" 2>/dev/null || fail "the app did not quit on Ctrl+Q"
  local status=0
  wait "$probe_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the app ended with status $status; log: $(tail -n 20 "$log")"
}

# --- On a session bus: one application. -------------------------------------
start_session_bus

reports=$artifacts/open-files-bus.jsonl log=$artifacts/open-files-bus.log
: >"$log"
# Relative paths are the starting folder's; a missing file gets the open
# dialog's message, and the rest still opens.
start_probe a.pdf folder/ missing.pdf
window=$(wait_for_window Veltrine) || fail "no window titled Veltrine"
shown=$(wait_shown "$reports" \
  ".title == \"a.pdf\" and .selected == \"$files/a.pdf\" and (.status | contains(\"No such file or directory\"))")
jq -e --arg d "$files" '.paths == [$d + "/a.pdf", $d + "/folder/sub/y.pdf", $d + "/folder/x.pdf"]' \
  <<<"$shown" >/dev/null || fail "veltrine a.pdf folder/ listed: $shown"
import -window "$window" "$artifacts/open-files-start.png"

# A second start hands b.pdf to the running window and ends at once.
second_status=0
(cd "$files" && timeout 30 "$probe" "$script" "$work/config.json" b.pdf) \
  >"$artifacts/open-files-second.jsonl" 2>>"$log" || second_status=$?
[ "$second_status" -eq 0 ] || fail "the second start ended with status $second_status"
shown=$(wait_shown "$reports" ".title == \"b.pdf\" and .selected == \"$files/b.pdf\"")
jq -e --arg d "$files" '.paths | index($d + "/b.pdf") != null and length == 4' <<<"$shown" >/dev/null ||
  fail "the running window did not add b.pdf: $shown"
[ "$(xdotool search --onlyvisible --name '^Veltrine$' | wc -l)" -eq 1 ] ||
  fail "a second window opened"
import -window "$window" "$artifacts/open-files-second.png"

# Waits for the dialog titled $1, checks that it is transient for the main
# window and modal, keeps a screenshot named $2 and closes it with Escape.
check_dialog() {
  local title=$1 dialog transient_for closed=false
  dialog=$(wait_for_window "$title") || fail "the dialog '$title' did not appear"
  transient_for=$(xprop -id "$dialog" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' || true)
  [ -n "$transient_for" ] && [ $((transient_for)) -eq "$window" ] ||
    fail "'$title' is transient for '${transient_for:-nothing}', not the main window $(printf '0x%x' "$window")"
  xprop -id "$dialog" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "'$title' is not modal"
  import -window root "$artifacts/open-files-$2.png"
  press "$dialog" Escape
  for _ in $(seq 200); do
    if ! xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; then closed=true; break; fi
    sleep 0.05
  done
  $closed || fail "'$title' did not close on Escape"
}
# The open dialog and the About dialog (called from the desktop, over the
# bus) belong to the main window.
press "$window" ctrl+o
check_dialog "Open PDF" open-dialog
gapplication action com.veltrine.desktop about
check_dialog "About Veltrine" about-dialog
quit_app "$window"
! grep -qi "transient parent" "$log" || fail "GTK warned about a dialog's parent: $(grep -i transient "$log")"

# --- Without a session bus: each start on its own. --------------------------
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
reports=$artifacts/open-files-alone.jsonl log=$artifacts/open-files-alone.log
: >"$log"
start_probe "$files/b.pdf"
window=$(wait_for_window Veltrine) || fail "no window titled Veltrine without a session bus"
wait_shown "$reports" ".title == \"b.pdf\" and .paths == [\"$files/b.pdf\"]" >/dev/null
first_pid=$probe_pid
# A second start opens a window of its own with its own file.
reports=$artifacts/open-files-alone-second.jsonl
start_probe "$files/a.pdf"
wait_shown "$reports" ".title == \"a.pdf\" and .paths == [\"$files/a.pdf\"]" >/dev/null
second=""
for _ in $(seq 100); do
  second=$(xdotool search --onlyvisible --name '^Veltrine$' | grep -vx "$window" | head -n1 || true)
  [ -n "$second" ] && break
  sleep 0.1
done
[ -n "$second" ] || fail "the second start without a session bus opened no window"
quit_app "$second"
probe_pid=$first_pid
quit_app "$window"
! grep -qi "transient parent" "$log" || fail "GTK warned about a dialog's parent: $(grep -i transient "$log")"

echo "PASS: files handed over at start and by a second start, one application on a bus and each on its own without, dialogs over their window"
