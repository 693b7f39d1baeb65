#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the RPM of one architecture with rpmbuild from a staged install of a
# static-pie build tree (cmake --install build/dist-static-x86_64 --prefix
# STAGE --strip) and of its desktop entry and icons (cmake --install TREE
# --component desktop --prefix DESKTOP_STAGE, of a tree configured with
# -DLENGTH_CONVERTER_ICON=ON), into OUTPUT_DIR:
#
#   SOURCE_DATE_EPOCH=... packaging/rpm/make-rpm.sh STAGE ARCH OUTPUT_DIR VERSION PACKAGER \
#     DESKTOP_STAGE
#
# ARCH is rpm's name of the program's processor (x86_64, aarch64). The
# package's %changelog is written from CHANGELOG.md, so that the history is
# kept in one place. rpmbuild works in a folder of its own, removed after.
set -euo pipefail
if (($# != 6)) || [[ ! ${SOURCE_DATE_EPOCH-} =~ ^[0-9]+$ ]]; then
  echo "usage: SOURCE_DATE_EPOCH=<seconds> $0 STAGE ARCH OUTPUT_DIR VERSION PACKAGER DESKTOP_STAGE" >&2
  exit 2
fi
stage=$(realpath "$1") arch=$2 output_dir=$3 version=$4 packager=$5 desktop_stage=$(realpath "$6")
here=$(cd "$(dirname "$0")" && pwd)
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

# Each "## [X.Y.Z] - YYYY-MM-DD" section of CHANGELOG.md (Keep a Changelog)
# becomes one entry, its "### Added" and the like an item with the
# section's bullets under it; "Unreleased", comments and link definitions
# are left out. A "%" would start a macro in a spec: it is doubled.
write_changelog() {
  local line heading='^## \[([0-9]+\.[0-9]+\.[0-9]+)\] - ([0-9]{4}-[0-9]{2}-[0-9]{2})$'
  local in_release=false in_comment=false first=true
  while IFS= read -r line; do
    if $in_comment || [[ $line == '<!--'* ]]; then
      in_comment=true
      [[ $line == *'-->'* ]] && in_comment=false
    elif [[ $line =~ $heading ]]; then
      $first || echo
      first=false
      echo "* $(LC_ALL=C date -u -d "${BASH_REMATCH[2]}" '+%a %b %d %Y') $packager - ${BASH_REMATCH[1]}-1"
      in_release=true
    elif [[ $line == '## '* ]]; then
      in_release=false
    elif ! $in_release || [[ -z $line || $line =~ ^\[[^]]+\]:\  ]]; then
      continue
    elif [[ $line =~ ^'### '(.+)$ ]]; then
      echo "- ${BASH_REMATCH[1]}:"
    else
      echo "  ${line//%/%%}"
    fi
  done <"$here/../../CHANGELOG.md"
}
write_changelog >"$top/changelog"

# rpmbuild's strip scripts read the program with binutils of its processor:
# the cross ones for another.
binutils=()
if [[ $arch != "$(uname -m)" ]]; then
  binutils=(--define "__strip $arch-linux-gnu-strip" --define "__objdump $arch-linux-gnu-objdump")
fi
rpmbuild -bb --quiet --target "$arch" "${binutils[@]}" \
  --define "_topdir $top" \
  --define "upstream_version $version" \
  --define "stage $stage" \
  --define "desktop_stage $desktop_stage" \
  --define "changelog_file $top/changelog" \
  --define "vendor ${packager% <*}" \
  --define "packager $packager" \
  "$here/length-converter.spec"
mkdir -p "$output_dir"
cp "$top/RPMS/$arch/length-converter-$version-1.$arch.rpm" "$output_dir/"
