#!/usr/bin/env bash
# Times veltrine-cli's separations against Ghostscript alone, whole processes
# from one run, and prints the ratios with the machine's load.
#
#   bench/separations_bench.sh [VELTRINE_CLI] [RUNS]
#
# 1. The plates and figures of one A4 page at 150 dpi (`separations --dpi 150
#    --pages 1`) against Ghostscript writing the same plates with the core's
#    own settings: psdcmyk rendering at 300 dpi and averaging down to 150
#    (-dDownScaleFactor=2), into a file in memory as the core has it write
#    (/dev/shm), and into a file on disk; plain 150 dpi for comparison.
#    RUNS (21) runs of each in turn after a warm-up; the median of the
#    pairs' ratios. The goal: at most 1.15 x the first two.
# 2. `check` with the total-ink rule over a document of PAGES pages (1,000
#    by default; the A4 page repeated), against `check --no-render` and
#    against `gs -sDEVICE=inkcov` over the same pages at 150 dpi (a peer that
#    computes only CMYK means), and at 300 dpi, the pixels the core renders
#    before averaging down.
#
# PAGE_PDF names the page to use (its first page); by default the
# repository's pdflatex-4-pages.pdf, a text page.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
cli=${1:-$root/build/tools/veltrine-cli}
runs=${2:-21}
pages=${PAGES:-1000}
page_pdf=${PAGE_PDF:-$root/tests/corpus/pdfs/py-pdf-samples/pdflatex-4-pages.pdf}
work=${BENCH_WORK_DIR:-/tmp/veltrine-bench}
# shellcheck source=timing.sh disable=SC1091
source "$here/timing.sh"

for tool in gs qpdf; do
  command -v "$tool" >/dev/null || { echo "missing $tool (make bench installs it)" >&2; exit 1; }
done
[ -x "$cli" ] || { echo "missing $cli: build first" >&2; exit 1; }
mkdir -p "$work"

page=$work/one-page.pdf
qpdf --empty --pages "$page_pdf" 1 -- "$page"
book=$work/book-$pages.pdf
if [ ! -f "$book" ]; then
  copies=()
  for _ in $(seq "$pages"); do copies+=("$page" 1); done
  qpdf --empty --pages "${copies[@]}" -- "$book"
fi
# Ghostscript as the core runs it for one page, writing the same plates.
gs_plates=(gs -q -dSAFER -dBATCH -dNOPAUSE -dNOPROMPT -sDEVICE=psdcmyk
  -dOverprint=/enable -dNOINTERPOLATE -dPrinted -dUseCropBox -dFirstPage=1 -dLastPage=1)
in_memory=/dev/shm
[ -d "$in_memory" ] && [ -w "$in_memory" ] || in_memory=$work

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
# In turn, A B B A ..., so that the ratio holds when the machine's speed drifts.
pair() {
  python3 "$here/paired_runs.py" --runs "$runs" -- "$cli" separations --dpi 150 --pages 1 "$page" -- "$@"
}
echo "one A4 page, 150 dpi figures (medians of $runs runs in turn; wall s, cpu s):"
for peer in "psdcmyk 300 dpi by 2, into memory|$in_memory|-r300 -dDownScaleFactor=2" \
  "psdcmyk 300 dpi by 2, onto disk|$work|-r300 -dDownScaleFactor=2" \
  "psdcmyk 150 dpi, onto disk|$work|-r150"; do
  name=${peer%%|*}
  rest=${peer#*|}
  folder=${rest%%|*}
  read -r -a flags <<<"${rest#*|}"
  pair "${gs_plates[@]}" -sOutputFile="$folder/veltrine-bench-plates.psd" "${flags[@]}" "$page" | awk -v name="$name" '
    $1 == "a" { ours = $2 " s, " $3 " s" }
    $1 == "b" { theirs = $2 " s, " $3 " s" }
    $1 == "ratio" { ratio = $2 " (pairs " $3 " to " $4 "), cpu " $5 }
    $1 == "load" { load = $2 " to " $3 }
    END {
      printf "  against gs %s: veltrine-cli %s; gs %s\n", name, ours, theirs
      printf "    ratio %s, load %s\n", ratio, load
    }'
done
rm -f "$in_memory/veltrine-bench-plates.psd" "$work/veltrine-bench-plates.psd"
echo "  (the goal: at most 1.15 against psdcmyk at 300 dpi by 2, as the core renders)"

export WARMUP=0 # read by measure, from timing.sh
read -r rendered rendered_kib < <(measure 1 "$cli" check --format json "$book")
read -r quick quick_kib < <(measure 1 "$cli" check --no-render --format json "$book")
read -r inkcov inkcov_kib < <(measure 1 gs -q -dSAFER -dBATCH -dNOPAUSE -r150 -sDEVICE=inkcov \
  -sOutputFile=/dev/null "$book")
read -r inkcov300 inkcov300_kib < <(measure 1 gs -q -dSAFER -dBATCH -dNOPAUSE -r300 \
  -sDEVICE=inkcov -sOutputFile=/dev/null "$book")
echo "check over $pages pages (one run each):"
printf '  check (total ink rendered) %8.2f s  %7d KiB\n' "$rendered" "$rendered_kib"
printf '  check --no-render          %8.2f s  %7d KiB   check / no-render %s\n' \
  "$quick" "$quick_kib" "$(ratio "$rendered" "$quick")"
printf '  gs -sDEVICE=inkcov         %8.2f s  %7d KiB   check / inkcov %s\n' \
  "$inkcov" "$inkcov_kib" "$(ratio "$rendered" "$inkcov")"
printf '  gs inkcov at 300 dpi       %8.2f s  %7d KiB   check / inkcov 300 %s\n' \
  "$inkcov300" "$inkcov300_kib" "$(ratio "$rendered" "$inkcov300")"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
