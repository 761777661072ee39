#!/usr/bin/env bash
# Unpacks the veltrine-cli package into a scratch root (no root needed, no
# chroot) and runs the tool from there as an installed copy.
# Usage: cli_package_test.sh PACKAGE_DIR VERSION PDF_WITH_ERRORS PDF_WITH_WARNINGS
set -euo pipefail
packages=$1 version=$2 failing_pdf=$3 warning_pdf=$4
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb is not installed, so no Debian package can be unpacked."
  exit 77
fi
fail() { echo "FAIL: $*"; exit 1; }

package=$(echo "$packages"/veltrine-cli_"$version"_*.deb)
[ -f "$package" ] || fail "there is no veltrine-cli package of version $version in $packages"
[ "$(dpkg-deb -f "$package" Package)" = veltrine-cli ] || fail "the package is not named veltrine-cli"
depends=$(dpkg-deb -f "$package" Depends)
[[ $depends == *libqpdf* ]] || fail "the package does not depend on QPDF's library: $depends"
[[ $depends != *gtk* && $depends != *webkit* ]] || fail "the command-line package depends on the toolkit: $depends"
[[ $depends != *ghostscript* && $depends != *libgs* ]] || fail "the command-line package links or requires Ghostscript: $depends"
[[ $(dpkg-deb -f "$package" Recommends) == *ghostscript* ]] || fail "the package does not recommend ghostscript"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$package" "$root"
cli=$root/usr/bin/veltrine-cli
[ -x "$cli" ] || fail "usr/bin/veltrine-cli is not in the package"
for tool in veltrine veltrine-bridge veltrine-release veltrine-probe; do
  [ ! -e "$root/usr/bin/$tool" ] || fail "$tool is in the command-line package"
done
if command -v readelf >/dev/null; then
  needed=$(readelf -d "$cli" | grep NEEDED || true)
  ! grep -Eiq 'gtk|webkit|gdk|soup|glib' <<<"$needed" || fail "veltrine-cli links the toolkit: $needed"
  ! grep -Eiq 'libgs' <<<"$needed" || fail "veltrine-cli links Ghostscript: $needed"
fi

manual=$root/usr/share/man/man1/veltrine-cli.1.gz
[ -f "$manual" ] || fail "the manual page is not in usr/share/man/man1"
gzip -t "$manual" || fail "the manual page is not a whole gzip file"
zcat "$manual" | grep -q '^\.TH VELTRINE-CLI 1' || fail "the manual page has no title line"
if command -v groff >/dev/null; then
  warnings=$(zcat "$manual" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
fi

# Each case: the expected status, a text the output must hold, the arguments.
run() {
  local expected=$1 wanted=$2
  shift 2
  local status=0 output
  output=$("$cli" "$@" 2>&1) || status=$?
  [ "$status" -eq "$expected" ] || fail "veltrine-cli $* ended with $status, not $expected: $output"
  [[ $output == *"$wanted"* ]] || fail "veltrine-cli $* did not print '$wanted': $output"
}
run 0 "usage: veltrine-cli inspect [-j N] PATH..." --help
run 0 '{"file_name":"'"$(basename "$failing_pdf")"'"' inspect "$failing_pdf"
run 1 '"verdict":"error"' check --format json "$failing_pdf"
run 0 '"verdict":"warning"' check --profile wide-format --format json "$warning_pdf"
run 2 "usage: veltrine-cli" frobnicate
echo "PASS: the installed veltrine-cli inspects, checks and documents itself"
