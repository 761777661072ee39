#!/usr/bin/env bash
# Installs the build into a scratch prefix and validates what a desktop
# finds there: the program, its .desktop entry, icon and AppStream metainfo.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/veltrine \
            share/applications/com.veltrine.desktop.desktop \
            share/metainfo/com.veltrine.desktop.metainfo.xml \
            share/icons/hicolor/scalable/apps/com.veltrine.desktop.svg; do
  [ -f "$prefix/$file" ] || { echo "FAIL: $file was not installed"; exit 1; }
done
for tool in veltrine-cli veltrine-bridge veltrine-probe; do
  [ ! -e "$prefix/bin/$tool" ] || { echo "FAIL: $tool is a development tool and was installed"; exit 1; }
done
desktop-file-validate "$prefix/share/applications/com.veltrine.desktop.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/com.veltrine.desktop.metainfo.xml"
echo "PASS: installed files validate"
