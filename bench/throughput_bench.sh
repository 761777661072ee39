#!/usr/bin/env bash
# Files per second over a folder of a few thousand real PDFs: veltrine-cli
# inspect on one job against -j N (N = processors online), beside the same
# work split over N processes, and `mutool info` and `pdfimages -list` run
# once per file, N at a time (xargs -P N). Prints files per second, the
# ratios, and how far -j N is from N times one job (the goal is 0.8 x N).
#
#   bench/throughput_bench.sh [VELTRINE_CLI] [RUNS]
#
# Each veltrine-cli row is the median of RUNS runs (3 unless given) after a
# warm-up; mutool and pdfimages start a process per file, which takes minutes
# over thousands of files, so theirs is one run (TOOL_RUNS) with no warm-up:
# the files are in the page cache by then.
#
# The folder holds copies of the shared corpus beside the repository, enough
# of them for FILES PDFs (3,000 unless set); without the shared corpus the
# benchmark is skipped. The machine's load is printed first and last: on a
# shared machine, other work takes cores from the parallel runs.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cli=${1:-$root/build/tools/veltrine-cli}
runs=${2:-3}
tool_runs=${TOOL_RUNS:-1}
corpus=${VELTRINE_CORPUS_DIR:-$root/../shared/corpus}
wanted=${FILES:-3000}
work=${BENCH_WORK_DIR:-/tmp/veltrine-bench}/throughput
jobs=$(nproc)

if [ ! -d "$corpus" ]; then
  echo "skipped: no shared corpus at $corpus"
  exit 0
fi
for tool in mutool pdfimages xargs; do
  command -v "$tool" >/dev/null || { echo "missing $tool (make bench installs it)" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "missing $cli: build first" >&2; exit 1; }
# shellcheck source=bench/timing.sh
. "$here/timing.sh"

per_copy=$(find "$corpus" -type f -iname '*.pdf' | wc -l)
[ "$per_copy" -gt 0 ] || { echo "skipped: no PDFs in $corpus"; exit 0; }
copies=$(( (wanted + per_copy - 1) / per_copy ))
folder=$work/corpus-x$copies
if [ ! -d "$folder" ]; then
  rm -rf "$work" && mkdir -p "$work/building"
  for copy in $(seq "$copies"); do
    cp -r "$corpus" "$work/building/copy-$copy"
  done
  mv "$work/building" "$folder"
fi
list=$work/files.txt
find "$folder" -type f -iname '*.pdf' -print0 | sort -z > "$list"
files=$(tr -cd '\0' < "$list" | wc -c)
echo "folder: $folder ($files PDFs, $copies copies of $corpus)"
echo "load before: $(uptime)"

labels=("inspect -j 1" "inspect -j $jobs" "inspect -j 1 x $jobs processes" "mutool info x $jobs"
        "pdfimages -list x $jobs")
commands=(
  "$cli inspect -j 1 $folder"
  "$cli inspect -j $jobs $folder"
  "xargs -0 -n $(( (files + jobs - 1) / jobs )) -P $jobs -a $list $cli inspect -j 1"
  "xargs -0 -n 1 -P $jobs -a $list mutool info"
  "xargs -0 -n 1 -P $jobs -a $list pdfimages -list"
)
first_tool=3 # the rows from here on start a process per file
declare -A wall peak rate
for index in "${!labels[@]}"; do
  read -r -a words <<< "${commands[$index]}"
  label=${labels[$index]}
  if [ "$index" -ge "$first_tool" ]; then
    read -r wall["$label"] peak["$label"] < <(WARMUP=0 measure "$tool_runs" "${words[@]}")
  else
    read -r wall["$label"] peak["$label"] < <(measure "$runs" "${words[@]}")
  fi
  rate["$label"]=$(awk -v f="$files" -v s="${wall[$label]}" \
    'BEGIN { printf "%.0f", (s > 0 ? f / s : 0) }')
done

parallel_rate=${rate["inspect -j $jobs"]}
printf '%-32s %10s %10s %10s %18s\n' "command" "median s" "files/s" "peak MiB" "-j $jobs rate ratio"
for label in "${labels[@]}"; do
  printf '%-32s %10s %10s %10.1f %18s\n' "$label" "${wall[$label]}" "${rate[$label]}" \
    "$(awk -v k="${peak[$label]}" 'BEGIN { print k / 1024 }')" \
    "$(awk -v a="$parallel_rate" -v b="${rate[$label]}" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
done
echo "(ratio: files/s of inspect -j $jobs over the command's; above 1 means inspect -j $jobs is faster)"
echo "(peak MiB: the largest single process, so one of the N for the xargs rows)"
awk -v a="$parallel_rate" -v b="${rate["inspect -j 1"]}" -v n="$jobs" \
  -v p="${rate["inspect -j 1 x $jobs processes"]}" 'BEGIN {
    printf "scaling: -j %d gives %.2f x the files/s of -j 1 (goal %.1f, that is 0.8 x %d)\n",
           n, a / b, 0.8 * n, n
    printf "         %d processes of -j 1 give %.2f x; -j %d reaches %.0f %% of them\n",
           n, p / b, n, 100 * a / p
  }'
echo "load after: $(uptime)"
