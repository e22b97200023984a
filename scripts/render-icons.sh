#!/usr/bin/env bash
# Developer script: renders the PNG icons from data/icons/<id>.svg. The PNGs
# are committed, so building and installing never need librsvg; run this again
# (needs rsvg-convert from librsvg2-bin) after changing the SVG, and commit both.
set -euo pipefail
cd "$(dirname "$0")/.."
id=io.github.orvenhal.Vardelo
svg=data/icons/$id.svg
command -v rsvg-convert >/dev/null || { echo "render-icons: rsvg-convert not found (apt-get install librsvg2-bin)" >&2; exit 1; }
for size in 16 24 32 48 64 128 256; do
  dir=data/icons/hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$dir/$id.png"
done
echo "render-icons: wrote data/icons/hicolor/*/apps/$id.png"
