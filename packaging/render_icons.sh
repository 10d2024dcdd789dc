#!/usr/bin/env bash
# Renders again every PNG size in icons/ from taotu.svg (run after changing
# the SVG, then commit the PNGs). A new size: add it to TAOTU_ICON_SIZES in the
# top CMakeLists.txt and touch icons/taotu-SIZE.png. Needs rsvg-convert and
# optipng: ./setup.sh install librsvg2-bin optipng.
set -euo pipefail
cd "$(dirname "$0")"
for png in icons/taotu-*.png; do
  size=${png#icons/taotu-}
  size=${size%.png}
  rsvg-convert -w "$size" -h "$size" taotu.svg -o "$png"
done
optipng -quiet -o7 icons/taotu-*.png
