#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch
# root and checks that every file is where it belongs and that the unpacked
# taotu-cli runs.   check_package.sh BUILD-DIR ICON-SIZE...
set -euo pipefail
build=$(cd "$1" && pwd)
shift
sizes=("$@")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/taotu-deb-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >/dev/null
debs=("$scratch"/out/taotu_*.deb)
[[ -f ${debs[0]} ]] || { echo "no package made"; exit 1; }
dpkg-deb -x "${debs[0]}" "$scratch/root"

status=0
files=(usr/bin/taotu usr/bin/taotu-cli
       usr/share/man/man1/taotu-cli.1.gz usr/share/man/man1/taotu.1.gz
       usr/share/applications/taotu.desktop
       usr/share/metainfo/invalid.taotu.taotu.metainfo.xml
       usr/share/icons/hicolor/scalable/apps/taotu.svg
       usr/share/bash-completion/completions/taotu-cli
       usr/share/doc/taotu/copyright usr/share/doc/taotu/changelog.gz)
files+=(usr/share/taotu/browser/manifest.json usr/share/taotu/browser/background.js
        usr/share/taotu/browser/popup.html usr/lib/taotu/taotu-bridge
        etc/chromium/native-messaging-hosts/taotu.bridge.json
        usr/share/taotu/native-messaging/chrome/taotu.bridge.json
        usr/lib/mozilla/native-messaging-hosts/taotu.bridge.json)
for size in "${sizes[@]}"; do
  files+=("usr/share/icons/hicolor/${size}x$size/apps/taotu.png")
done
for file in "${files[@]}"; do
  [[ -e $scratch/root/$file ]] || { echo "missing: /$file"; status=1; }
done
for size in "${sizes[@]}"; do
  png=$scratch/root/usr/share/icons/hicolor/${size}x$size/apps/taotu.png
  file "$png" | grep -q "PNG image data, $size x $size" || { echo "not a $size-pixel PNG: $png"; status=1; }
done
version=$(dpkg-deb -f "${debs[0]}" Version)
for page in taotu-cli taotu; do
  gzip -dc "$scratch/root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .* \"taotu $version\"" ||
    { echo "/usr/share/man/man1/$page.1.gz is not a manual page of taotu $version"; status=1; }
done
depends=$(dpkg-deb -f "${debs[0]}" Depends)
for needed in libcurl4 libqt6widgets6 qt6-qpa-plugins; do
  [[ $depends == *"$needed"* ]] || { echo "no $needed among the dependencies: $depends"; status=1; }
done
recommends=$(dpkg-deb -f "${debs[0]}" Recommends)
[[ $recommends == *qt6-translations-l10n* ]] || { echo "Qt's Chinese texts are not recommended: $recommends"; status=1; }
said=$("$scratch/root/usr/bin/taotu-cli" --version)
[[ $said == "taotu-cli $version"* ]] || { echo "unpacked taotu-cli says: $said, the package is $version"; status=1; }
gzip -dc "$scratch/root/usr/share/doc/taotu/changelog.gz" | head -1 | grep -qF "taotu ($version)" ||
  { echo "the changelog does not begin with version $version"; status=1; }
# The browsers reach the bridge through the launcher, and only from the
# extension's fixed ids.
extension=$scratch/root/usr/share/taotu/browser/manifest.json
grep -q "\"version\": \"$version\"" "$extension" || { echo "the extension is not version $version"; status=1; }
id=$(sed -n 's/^ *"key": "\(.*\)",$/\1/p' "$extension" | base64 -d | sha256sum | head -c 32 | tr 0-9a-f a-p)
gecko=$(sed -n 's/.*"gecko": { "id": "\([^"]*\)".*/\1/p' "$extension")
for host in etc/chromium/native-messaging-hosts usr/share/taotu/native-messaging/chrome usr/lib/mozilla/native-messaging-hosts; do
  json=$scratch/root/$host/taotu.bridge.json
  grep -q '"path": "/usr/lib/taotu/taotu-bridge"' "$json" || { echo "/$host names no launcher"; status=1; }
done
for host in etc/chromium/native-messaging-hosts usr/share/taotu/native-messaging/chrome; do
  grep -q "chrome-extension://$id/" "$scratch/root/$host/taotu.bridge.json" ||
    { echo "/$host does not allow the extension $id"; status=1; }
done
grep -q "\"$gecko\"" "$scratch/root/usr/lib/mozilla/native-messaging-hosts/taotu.bridge.json" ||
  { echo "Firefox's host manifest does not allow $gecko"; status=1; }
dpkg-deb -I "${debs[0]}" postinst | grep -q "/usr/share/taotu/native-messaging/chrome/taotu.bridge.json *\\\\$" ||
  { echo "postinst links no manifest for Google Chrome"; status=1; }
dpkg-deb -I "${debs[0]}" conffiles | grep -q /etc/chromium/native-messaging-hosts/taotu.bridge.json ||
  { echo "the host manifests in /etc are no conffiles"; status=1; }
# The unpacked launcher starts the unpacked bridge, which answers a ping.
pong=$(printf '\017\000\000\000{"type":"ping"}' | "$scratch/root/usr/lib/taotu/taotu-bridge" chrome-extension://$id/ | tail -c +5)
[[ $pong == "{\"type\":\"pong\",\"version\":\"$version\"}" ]] || { echo "the launcher's bridge says: $pong"; status=1; }

metainfo=$scratch/root/usr/share/metainfo/invalid.taotu.taotu.metainfo.xml
grep -q "<release version=\"$version\"" "$metainfo" || { echo "the metainfo has no release $version"; status=1; }

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$scratch/root/usr/share/applications/taotu.desktop" || status=1
fi
# validate-tree also checks that the desktop entry and the icon it names are there.
if command -v appstreamcli >/dev/null; then
  appstreamcli validate-tree --no-net "$scratch/root" || status=1
fi
# Debian's own package checker: errors fail, warnings are shown.
if command -v lintian >/dev/null; then
  lintian --fail-on error --allow-root "${debs[0]}" || status=1
fi
exit $status
