#!/usr/bin/env bash
# Time from starting the application to the first paint of its page, under
# Xvfb: the median of N runs of veltrine-probe (the real application, page
# and all, with a probe script that reports the first animation frame after
# the page has loaded). Extra environment for the runs can be given as
# NAME=VALUE arguments after N, to compare settings side by side.
# Usage: bench/app_startup.sh BUILD_DIR [N] [NAME=VALUE...]
set -euo pipefail
build=${1:?usage: app_startup.sh BUILD_DIR [N] [NAME=VALUE...]}
runs=${2:-7}
shift $(($# < 2 ? $# : 2))
root=$(cd "$(dirname "$0")/.." && pwd)
probe="$build/tests/app/veltrine-probe"
script="$root/tests/app/probe_script.js"
pdf=$(find "$root/../shared/corpus" -name '*.pdf' -print -quit)

source "$root/tests/app/xvfb_session.sh"
times=()
for run in $(seq "$runs"); do
  out=$(mktemp)
  started=$(date +%s%N)
  env "$@" "$probe" "$script" "$pdf" "$pdf" http://127.0.0.1:9 0 1 >"$out" 2>/dev/null &
  pid=$!
  for _ in $(seq 1000); do grep -q '"painted"' "$out" && break; sleep 0.01; done
  times+=($((($(date +%s%N) - started) / 1000000)))
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  rm -f "$out"
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
median=$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")
echo "startup to first paint over $runs runs: median ${median} ms (all: $(tr '\n' ' ' <<<"$sorted"))"
