#!/usr/bin/env bash
# Renders the application icon (src/ui/icons/orvanta.svg) into the hicolor PNG sizes that
# data/icons holds. Run it after changing the SVG; needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt install librsvg2-bin)" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
  dir=data/icons/hicolor/${size}x${size}/apps
  mkdir -p "$dir"
  rsvg-convert -w "$size" -h "$size" src/ui/icons/orvanta.svg -o "$dir/orvanta.png"
done
