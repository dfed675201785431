#!/usr/bin/env bash
# Draws the Tiklon emblem (a white label tag on a blue-to-violet tile) and writes every size the
# program carries: the native icon set, and the logo and icon that the pages load.
# Run it after changing the drawing; its outputs are committed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Drawn once at 1024 px and scaled down, so every size shows the same picture.
convert -size 1024x1024 -define gradient:angle=135 gradient:'#3b82f6-#7c3aed' "$work/tile.png"
convert -size 1024x1024 xc:none -fill white -draw "roundrectangle 0,0 1023,1023 230,230" "$work/mask.png"
convert "$work/tile.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite "$work/tile.png"
convert "$work/tile.png" \
  -fill white -draw "translate 512,512 rotate -30 polygon -330,0 -170,-190 330,-190 330,190 -170,190" \
  -fill '#5a67f1' -draw "translate 512,512 rotate -30 circle -175,0 -175,52" \
  -fill '#3b82f6' -draw "translate 512,512 rotate -30 roundrectangle -60,-85 250,-25 30,30" \
  -fill '#7c3aed' -draw "translate 512,512 rotate -30 roundrectangle -60,25 170,85 30,30" \
  "$work/emblem.png"

emit() {  # size, destination
  convert "$work/emblem.png" -filter Lanczos -resize "$1x$1" -strip PNG32:"$2"
}
for size in 16 24 32 48 64 96 128 256; do
  emit "$size" "$root/native/icons/${size}x${size}.png"
done
emit 512 "$root/native/icons/icon.png"
emit 192 "$root/frontend/public/logo.png"
emit 32 "$root/frontend/public/icon.png"
