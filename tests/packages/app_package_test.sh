#!/usr/bin/env bash
# The desktop app's package: what it holds, and that it depends on the
# command-line package of the same version rather than carrying the tool.
# Usage: app_package_test.sh PACKAGE_DIR VERSION
set -euo pipefail
packages=$1 version=$2
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb is not installed, so no Debian package can be read."
  exit 77
fi
fail() { echo "FAIL: $*"; exit 1; }

package=$(echo "$packages"/veltrine_"$version"_*.deb)
[ -f "$package" ] || fail "there is no veltrine package of version $version in $packages"
depends=$(dpkg-deb -f "$package" Depends)
[[ $depends == *"veltrine-cli (= $version)"* ]] || fail "the app does not depend on veltrine-cli $version: $depends"
[[ $depends == *libwebkitgtk-6.0* ]] || fail "the app does not depend on WebKitGTK: $depends"

contents=$(dpkg-deb -c "$package" | awk '{print $NF}')
for file in ./usr/bin/veltrine \
            ./usr/share/applications/com.veltrine.desktop.desktop \
            ./usr/share/metainfo/com.veltrine.desktop.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/com.veltrine.desktop.svg \
            ./usr/share/veltrine/installed-by-package; do
  grep -qxF "$file" <<<"$contents" || fail "$file is not in the app's package"
done
for tool in veltrine-cli veltrine-bridge veltrine-release veltrine-probe; do
  ! grep -qxF "./usr/bin/$tool" <<<"$contents" || fail "$tool is in the app's package"
done
echo "PASS: the app's package holds the app and depends on veltrine-cli $version"
