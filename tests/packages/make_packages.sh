#!/usr/bin/env bash
# Builds the Debian packages from the build's own CPack configuration into a
# folder of their own, for the package tests.
# Usage: make_packages.sh CPACK CPACK_CONFIG OUTPUT_DIR
set -euo pipefail
cpack=$1 config=$2 output=$3
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb is not installed, so no Debian package can be built or unpacked."
  exit 77
fi
rm -rf "$output"
"$cpack" --config "$config" -G DEB -B "$output"
