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
# rsvg-convert writes no time, and each PNG keeps only the chunks that make
# its picture, so that no tool's metadata (a time, a text, a background)
# can get in; the script checks the PNGs once written.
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

# The bytes of FILE from OFFSET (counted from 0), COUNT of them.
bytes_of() { tail -c "+$(($2 + 1))" "$1" | head -c "$3"; }

# The PNG FILE again, keeping only its critical chunks (IHDR, PLTE, IDAT,
# IEND) and tRNS, which is part of the picture where there is one. Fails on
# a file that is not a PNG.
strip_png() {
  local file=$1 size offset length type kept
  [[ "$(bytes_of "$file" 0 8 | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] ||
    { echo "$0: $file is not a PNG" >&2; return 1; }
  size=$(stat -c %s "$file")
  kept=$(mktemp)
  bytes_of "$file" 0 8 >"$kept"
  offset=8
  while ((offset < size)); do
    length=$((16#$(bytes_of "$file" "$offset" 4 | od -An -tx1 | tr -d ' \n')))
    type=$(bytes_of "$file" $((offset + 4)) 4)
    if [[ $type =~ ^[A-Z] || $type == tRNS ]]; then
      bytes_of "$file" "$offset" $((length + 12)) >>"$kept"
    fi
    offset=$((offset + length + 12))
  done
  cat "$kept" >"$file"
  rm "$kept"
}

# Renders the icon at SIZE pixels square into FILE, stripped.
render() {
  mkdir -p "$(dirname "$2")"
  rsvg-convert --width "$1" --height "$1" --format png --output "$2" "$source_svg"
  strip_png "$2"
}

# The chunks of a PNG, in order, for the check below.
chunk_types() {
  local file=$1 size offset=8 length
  size=$(stat -c %s "$file")
  while ((offset < size)); do
    length=$((16#$(bytes_of "$file" "$offset" 4 | od -An -tx1 | tr -d ' \n')))
    bytes_of "$file" $((offset + 4)) 4
    echo
    offset=$((offset + length + 12))
  done
}

mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
pngs=()
for kind in "${kinds[@]}"; do
  case $kind in
    site)
      cp "$source_svg" "$out/length-converter.svg"
      for size in 192 512; do
        render "$size" "$out/length-converter-$size.png"
        pngs+=("$out/length-converter-$size.png")
      done
      ;;
    hicolor)
      for size in "${ico_sizes[@]}"; do
        render "$size" "$out/hicolor/${size}x$size/apps/length-converter.png"
        pngs+=("$out/hicolor/${size}x$size/apps/length-converter.png")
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

for png in "${pngs[@]}"; do
  chunks=$(chunk_types "$png" | tr '\n' ' ')
  [[ $chunks =~ ^"IHDR "(PLTE |tRNS )*(IDAT )+"IEND "$ ]] ||
    { echo "$0: $png holds the chunks $chunks" >&2; exit 1; }
done
