#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the product's icon, packaging/icon/length-converter.svg, the one
# source of every picture of it, into OUT_DIR:
#
#   tools/icons.sh OUT_DIR [KIND...]
#
#   site       length-converter.svg (the source itself),
#              length-converter-192.png, length-converter-512.png
#   hicolor    hicolor/NxN/apps/length-converter.png for each size of the
#              .ico, and hicolor/scalable/apps/length-converter.svg: the
#              icon theme's folders, as a desktop finds them under
#              /usr/share/icons
#   ico        length-converter.ico, the Windows icon: 16 to 128 pixels as
#              bitmaps, 256 as PNG, as Windows' own icons are made
#   installer  length-converter-installer.bmp, the 164x314 bitmap of the
#              installer's finish page
#
# Without a KIND: site, hicolor and ico. The PNGs come from rsvg-convert
# (librsvg2-bin), the .ico from icotool (icoutils), the bitmap from
# ImageMagick's convert. Each file is the same to the byte at every run:
# rsvg-convert writes no time and no text chunk, and the bitmap is a plain
# BMP3, stripped (.ci/checks/47-desktop-icon.sh renders everything twice and
# compares).
set -euo pipefail
if (($# < 1)); then
  echo "usage: $0 OUT_DIR [site|hicolor|ico|installer...]" >&2
  exit 2
fi
out=$1
shift
kinds=("$@")
((${#kinds[@]} > 0)) || kinds=(site hicolor ico)
source_svg=$(cd "$(dirname "$0")/.." && pwd)/packaging/icon/length-converter.svg
ico_sizes=(16 24 32 48 64 128 256)

# Renders the icon at SIZE pixels square into FILE.
render() {
  mkdir -p "$(dirname "$2")"
  rsvg-convert --width "$1" --height "$1" --format png --output "$2" "$source_svg"
}

mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for kind in "${kinds[@]}"; do
  case $kind in
    site)
      cp "$source_svg" "$out/length-converter.svg"
      for size in 192 512; do
        render "$size" "$out/length-converter-$size.png"
      done
      ;;
    hicolor)
      for size in "${ico_sizes[@]}"; do
        render "$size" "$out/hicolor/${size}x$size/apps/length-converter.png"
      done
      mkdir -p "$out/hicolor/scalable/apps"
      cp "$source_svg" "$out/hicolor/scalable/apps/length-converter.svg"
      ;;
    ico)
      sources=()
      for size in "${ico_sizes[@]}"; do
        render "$size" "$scratch/$size.png"
        ((size < 256)) && sources+=("$scratch/$size.png")
      done
      icotool --create --output="$out/length-converter.ico" "${sources[@]}" --raw="$scratch/256.png"
      ;;
    installer)
      # The icon at 128 pixels on its own blue, as high on the page as it
      # is wide from the sides. BMP3: the plain Windows bitmap, which
      # holds no time or name.
      render 128 "$scratch/128.png"
      convert -size 164x314 'xc:#1f5fa8' "$scratch/128.png" -geometry +18+18 -composite \
        -alpha off -type TrueColor -strip "BMP3:$out/length-converter-installer.bmp"
      ;;
    *)
      echo "$0: no such kind of icon: $kind" >&2
      exit 2
      ;;
  esac
done

