#!/usr/bin/env bash
# Installs the build into a scratch prefix and validates what a desktop
# finds there: the program, its .desktop entry, icon and AppStream metainfo,
# beside the command-line tool and its manual page. Only a package marks the
# app as updated by the package manager.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/veltrine bin/veltrine-cli share/man/man1/veltrine-cli.1.gz \
            share/applications/com.veltrine.desktop.desktop \
            share/metainfo/com.veltrine.desktop.metainfo.xml \
            share/icons/hicolor/scalable/apps/com.veltrine.desktop.svg \
            share/doc/veltrine/copyright share/doc/veltrine-cli/copyright; do
  [ -f "$prefix/$file" ] || { echo "FAIL: $file was not installed"; exit 1; }
done
for tool in veltrine-bridge veltrine-release veltrine-probe; do
  [ ! -e "$prefix/bin/$tool" ] || { echo "FAIL: $tool is a development tool and was installed"; exit 1; }
done
[ ! -e "$prefix/share/veltrine/installed-by-package" ] ||
  { echo "FAIL: a plain install carries the package's marker"; exit 1; }
desktop-file-validate "$prefix/share/applications/com.veltrine.desktop.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/com.veltrine.desktop.metainfo.xml"
# The file manager offers the app for PDFs and hands it the chosen files.
desktop_entry=$prefix/share/applications/com.veltrine.desktop.desktop
grep -qxF "MimeType=application/pdf;" "$desktop_entry" || { echo "FAIL: the entry declares no PDF type"; exit 1; }
grep -qxF "Exec=veltrine %F" "$desktop_entry" || { echo "FAIL: the entry passes no files"; exit 1; }
grep -qF "<project_license>Apache-2.0</project_license>" \
  "$prefix/share/metainfo/com.veltrine.desktop.metainfo.xml" ||
  { echo "FAIL: the AppStream data names another licence"; exit 1; }
echo "PASS: installed files validate"
