#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes every release file in dist/, from build trees of its own:
#   length-converter_<version>_amd64.deb             Debian package, x86-64
#   length-converter_<version>_arm64.deb             Debian package, 64-bit Arm
#   length-converter-<version>-linux-x86_64.tar.gz   static program for any
#   length-converter-<version>-linux-aarch64.tar.gz  Linux, in one folder
#   length-converter-<version>-win64.zip             the Windows download
#   length-converter-<version>-windows-x86_64-setup.exe  its installer
#   length-converter-<version>-1.x86_64.rpm          RPMs of the static
#   length-converter-<version>-1.aarch64.rpm         program
#   length-converter-<version>.tar.gz                the sources of the commit
#   SHA256SUMS
# Each is the same to the byte wherever and whenever it is made from the same
# commit. Runs on Debian 12 for amd64 with what the README's "Every release
# file with one command" lists. In a git checkout the release is of the last
# commit: a tree with changes to committed files is refused.
set -euo pipefail
cd "$(dirname "$0")/.."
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

trees=(dist-linux dist-linux-arm64 dist-static-x86_64 dist-static-aarch64 dist-win64)
rm -rf "$dist" "${trees[@]/#/build/}"
mkdir -p "$dist"

# A Release tree of the program alone: configure_and_build DIR [CMAKE-OPTIONS...]
configure_and_build() {
  cmake -S . -B "build/$1" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "${@:2}" >/dev/null
  cmake --build "build/$1" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
}
aarch64=(--toolchain cmake/aarch64-linux-gnu.cmake)
configure_and_build dist-linux
configure_and_build dist-linux-arm64 "${aarch64[@]}"
configure_and_build dist-static-x86_64 -DLENGTH_CONVERTER_STATIC_PIE=ON
configure_and_build dist-static-aarch64 "${aarch64[@]}" -DLENGTH_CONVERTER_STATIC_PIE=ON
configure_and_build dist-win64 --toolchain cmake/mingw-w64-x86_64.cmake

package() { (cd "build/$1" && cpack -G "$2" -B "$PWD/packages") && cp "build/$1"/packages/*."$3" "$dist/"; }
package dist-linux DEB deb
package dist-linux-arm64 DEB deb
package dist-static-x86_64 TGZ tar.gz
package dist-static-aarch64 TGZ tar.gz
package dist-win64 ZIP zip

if $in_checkout; then
  # The committed files alone, and the commit's date for builds from them
  # (cmake/Reproducible.cmake reads it); git dates each file with the
  # commit, and tar.umask fixes the modes at 644 and 755.
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/dist-linux/CMakeCache.txt)
  name=length-converter-$version
  epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
  git -c tar.umask=0022 archive --format=tar --prefix="$name/" \
    --add-virtual-file="$name/SOURCE_DATE_EPOCH:$epoch"$'\n' HEAD | gzip -9 -n >"$dist/$name.tar.gz"
else
  echo "tools/dist.sh: not a git checkout, so no source tarball: it is made from a commit"
fi

# --- The Windows installer and the RPMs ---------------------------------------
# From staged installs of the Windows and static build trees
# (packaging/windows/make-setup.sh, packaging/rpm/make-rpm.sh), with the
# version and maintainer of the build and its date: SOURCE_DATE_EPOCH, the
# source tarball's, the last commit's, else the time, as the build takes it.
stage=build/dist-stage
rm -rf "$stage"
release_cache=build/dist-win64/CMakeCache.txt
release_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$release_cache")
release_packager=$(sed -n 's/^LENGTH_CONVERTER_MAINTAINER:STRING=//p' "$release_cache")
if [[ -n ${SOURCE_DATE_EPOCH-} ]]; then
  release_epoch=$SOURCE_DATE_EPOCH
elif [[ -f SOURCE_DATE_EPOCH ]]; then
  release_epoch=$(<SOURCE_DATE_EPOCH)
elif $in_checkout; then
  release_epoch=$(git log -1 --format=%ct)
else
  release_epoch=$(date +%s)
fi
# strip dates a Windows program with SOURCE_DATE_EPOCH, as cpack does.
for tree in win64 static-x86_64 static-aarch64; do
  SOURCE_DATE_EPOCH=$release_epoch cmake --install "build/dist-$tree" --prefix "$stage/$tree" \
    --strip >/dev/null
done
SOURCE_DATE_EPOCH=$release_epoch packaging/windows/make-setup.sh "$stage/win64" \
  "$dist/length-converter-$release_version-windows-x86_64-setup.exe" "$release_version" \
  "${release_packager% <*}"
for processor in x86_64 aarch64; do
  SOURCE_DATE_EPOCH=$release_epoch packaging/rpm/make-rpm.sh "$stage/static-$processor" \
    "$processor" "$dist" "$release_version" "$release_packager"
done
# ------------------------------------------------------------------------------

(cd "$dist" && LC_ALL=C sha256sum -- *.deb *.tar.gz *.zip *.exe *.rpm >SHA256SUMS && cat SHA256SUMS)
