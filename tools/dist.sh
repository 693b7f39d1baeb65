#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes every release file in dist/, from build trees of its own:
#   length-converter_<version>_<arch>.deb   the Debian package
#   length-converter-<version>-win64.zip    the Windows download (MinGW-w64)
#   length-converter-<version>.tar.gz       the sources
#   SHA256SUMS
# Each is the same to the byte wherever and whenever it is made from the same
# commit. Needs what the README's Install section lists.
set -euo pipefail
cd "$(dirname "$0")/.."
dist="$PWD/dist"
rm -rf "$dist" build/dist-linux build/dist-win64
mkdir -p "$dist"

# A Release tree of the program alone: configure_and_build DIR [CMAKE-OPTIONS...]
configure_and_build() {
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "${@:2}" >/dev/null
  cmake --build "$1" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
}
configure_and_build build/dist-linux
configure_and_build build/dist-win64 --toolchain cmake/mingw-w64-x86_64.cmake

(cd build/dist-linux && cpack -G DEB -B "$PWD/packages" &&
  cpack --config CPackSourceConfig.cmake -B "$PWD/packages")
(cd build/dist-win64 && cpack -G ZIP -B "$PWD/packages")
cp build/dist-linux/packages/*.deb build/dist-linux/packages/*.tar.gz \
  build/dist-win64/packages/*.zip "$dist/"
(cd "$dist" && LC_ALL=C sha256sum -- *.deb *.tar.gz *.zip >SHA256SUMS && cat SHA256SUMS)
