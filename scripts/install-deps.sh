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
# The desktop application and its tests under a virtual display, some of
# them on a session bus of their own.
app_packages=(
  libgtk-4-dev libwebkitgtk-6.0-dev
  xvfb xauth openbox xdotool x11-utils imagemagick desktop-file-utils appstream
  dbus-daemon dbus-session-bus-common libglib2.0-bin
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

# On a desktop that has just started, the system's own updater often holds
# the package lock for a minute or two. Each apt-get waits for it, at most
# this many seconds in all, and says that it is waiting.
lock_timeout=${VELTRINE_PACKAGE_LOCK_TIMEOUT:-300}
lock_poll_seconds=2

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# Runs apt-get with the arguments, again while another program holds the
# package lock (dpkg's lock or the package lists' lock); any other failure
# ends the script at once. A refused lock is refused before apt-get changes
# anything, so running it again is safe.
apt_get_waiting_for_lock() {
  local errors waited=0
  errors=$(mktemp)
  while ! "${as_root[@]}" apt-get "$@" 2>"$errors"; do
    if ! grep -Eq 'Could not get lock|Unable to (acquire|lock)' "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    if [ "$waited" -ge "$lock_timeout" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      echo "Another program still holds the package lock after ${lock_timeout} seconds;" \
        "try again once it has finished." >&2
      return 1
    fi
    if [ "$waited" -eq 0 ]; then
      echo "Another program is installing packages; waiting up to ${lock_timeout} seconds" \
        "for it to finish."
    fi
    sleep "$lock_poll_seconds"
    waited=$((waited + lock_poll_seconds))
  done
  cat "$errors" >&2
  rm -f "$errors"
}

echo "Installing: ${missing[*]}"
apt_get_waiting_for_lock update -qq
apt_get_waiting_for_lock install -y -qq --no-install-recommends "${missing[@]}"
