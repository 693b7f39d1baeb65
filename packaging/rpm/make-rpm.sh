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
# package's %changelog is made from CHANGELOG.md and its Summary and
# %description from debian/control, so that each is kept in one place.
# rpmbuild works in a folder of its own, removed after.
set -euo pipefail
if (($# != 6)) || [[ ! ${SOURCE_DATE_EPOCH-} =~ ^[0-9]+$ ]]; then
  echo "usage: SOURCE_DATE_EPOCH=<seconds> $0 STAGE ARCH OUTPUT_DIR VERSION PACKAGER DESKTOP_STAGE" >&2
  exit 2
fi
stage=$(realpath "$1") arch=$2 output_dir=$3 version=$4 packager=$5 desktop_stage=$(realpath "$6")
here=$(cd "$(dirname "$0")" && pwd)
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT

# The history and the description, each written once (CHANGELOG.md,
# debian/control): packaging/changelog.sh and description.sh make the
# recipe's parts of them. rpm expands macros in both: a "%" is doubled.
"$here/../changelog.sh" rpm "$packager" >"$top/changelog"
"$here/../description.sh" long | sed 's/%/%%/g' >"$top/description"
summary=$("$here/../description.sh" title en)
summary=${summary//%/%%}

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
  --define "package_summary $summary" \
  --define "description_file $top/description" \
  --define "vendor ${packager% <*}" \
  --define "packager $packager" \
  "$here/length-converter.rpmbuild"
mkdir -p "$output_dir"
cp "$top/RPMS/$arch/length-converter-$version-1.$arch.rpm" "$output_dir/"
