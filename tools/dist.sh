#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes every release file in dist/, from build trees of its own:
#   length-converter_<version>_amd64.deb             Debian package, x86-64
#   length-converter_<version>_arm64.deb             Debian package, 64-bit Arm
#   length-converter-<version>-linux-x86_64.tar.gz   static program for any
#   length-converter-<version>-linux-aarch64.tar.gz  Linux, in one folder
#   length-converter-<version>-win64.zip             the Windows download
#   length-converter-<version>.html                  the browser page
#   length-converter-<version>-site.zip              the page for a web host
#   length-converter-<version>-windows-x86_64-setup.exe  its installer
#   length-converter-<version>-1.x86_64.rpm          RPMs of the static
#   length-converter-<version>-1.aarch64.rpm         program
#   length-converter-<version>.tar.gz                the sources of the commit
#   SHA256SUMS
# Each is the same to the byte wherever and whenever it is made from the same
# commit, and dated with it: SOURCE_DATE_EPOCH when set, otherwise the last
# commit's time in a checkout, or the one a source tarball carries in its
# file SOURCE_DATE_EPOCH. Runs on Debian 12 for amd64 with what
# docs/release-files.md lists. In a git checkout the release is of the last
# commit: a tree with changes to committed files is refused.
set -euo pipefail
cd "$(dirname "$0")/.."
# The folders cmake --install makes for the tarballs are made with the
# umask's modes (CMake asks mkdir for 755): the release's, whatever the
# machine's.
umask 022
dist="$PWD/dist"

# The sources' own repository, not one the folder merely lies in.
in_checkout=false
if top=$(git rev-parse --show-toplevel 2>/dev/null) && [[ "$(realpath "$top")" == "$(realpath .)" ]]; then
  in_checkout=true
  changed=$(git status --porcelain --untracked-files=no)
  if [[ -n "$changed" ]]; then
    echo "tools/dist.sh: these files differ from the last commit; commit or stash them first:" >&2
    echo "$changed" >&2
    exit 1
  fi
  untracked=$(git status --porcelain --untracked-files=all | sed -n 's/^?? //p')
  [[ -z "$untracked" ]] || echo "tools/dist.sh: not in the release, as git does not track them:"$'\n'"$untracked"
fi

# dpkg-shlibdeps finds the arm64 package's dependencies among Debian's own
# arm64 libraries, which the cross-compiler's copies are not.
arm64_libraries=(libc6:arm64 libgcc-s1:arm64 libstdc++6:arm64)
if ! dpkg-query -W "${arm64_libraries[@]}" >/dev/null 2>&1; then
  echo "tools/dist.sh: the arm64 package needs Debian's arm64 libraries:" >&2
  echo "  sudo dpkg --add-architecture arm64 && sudo apt-get update" >&2
  echo "  sudo apt-get install ${arm64_libraries[*]}" >&2
  exit 1
fi

# The release's date, as the header says; outside both a checkout and a
# source tarball (an export of the files), the newest entry of
# debian/changelog, as dpkg-buildpackage would take it.
if [[ -z ${SOURCE_DATE_EPOCH-} ]]; then
  if $in_checkout; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  elif [[ -f SOURCE_DATE_EPOCH ]]; then
    SOURCE_DATE_EPOCH=$(<SOURCE_DATE_EPOCH)
  else
    SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -S Timestamp)
  fi
fi
export SOURCE_DATE_EPOCH
version=$(dpkg-parsechangelog -S Version)
name=length-converter-$version
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

trees=(dist-deb-amd64 dist-deb-arm64 dist-static-x86_64 dist-static-aarch64 dist-win64 dist-wasm dist-stage)
rm -rf "$dist" "${trees[@]/#/build/}"
mkdir -p "$dist"

if $in_checkout; then
  # The committed files alone, and the date for the release files made
  # from them; git dates each file with the commit, and tar.umask fixes the
  # modes at 644 and 755.
  git -c tar.umask=0022 archive --format=tar --prefix="$name/" \
    --add-virtual-file="$name/SOURCE_DATE_EPOCH:$SOURCE_DATE_EPOCH"$'\n' HEAD |
    gzip -9 -n >"$dist/$name.tar.gz"
