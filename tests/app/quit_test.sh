#!/usr/bin/env bash
# Quitting with work in flight: the real application, page and all, under
# Xvfb, quit while a dialog is up, closed or quit while the update check
# waits on a server that never answers, during a download that never ends,
# and while a large folder is being inspected. Each run must end with status
# 0 and without a report from a sanitizer.
# Usage: quit_test.sh PROBE SCRIPT RELEASE_TOOL ARTIFACT_DIR
set -euo pipefail
probe=$1 script=$2 release_tool=$3 artifacts=$4
here=$(dirname "$0")
mkdir -p "$artifacts"
source "$here/xvfb_session.sh"
work=$(mktemp -d)
trap 'cleanup_session; rm -rf "$work"' EXIT
# On a session bus, as on a desktop: the desktop's Quit reaches the app there.
start_session_bus

# Waits for a report of step $2 in the reports file $1.
wait_for_report() {
  for _ in $(seq 600); do
    # (jq -e succeeds on an empty file, so the output itself is checked.)
    [ -n "$(jq -c --arg step "$2" 'select(.step == $step)' "$1" 2>/dev/null)" ] && return 0
    grep -q "\"step\":\"failed\"" "$1" 2>/dev/null && break
    sleep 0.05
  done
  fail "no '$2' report; reports so far: $(cat "$1")"
}

# Starts a server ($@) whose first line is "port N"; sets server_port.
start_server() {
  local log=$work/server-$RANDOM.log
  "$@" >"$log" 2>&1 &
  session_pids+=("$!")
  for _ in $(seq 200); do grep -q '^port ' "$log" 2>/dev/null && break; sleep 0.05; done
  server_port=$(sed -n 's/^port //p' "$log" | head -n1)
  [ -n "$server_port" ] || fail "the server did not start: $(cat "$log")"
  server_log=$log
}

# Runs one scenario: $1 its name, $2 the configuration, $3 how to end it
# ("close" the window, "quit" with Ctrl+Q, or "desktop-quit": the app's quit
# action called over the session bus, as a desktop's dock or task bar quits
# an app), $4 (optional) the log of a server that must have been reached
# first.
run_scenario() {
  local name=$1 config=$2 ending=$3 reached=${4:-}
  local reports=$artifacts/quit-$name.jsonl log=$artifacts/quit-$name.log
  echo "$config" >"$work/$name.json"
  : >"$reports"
  "$probe" "$script" "$work/$name.json" >"$reports" 2>"$log" &
  local pid=$!
  session_pids+=("$pid")
  local window
  window=$(wait_for_window Veltrine) || fail "$name: no window titled Veltrine"
  wait_for_report "$reports" ready
  if [ "$name" = dialog ]; then
    wait_for_window_count 2 || fail "$name: the open dialog did not appear"
  fi
  if [ -n "$reached" ]; then
    for _ in $(seq 200); do grep -q connected "$reached" && break; sleep 0.05; done
    grep -q connected "$reached" || fail "$name: the updater never reached the server"
  fi
  import -window root "$artifacts/quit-$name.png"
  case $ending in
    close) press "$window" ctrl+w ;;
    quit) press "$window" ctrl+q ;;
    desktop-quit) gapplication action com.veltrine.desktop quit ;;
  esac
  # Quitting waits for the work in flight, which must end at once: a worker
  # that waits out a network timeout (30 s and more) fails here.
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$name: still running 20 s after it was told to end; log: $(tail -n 20 "$log")"
  fi
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$name: ended with status $status; log: $(tail -n 40 "$log")"
  if grep -Eq 'AddressSanitizer|LeakSanitizer|runtime error:|ThreadSanitizer' "$log"; then
    fail "$name: a sanitizer reported: $(grep -E -A 30 'Sanitizer|runtime error:' "$log" | head -n 60)"
  fi
  echo "PASS $name"
}

# The open dialog is modal: the window takes neither keys nor clicks while
# it is up, so the app is quit from the desktop.
run_scenario dialog '{"scenario": "dialog"}' desktop-quit

start_server python3 -u "$here/stalling_update_server.py" silent
run_scenario check "{\"scenario\": \"check\", \"updateEndpoint\": \"https://127.0.0.1:$server_port/latest.json\"}" \
  close "$server_log"

# A certificate only this run trusts, and a signature that reads as one (the
# download never ends, so it is never verified).
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
  -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
  -keyout "$work/server.key" -out "$work/server.pem" 2>/dev/null
"$release_tool" keygen "$work/release.key" >/dev/null
echo program >"$work/veltrine"
signature=$("$release_tool" sign "$work/release.key" "$work/veltrine" 99.0.0 | tail -n1)
start_server python3 -u "$here/stalling_update_server.py" trickle "$work/server.pem" \
  "$work/server.key" "$signature"
run_scenario download "{\"scenario\": \"download\", \"updateEndpoint\": \"https://127.0.0.1:$server_port/latest.json\", \"updateCaFile\": \"$work/server.pem\"}" quit

# A folder of 400 PDFs of 40 pages of drawing each, all being inspected: the
# running inspections finish, the waiting ones are dropped.
python3 - "$work/heavy.pdf" <<'PY'
import sys
pages, content = 40, b"0 0 m 10 10 l S\n" * 2000
objects = [b"<< /Type /Catalog /Pages 2 0 R >>",
           b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % (3 + 2 * i) for i in range(pages)) +
           b"] /Count %d >>" % pages]
for i in range(pages):
    objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R >>" % (4 + 2 * i))
    objects.append(b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream")
out, offsets = bytearray(b"%PDF-1.7\n"), []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(out)
PY
mkdir "$work/folder"
for index in $(seq -w 400); do ln "$work/heavy.pdf" "$work/folder/job-$index.pdf"; done
run_scenario folder "{\"scenario\": \"folder\", \"folder\": \"$work/folder\"}" quit

echo "PASS: closing and quitting with work in flight end with status 0"
