#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The product's icon and the desktop entry in the release files that
# 40-release-files.sh made:
#   - tools/icons.sh gives the same bytes at every run, and the two clones'
#     builds rendered the same icons;
#   - the Windows program carries the icon as its resource (wrestool): the
#     zip's, the installer's own, and, installed by the installer under
#     Wine, the program and its uninstaller; each icon the .ico that
#     tools/icons.sh renders, size by size;
#   - each .deb and each RPM holds the desktop entry, valid by
#     desktop-file-validate, its names and comments in English and Polish,
#     opening the program in a terminal, and the icon in the hicolor theme,
#     every file the one tools/icons.sh renders; the entry's comments are the
#     Windows shortcut's.
set -euo pipefail
check_name=desktop-icon
source "$(dirname "$0")/lib/release.sh"

start_scratch
reference=$root/icons
tools/icons.sh "$reference" hicolor ico
tools/icons.sh "$root/icons-again" hicolor ico
diff -r "$reference" "$root/icons-again" >/dev/null || fail "tools/icons.sh gives other bytes at another run"
for tree in dist-static-x86_64 dist-win64; do
  diff -r "$work/first/build/$tree/icon" "$work/second/build/$tree/icon" >/dev/null ||
    fail "the two clones' $tree rendered other icons"
done

# The images of the .ico FILE, one PNG a size, in FOLDER.
icon_images() {
  mkdir -p "$2"
  icotool --extract --output="$2" "$1"
}
icon_images "$reference/length-converter.ico" "$root/reference-images"
# The sizes the script names, each in its .ico.
expected_sizes=$(sed -n 's/^ico_sizes=(\([0-9 ]*\))$/\1/p' tools/icons.sh)
[[ -n $expected_sizes ]] || fail "tools/icons.sh names no ico_sizes"
reference_sizes=$(icotool --list "$reference/length-converter.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | xargs)
[[ $reference_sizes == "$expected_sizes" ]] ||
  fail "tools/icons.sh's .ico holds the sizes $reference_sizes, not its ico_sizes $expected_sizes"

# check_icon_resource LABEL PROGRAM: PROGRAM's icon group, as a .ico, is the
# product's, image by image.
check_icon_resource() {
  local label=$1 program=$2 extracted=$root/resource.ico images
  if ! wrestool --extract --type=14 "$program" >"$extracted" 2>/dev/null || [[ ! -s $extracted ]]; then
    fail "$label carries no icon"
    return
  fi
  local sizes
  sizes=$(icotool --list "$extracted" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')
  # An installer's icon group holds its images largest first.
  [[ "$(tr ' ' '\n' <<<"$sizes" | sort -n | xargs)" == "$(xargs <<<"$expected_sizes")" ]] ||
    fail "$label's icon has the sizes $sizes, not $expected_sizes"
  images=$(mktemp -d "$root/images-XXXXXX")
  icon_images "$extracted" "$images"
  local image size
  for image in "$root/reference-images"/*.png; do
    size=$(sed -E 's/.*_([0-9]+x[0-9]+x[0-9]+)\.png$/\1/' <<<"$image")
    # Named by their place in the file: found by size.
    local -a found=("$images"/*_"$size".png)
    [[ -f ${found[0]} ]] && cmp -s "${found[0]}" "$image" ||
      fail "$label's icon of $size is not the product's"
  done
  echo "$label: the product's icon, $sizes"
}

zip=$first/length-converter-$version-win64.zip
setup=$first/length-converter-$version-windows-x86_64-setup.exe
unzip -q "$zip" -d "$root/zip"
check_icon_resource "the zip's program" "$root/zip/length-converter-$version-win64/length-converter.exe"
check_icon_resource "the installer" "$setup"
# Installed where the check says, silently, for the program and the
# uninstaller the installer writes.
installed=$WINEPREFIX/drive_c/length-converter
if cmake/wine-run.sh "$setup" /S '/D=C:\length-converter'; then
  cmake/wine-run.sh --wait
  check_icon_resource "the installed program" "$installed/length-converter.exe"
  check_icon_resource "the uninstaller" "$installed/uninstall.exe"
else
  fail "the installer failed under Wine"
fi

# The comments the entry must have: the package's summary, with a capital
# letter.
read_summaries
# The hicolor theme's files as the script renders them.
reference_icons=$(cd "$reference" && find hicolor -type f | LC_ALL=C sort)

# check_desktop_files LABEL ROOT: the desktop entry and the icons in ROOT,
# a package's files unpacked.
check_desktop_files() {
  local label=$1 unpacked=$2
  local entry=$unpacked/usr/share/applications/length-converter.desktop
  if [[ ! -f $entry ]]; then
    fail "$label has no $entry"
    return
  fi
  local messages
  messages=$(desktop-file-validate "$entry" 2>&1) || fail "$label: desktop-file-validate rejects the entry"
  [[ -z $messages ]] || fail "$label: desktop-file-validate: $messages"
  local expected
  for expected in Type=Application Exec=length-converter Icon=length-converter Terminal=true \
    "Comment=${comment_en^}" "Comment[pl]=${comment_pl^}"; do
    grep -qxF "$expected" "$entry" || fail "$label: the desktop entry has no line $expected"
  done
  grep -q '^Name=.' "$entry" && grep -q '^Name\[pl\]=.' "$entry" ||
    fail "$label: the desktop entry has no name in English and in Polish"
  local file
  while read -r file; do
    cmp -s "$reference/$file" "$unpacked/usr/share/icons/$file" ||
      fail "$label: its /usr/share/icons/$file is not the one tools/icons.sh renders"
  done <<<"$reference_icons"
  local extra
  extra=$(cd "$unpacked/usr/share/icons" && find . -type f | sed 's|^\./||' | LC_ALL=C sort |
    comm -13 <(echo "$reference_icons") -)
  [[ -z $extra ]] || fail "$label: icons that tools/icons.sh does not render: $extra"
  echo "$label: the desktop entry and $(wc -l <<<"$reference_icons") icons"
}

for architecture in amd64 arm64; do
  deb=$first/length-converter_${version}_$architecture.deb
  dpkg-deb --extract "$deb" "$root/deb-$architecture"
  check_desktop_files "the $architecture package" "$root/deb-$architecture"
done
for processor in x86_64 aarch64; do
  rpm=$PWD/$first/length-converter-$version-1.$processor.rpm
  mkdir "$root/rpm-$processor"
  (cd "$root/rpm-$processor" && rpm2cpio "$rpm" | cpio --quiet --extract --make-directories)
  check_desktop_files "the $processor RPM" "$root/rpm-$processor"
done

finish "the product's icon is in every program, installer and package, with the desktop entry"