else
  echo "tools/dist.sh: not a git checkout, so no source tarball: it is made from a commit"
fi

# The Debian packages, each built by dpkg-buildpackage in a copy of the
# sources of its own (the source tarball's, in a checkout), which leaves
# the package in the folder above the copy.
deb() {
  local architecture=$1 tree=build/dist-deb-$1
  mkdir -p "$tree"
  if $in_checkout; then
    tar -xzf "$dist/$name.tar.gz" -C "$tree"
  else
    mkdir "$tree/$name"
    tar -c --exclude=./build --exclude=./dist . | tar -x -C "$tree/$name"
  fi
  (cd "$tree/$name" && dpkg-buildpackage -us -uc -b -J"$jobs" "${@:2}")
  cp "$tree/length-converter_${version}_$architecture.deb" "$dist/"
}
deb amd64
deb arm64 -aarm64 -Pcross,nocheck

# A Release tree of the program alone: configure_and_build DIR [CMAKE-OPTIONS...]
configure_and_build() {
  cmake -S . -B "build/$1" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "${@:2}" >/dev/null
  cmake --build "build/$1" --parallel "$jobs"
}
aarch64=(--toolchain cmake/aarch64-linux-gnu.cmake)
# The x86_64 tree also renders the desktop entry's icons, for both RPMs.
configure_and_build dist-static-x86_64 -DLENGTH_CONVERTER_STATIC_PIE=ON -DLENGTH_CONVERTER_ICON=ON
configure_and_build dist-static-aarch64 "${aarch64[@]}" -DLENGTH_CONVERTER_STATIC_PIE=ON
configure_and_build dist-win64 --toolchain cmake/mingw-w64-x86_64.cmake
configure_and_build dist-wasm --toolchain cmake/wasm32-wasi.cmake

# The tarballs and the zip hold one folder each, installed (and stripped)
# into build/dist-stage: stage TREE FOLDER
stage() { cmake --install "build/$1" --prefix "build/dist-stage/$2" --strip >/dev/null; }
for processor in x86_64 aarch64; do
  folder=$name-linux-$processor
  stage "dist-static-$processor" "$folder"
  tar -C build/dist-stage --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$SOURCE_DATE_EPOCH" -cf - "$folder" | gzip -9 -n >"$dist/$folder.tar.gz"
done
# A zip's times are local ones (TZ=UTC makes them UTC), taken from the files;
# -X leaves out the extra fields of owners and exact times; the members,
# files only, in byte order.
folder=$name-win64
stage dist-win64 "$folder"
(cd build/dist-stage && find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + &&
  find "$folder" -type f | LC_ALL=C sort | TZ=UTC zip -X -q -@ "$dist/$folder.zip")

cp "build/dist-wasm/$name.html" "$dist/"
# The site folder, as the zip above: one folder, dated, in byte order.
folder=$name-site
cp -R build/dist-wasm/site "build/dist-stage/$folder"
(cd build/dist-stage && find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + &&
  find "$folder" -type f | LC_ALL=C sort | TZ=UTC zip -X -q -@ "$dist/$folder.zip")

# The Windows installer and the RPMs, from the zip's and the tarballs'
# staged folders (packaging/windows/make-setup.sh, packaging/rpm/make-rpm.sh),
# with the maintainer of debian/control as their publisher and packager;
# the RPMs' desktop entry and icons, the same for both, are the static
# tree's component "desktop", staged on their own.
maintainer=$(sed -n 's/^Maintainer: //p' debian/control)
packaging/windows/make-setup.sh "build/dist-stage/$name-win64" \
  "$dist/$name-windows-x86_64-setup.exe" "$version" "${maintainer% <*}"
cmake --install build/dist-static-x86_64 --component desktop --prefix build/dist-stage/desktop >/dev/null
for processor in x86_64 aarch64; do
  packaging/rpm/make-rpm.sh "build/dist-stage/$name-linux-$processor" "$processor" "$dist" \
    "$version" "$maintainer" build/dist-stage/desktop
done

(cd "$dist" && LC_ALL=C sha256sum -- *.deb *.tar.gz *.zip *.html *.exe *.rpm >SHA256SUMS && cat SHA256SUMS)
