# shellcheck shell=bash
# Shared by the shell benchmarks: source it, then
#   measure RUNS COMMAND [ARG...]
# prints "median_wall_seconds peak_kib" of COMMAND over RUNS runs after a
# warm-up (none when WARMUP=0), from /usr/bin/time, the command's output
# thrown away.
measure() {
  local runs=$1 walls=() peaks=() sample record
  shift
  record=$(mktemp)
  if [ "${WARMUP:-1}" != 0 ]; then
    "$@" >/dev/null 2>&1 || true
  fi
  for _ in $(seq "$runs"); do
    /usr/bin/time -o "$record" -f '%e %M' "$@" >/dev/null 2>&1 || true
    sample=$(tail -n 1 "$record")
    walls+=("${sample%% *}")
    peaks+=("${sample##* }")
  done
  rm -f "$record"
  local wall peak
  wall=$(printf '%s\n' "${walls[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -n 1)
  echo "$wall $peak"
}
