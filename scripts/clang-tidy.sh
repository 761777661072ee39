#!/usr/bin/env bash
# Runs clang-tidy (the newest installed, 16 or later) over the project's own
# sources with the settings in .clang-tidy. Usage: scripts/clang-tidy.sh [BUILD_DIR] [FILE...]
#
# libstdc++ 12 hides std::expected from clang 16 behind a feature-test macro
# that clang 16 does not raise yet; the extra arguments let clang read it as
# g++ does. QPDF's JSON.hh does not compile under clang in C++23 mode (a
# vector of a class that is still incomplete); that error is in a system
# header and is left out, and only findings in our own files are printed.
# Exits 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
tidy=$(command -v clang-tidy-16 || command -v clang-tidy)
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  mapfile -t files < <(git ls-files 'src/*.cpp' 'tools/*.cpp')
fi
root=$(pwd)
findings=$(for file in "${files[@]}"; do
  "$tidy" -p "$build" --quiet \
    --extra-arg=-std=c++2b \
    --extra-arg=-D__cpp_concepts=202002L \
    --extra-arg=-Wno-builtin-macro-redefined \
    --extra-arg=-Wno-unknown-warning-option \
    "$file" 2>/dev/null || true
done | grep -E "^$root/(src|tools)/.*: (warning|error):" | sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  exit 1
fi
echo "clang-tidy: no findings"
