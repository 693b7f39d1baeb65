#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What building and testing the program needs is listed once for Debian,
# in debian/control's Build-Depends, and once for CI, in
# .ci/packages/base.txt (the test command's) and package-build.txt (what
# the packages' builds need beyond it), which must agree:
#   - base.txt holds build-essential, which Build-Depends leaves out as
#     Debian's policy says; base.txt and package-build.txt together hold
#     every package Build-Depends names but debhelper-compat (debhelper's,
#     in packaging.txt), and nothing else;
#   - the README's command that installs the tools names all of base.txt;
#   - the version Build-Depends asks of cmake is cmake_minimum_required's
#     in CMakeLists.txt and CMakePresets.json's cmakeMinimumRequired.
#
#   build_dependencies_test.sh SOURCE_DIR CMAKE_MINIMUM_REQUIRED_VERSION
set -euo pipefail
sources=$1 cmake_minimum=$2
failed=0

# The Build-Depends field of debian/control, one relation a line.
build_depends=$(awk '
  /^Build-Depends:/ { sub(/^Build-Depends:/, ""); field = 1 }
  field && /^[^ \t]/ && !/^Build-Depends:/ { exit }
  field { print }
' "$sources/debian/control" | tr ',|' '\n\n' | sed 's/^[ \t]*//; s/[ \t]*$//' | grep -v '^$')
# A list file's package names: comments out, one a line.
names_in() { sed 's/#.*//' "$1" | tr -s ' \t' '\n' | grep -v '^$' | sort -u; }

debian=$(sed 's/[ (<[].*//' <<<"$build_depends" | grep -vx debhelper-compat | sort -u)
ci=$(names_in "$sources/.ci/packages/base.txt")
package_build=$(names_in "$sources/.ci/packages/package-build.txt")
if ! grep -qx build-essential <<<"$ci"; then
  echo ".ci/packages/base.txt does not list build-essential"
  failed=1
fi
ci=$( (grep -vx build-essential <<<"$ci" || true; echo "$package_build") | grep -v '^$' | sort -u)
if [[ "$debian" != "$ci" ]]; then
  echo "debian/control's Build-Depends and .ci/packages/base.txt with package-build.txt differ:"
  comm -23 <(echo "$debian") <(echo "$ci") | sed 's/^/  only in Build-Depends: /'
  comm -13 <(echo "$debian") <(echo "$ci") | sed 's/^/  only in the lists: /'
  failed=1
fi
if grep -qx 'debhelper-compat.*' <<<"$build_depends" &&
  ! names_in "$sources/.ci/packages/packaging.txt" | grep -qx debhelper; then
  echo "Build-Depends names debhelper-compat; .ci/packages/packaging.txt lists no debhelper"
  failed=1
fi

readme_tools=$(grep -m 1 'apt-get install .*cmake' "$sources/README.md" | tr -s ' ' '\n' | sort -u || true)
missing=$(comm -23 <(names_in "$sources/.ci/packages/base.txt") <(echo "$readme_tools"))
if [[ -n "$missing" ]]; then
  echo "the README's apt-get install of the tools lacks what .ci/packages/base.txt lists:" $missing
  failed=1
fi

# Versions compared without trailing ".0" parts.
plain_version() { sed -E ':a; s/\.0$//; ta' <<<"$1"; }
control_cmake=$(sed -n 's/^cmake (>= \([^)]*\)).*/\1/p' <<<"$build_depends")
presets_cmake=$(tr -d ' \t\n' <"$sources/CMakePresets.json" |
  sed -nE 's/.*"cmakeMinimumRequired":\{"major":([0-9]+),"minor":([0-9]+),"patch":([0-9]+)\}.*/\1.\2.\3/p')
for pair in "debian/control's cmake (>= ...):$control_cmake" "CMakePresets.json:$presets_cmake"; do
  if [[ "$(plain_version "${pair##*:}")" != "$(plain_version "$cmake_minimum")" ]]; then
    echo "cmake_minimum_required in CMakeLists.txt says $cmake_minimum, ${pair%:*} '${pair##*:}'"
    failed=1
  fi
done

exit "$failed"
