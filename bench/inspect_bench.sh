#!/usr/bin/env bash
# Times veltrine-cli inspect against the tools a prepress user would otherwise
# run on the same large document, in one run, and prints the ratios.
#
#   bench/inspect_bench.sh [VELTRINE_CLI] [RUNS]
#
# The document is built from the shared corpus: every file QPDF can read,
# concatenated (twice over) into one PDF of well over 1,000 pages. Without the
# shared corpus beside the repository it is built from the PDFs kept in
# tests/corpus/pdfs, a much smaller document.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cli=${1:-$root/build/tools/veltrine-cli}
runs=${2:-7}
corpus=${VELTRINE_CORPUS_DIR:-}
if [ -z "$corpus" ]; then
  corpus=$root/../shared/corpus
  [ -d "$corpus" ] || corpus=$root/tests/corpus/pdfs
fi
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

# shellcheck source=bench/timing.sh
. "$here/timing.sh"

labels=("veltrine-cli inspect" "veltrine-cli check" "mutool info" "pdffonts" "pdfimages -list"
        "qpdf --check")
commands=("$cli inspect $big" "$cli check $big" "mutool info $big" "pdffonts $big"
          "pdfimages -list $big" "qpdf --check $big")
declare -A wall peak
for index in "${!labels[@]}"; do
  read -r -a words <<< "${commands[$index]}"
  read -r wall["${labels[$index]}"] peak["${labels[$index]}"] < <(measure "$runs" "${words[@]}")
done

ours_wall=${wall["veltrine-cli inspect"]}
ours_peak=${peak["veltrine-cli inspect"]}
printf '%-22s %10s %10s %14s %14s\n' "command" "median s" "peak MiB" "time ratio" "memory ratio"
for label in "${labels[@]}"; do
  printf '%-22s %10s %10.1f %14s %14s\n' "$label" "${wall[$label]}" \
    "$(awk -v k="${peak[$label]}" 'BEGIN { print k / 1024 }')" \
    "$(awk -v a="$ours_wall" -v b="${wall[$label]}" 'BEGIN { printf "%.3f", a / b }')" \
    "$(awk -v a="$ours_peak" -v b="${peak[$label]}" 'BEGIN { printf "%.3f", a / b }')"
done
echo "(ratios are veltrine-cli inspect / command; below 1 means veltrine-cli is faster or smaller)"
echo "check costs $(awk -v a="${wall["veltrine-cli check"]}" -v b="$ours_wall" 'BEGIN { printf "%.1f", 100 * (a / b - 1) }') % more time than inspect"
