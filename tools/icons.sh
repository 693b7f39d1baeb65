#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The product's icon, packaging/icon/length-converter.svg, in the forms the
# releases need:
#   OUT_DIR/length-converter.svg       the drawing itself
#   OUT_DIR/length-converter-192.png   for a web page's manifest
#   OUT_DIR/length-converter-512.png
#   OUT_DIR/length-converter.ico       for Windows: the 16, 32, 48 and 256
#                                      pixel images, each a PNG
# rendered by rsvg-convert (librsvg2-bin), which writes no date or name:
# the same drawing gives the same bytes.
#
#   tools/icons.sh OUT_DIR
set -euo pipefail
if (($# != 1)); then
  echo "usage: tools/icons.sh OUT_DIR" >&2
  exit 2
fi
source_svg=$(dirname "$0")/../packaging/icon/length-converter.svg
out=$1
mkdir -p "$out"
cp "$source_svg" "$out/length-converter.svg"
for size in 16 32 48 192 256 512; do
  rsvg-convert --width="$size" --height="$size" --format=png \
    --output="$out/length-converter-$size.png" "$source_svg"
done
# An .ico is a directory of images; each entry here holds a whole PNG.
python3 - "$out" <<'PYTHON'
import struct, sys
out = sys.argv[1]
sizes = [16, 32, 48, 256]
images = [open(f"{out}/length-converter-{size}.png", "rb").read() for size in sizes]
offset = 6 + 16 * len(images)
entries = b""
for size, image in zip(sizes, images):
    entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
    offset += len(image)
with open(f"{out}/length-converter.ico", "wb") as ico:
    ico.write(struct.pack("<HHH", 0, 1, len(images)) + entries + b"".join(images))
PYTHON
for size in 16 32 48 256; do rm "$out/length-converter-$size.png"; done
