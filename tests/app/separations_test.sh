#!/usr/bin/env bash
# The separations view in the real application under Xvfb: the app opens a
# PDF handed to it, View > Separations (its shortcut, Ctrl+Y) switches the
# preview to the plates, and the composite is drawn: its canvas holds ink.
# Usage: separations_test.sh PROBE SCRIPT ARTIFACT_DIR
set -euo pipefail
probe=$(realpath "$1") script=$(realpath "$2") artifacts=$3
mkdir -p "$artifacts"
command -v gs >/dev/null || { echo "SKIP: Ghostscript (the package ghostscript) is not installed"; exit 77; }

source "$(dirname "$0")/xvfb_session.sh"
work=$(mktemp -d)
trap 'cleanup_session; rm -rf "$work"' EXIT

# One 300 × 300 pt page: a cyan square and a square in the spot ink Gold.
python3 - "$work/squares.pdf" <<'PY'
import sys
content = b"1 0 0 0 k 30 150 120 120 re f /Gold cs 1 scn 150 30 120 120 re f"
gold = b"[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0.1] /N 1 >>]"
objects = [
    b"<< /Type /Catalog /Pages 2 0 R >>",
    b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Resources << /ColorSpace << /Gold " + gold + b" >> >> >>",
    b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
]
body = b"%PDF-1.7\n"
offsets = []
for number, text in enumerate(objects, 1):
    offsets.append(len(body))
    body += b"%d 0 obj\n" % number + text + b"\nendobj\n"
xref = len(body)
body += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
body += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
body += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
open(sys.argv[1], "wb").write(body)
PY
echo '{}' >"$work/config.json"

reports=$artifacts/separations.jsonl log=$artifacts/separations.log
(cd "$work" && exec "$probe" "$script" "$work/config.json" squares.pdf) >"$reports" 2>"$log" &
probe_pid=$!
session_pids+=("$probe_pid")

# Waits until the page shows what the jq filter $1 accepts; prints that report.
wait_shown() {
  local line
  for _ in $(seq 600); do
    line=$(jq -c "select(.step == \"shown\") | select($1)" "$reports" 2>/dev/null | tail -n1 || true)
    if [ -n "$line" ]; then echo "$line"; return 0; fi
    sleep 0.05
  done
  fail "the page never showed what '$1' wants; last: $(jq -c 'select(.step == "shown")' "$reports" | tail -n1)" >&2
}

window=$(wait_for_window Veltrine) || fail "no window titled Veltrine"
wait_shown '.title == "squares.pdf" and .pageDrawn' >/dev/null
press "$window" ctrl+y
shown=$(wait_shown '.separations and .compositeInk != null and .compositeInk > 500 and (.loading | not)
  and .plates == ["Cyan", "Magenta", "Yellow", "Black", "Gold"] and (.platesLength // "0" | tonumber) > 0')
import -window "$window" "$artifacts/separations-window.png"
echo "separations shown: $shown"

press "$window" ctrl+q
status=0
wait "$probe_pid" || status=$?
[ "$status" -eq 0 ] || fail "the app ended with status $status; log: $(tail -n 20 "$log")"
echo "PASS: View > Separations draws the composite of the plates in the real application"
