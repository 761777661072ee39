#!/usr/bin/env bash
# Both packages carry /usr/share/doc/PACKAGE/copyright in the machine-readable
# format: Veltrine under the Apache License 2.0, every npm package the page
# depends on at run time with its licence, each licence either written out
# or found in /usr/share/common-licenses, and pdf.js's data files.
# Usage: copyright_test.sh PACKAGE_DIR VERSION UI_PACKAGE_JSON
set -euo pipefail
packages=$1 version=$2 package_json=$3
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb is not installed, so no Debian package can be unpacked."
  exit 77
fi
fail() { echo "FAIL: $*"; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

mapfile -t page_packages < <(jq -r '.dependencies | keys[]' "$package_json")
[ "${#page_packages[@]}" -gt 0 ] || fail "no run-time dependencies in $package_json"

checked=0
for name in veltrine-cli veltrine; do
  deb=$(echo "$packages/${name}_${version}"_*.deb)
  [ -f "$deb" ] || continue
  dpkg-deb -x "$deb" "$root/$name"
  copyright=$root/$name/usr/share/doc/$name/copyright
  [ -f "$copyright" ] || fail "$name has no usr/share/doc/$name/copyright"
  head -n1 "$copyright" |
    grep -qxF "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "$name's copyright file is not in the machine-readable format"
  # Paragraphs as one line each, fields split by a tab, for awk.
  paragraphs=$(awk 'BEGIN { RS = ""; FS = "\n"; OFS = "\t" } { $1 = $1; print }' "$copyright")
  grep -qP '^Files: \*\tCopyright: .+\tLicense: Apache-2\.0$' <<<"$paragraphs" ||
    fail "$name's copyright file does not put Veltrine under Apache-2.0"
  for page_package in "${page_packages[@]}"; do
    paragraph=$(grep -F "Files: ui/node_modules/$page_package/*"$'\t' <<<"$paragraphs" || true)
    [ -n "$paragraph" ] || fail "$name's copyright file does not list $page_package"
    licence=$(grep -oP '\tLicense: \K[^\t]+' <<<"$paragraph" | head -n1)
    [ -n "$licence" ] || fail "$name's copyright file gives no licence for $page_package"
    grep -qP '\tCopyright: \S' <<<"$paragraph" || fail "$name's copyright file gives no copyright for $page_package"
    # The licence's text: in the paragraph itself, or in a License paragraph
    # of its own.
    if ! grep -qP "\tLicense: \Q$licence\E\t " <<<"$paragraph" &&
       ! grep -qP "^License: \Q$licence\E\t " <<<"$paragraphs"; then
      fail "$name's copyright file has no text for $page_package's licence $licence"
    fi
  done
  # pdf.js's fonts, character maps and image decoders travel with the page
  # under licences of their own, which lie beside them.
  for folder in standard_fonts cmaps wasm; do
    grep -qF "Files: ui/node_modules/pdfjs-dist/$folder/*"$'\t' <<<"$paragraphs" ||
      fail "$name's copyright file does not list pdf.js's $folder"
  done
  checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || fail "no package of version $version in $packages"
echo "PASS: $checked packages list the page's ${#page_packages[@]} npm packages with their licences"
