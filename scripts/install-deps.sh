#!/usr/bin/env bash
# Installs the Debian packages that a build, the tests or the benchmarks need,
# and only those that are missing. Usage: install-deps.sh [build|bench|ui|fuzz]
set -euo pipefail

build_packages=(
  build-essential cmake pkg-config
  libqpdf-dev libexpat1-dev libsodium-dev nlohmann-json3-dev libmimalloc-dev
  libgtest-dev libgmock-dev googletest libcpp-httplib-dev libcurl4-openssl-dev curl jq openssl
  ghostscript
)
# The desktop application and its tests under a virtual display.
app_packages=(
  libgtk-4-dev libwebkitgtk-6.0-dev
  xvfb xauth openbox xdotool x11-utils imagemagick desktop-file-utils appstream
)
bench_packages=(qpdf mupdf-tools poppler-utils time parallel rsync)
# The page's end-to-end tests drive Debian's Chromium; Node.js and npm come
# with the machine.
ui_packages=(chromium)
# libFuzzer and the sanitizer runtimes for clang 16, which the fuzz build needs.
fuzz_packages=(clang-16 libclang-rt-16-dev)

case "${1:-build}" in
  build) wanted=("${build_packages[@]}" "${app_packages[@]}") ;;
  bench) wanted=("${build_packages[@]}" "${app_packages[@]}" "${bench_packages[@]}") ;;
  fuzz) wanted=("${build_packages[@]}" "${fuzz_packages[@]}") ;;
  ui)
    if ! command -v npm >/dev/null; then
      echo "The page needs Node.js 20 or later with npm; neither was found." >&2
      exit 1
    fi
    wanted=("${ui_packages[@]}")
    ;;
  *) echo "usage: $0 [build|bench|ui|fuzz]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
