#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch
# root and checks that every file is where it belongs and that the unpacked
# taotu-cli runs.   check_package.sh BUILD-DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/taotu-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >/dev/null
debs=("$scratch"/out/taotu_*.deb)
[[ -f ${debs[0]} ]] || { echo "no package made"; exit 1; }
dpkg-deb -x "${debs[0]}" "$scratch/root"

status=0
for file in usr/bin/taotu usr/bin/taotu-cli usr/share/applications/taotu.desktop \
            usr/share/icons/hicolor/scalable/apps/taotu.svg usr/share/bash-completion/completions/taotu-cli; do
  [[ -e $scratch/root/$file ]] || { echo "missing: /$file"; status=1; }
done
dpkg-deb -f "${debs[0]}" Depends | grep -q libcurl || { echo "no libcurl among the dependencies"; status=1; }
version=$("$scratch/root/usr/bin/taotu-cli" --version)
[[ $version == "taotu-cli "* ]] || { echo "unpacked taotu-cli says: $version"; status=1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$scratch/root/usr/share/applications/taotu.desktop" || status=1
fi
exit $status
