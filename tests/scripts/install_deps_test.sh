#!/usr/bin/env bash
# scripts/install-deps.sh against a stand-in apt-get: it waits while another
# program holds the package lock, says so once, gives up after its timeout,
# and fails at once on any other error.
# Usage: install_deps_test.sh INSTALL_DEPS_SCRIPT
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Stand-ins: every package counts as missing, the user is root, and apt-get
# answers from a list of outcomes, one line per call ("lock", "fail" or
# "ok"), the last repeated.
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/id" <<'STUB'
#!/bin/sh
echo 0
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
calls=$(($(cat "$STUB_DIR/calls" 2>/dev/null || echo 0) + 1))
echo "$calls" >"$STUB_DIR/calls"
echo "$*" >>"$STUB_DIR/log"
outcome=$(sed -n "${calls}p" "$STUB_DIR/outcomes")
[ -n "$outcome" ] || outcome=$(tail -n1 "$STUB_DIR/outcomes")
case $outcome in
  lock) echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2; exit 100 ;;
  fail) echo "E: Unable to locate package nothing-like-it" >&2; exit 100 ;;
  *) exit 0 ;;
esac
STUB
chmod +x "$work/bin/"*

failures=0
# name | outcomes, comma-separated | expected status | expected text in the output | apt-get calls
cases=(
  "free lock|ok|0||2"
  "lock held, then free|lock,lock,ok|0|waiting up to 4 seconds|4"
  "lock held past the timeout|lock|1|still holds the package lock after 4 seconds|3"
  "another failure|fail|1|Unable to locate package|1"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name outcomes want_status want_text want_calls <<<"$entry"
  case_dir="$work/$RANDOM$RANDOM"
  mkdir "$case_dir"
  tr ',' '\n' <<<"$outcomes" >"$case_dir/outcomes"
  status=0
  output=$(PATH="$work/bin:$PATH" STUB_DIR="$case_dir" VELTRINE_PACKAGE_LOCK_TIMEOUT=4 \
    bash "$script" build 2>&1) || status=$?
  calls=$(cat "$case_dir/calls" 2>/dev/null || echo 0)
  waiting_lines=$(grep -c "waiting up to" <<<"$output" || true)
  problem=""
  [ "$status" -eq "$want_status" ] || problem="status $status, wanted $want_status"
  [ -z "$want_text" ] || grep -qF "$want_text" <<<"$output" || problem="no \"$want_text\""
  [ "$calls" -eq "$want_calls" ] || problem="$calls apt-get calls, wanted $want_calls"
  [ "$waiting_lines" -le 1 ] || problem="said it was waiting $waiting_lines times"
  if [ "$want_status" -eq 0 ] && ! grep -q "^install .*libqpdf-dev" "$case_dir/log"; then
    problem="the missing packages were not installed"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL: $name: $problem"
    echo "$output"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "PASS: the package lock is waited for, within its timeout"
