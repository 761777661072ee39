#!/usr/bin/env bash
# Times veltrine-cli inspect against the tools a prepress user would otherwise
# run on the same large document, in one run, and prints the ratios.
#
#   bench/inspect_bench.sh [VELTRINE_CLI] [RUNS]
#
# The document is built from the shared corpus: every file QPDF can read,
# concatenated (twice over) into one PDF of well over 1,000 pages.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cli=${1:-$root/build/tools/veltrine-cli}
runs=${2:-7}
corpus=${VELTRINE_CORPUS_DIR:-$root/../shared/corpus}
work=${BENCH_WORK_DIR:-/tmp/veltrine-bench}
big=$work/corpus-book.pdf

for tool in qpdf mutool pdffonts pdfimages; do
  command -v "$tool" >/dev/null || { echo "missing $tool (make bench installs it)" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "missing $cli: build first" >&2; exit 1; }

mkdir -p "$work"
if [ ! -s "$big" ]; then
  inputs=()
  while IFS= read -r -d '' file; do
    # Only files QPDF opens without a password and whose pages it can list.
    if qpdf --show-npages "$file" >/dev/null 2>&1; then
      inputs+=("$file")
    fi
  done < <(find "$corpus" -type f -iname '*.pdf' -print0 | sort -z)
  qpdf --empty --warning-exit-0 --pages "${inputs[@]}" "${inputs[@]}" -- "$big" 2>/dev/null || true
fi
pages=$(qpdf --show-npages "$big")
size=$(stat -c %s "$big")
echo "document: $big ($pages pages, $size bytes)"

time_command() {
  # Median wall time in seconds over $runs runs after a warm-up.
  local samples=()
  "$@" >/dev/null 2>&1 || true
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    samples+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${samples[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.4f", a[int((NR+1)/2)]/1e6}'
}

declare -A results
labels=("veltrine-cli inspect" "mutool info" "pdffonts" "pdfimages -list" "qpdf --check")
results["veltrine-cli inspect"]=$(time_command "$cli" inspect "$big")
results["mutool info"]=$(time_command mutool info "$big")
results["pdffonts"]=$(time_command pdffonts "$big")
results["pdfimages -list"]=$(time_command pdfimages -list "$big")
results["qpdf --check"]=$(time_command qpdf --check "$big")

ours=${results["veltrine-cli inspect"]}
printf '%-22s %12s %20s\n' "command" "median s" "veltrine / command"
for label in "${labels[@]}"; do
  printf '%-22s %12s %20s\n' "$label" "${results[$label]}" \
    "$(awk -v a="$ours" -v b="${results[$label]}" 'BEGIN { printf "%.3f", a / b }')"
done
