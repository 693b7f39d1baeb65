#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The hardening of the Debian packages (debian/rules: dpkg-buildflags with
# hardening=+all and the flags it adds) and of the project's own builds
# (cmake/Hardening.cmake's checked flags, as configure found them) must be
# one set. debian/rules' share is what its flags hold beyond those of
# hardening=-all; its format warnings (-Wformat -Werror=format-security)
# change no code and are left out, as the project's warnings are its own.
# PIE is the compilers' default on Debian and CMake's property elsewhere:
# hardening-check sees it in the packaged program.
#
#   hardening_flags_test.sh SOURCE_DIR "COMPILE-FLAGS" "LINK-FLAGS"
set -euo pipefail
sources=$1 compile=$2 link=$3
cd "$sources"
# As on a builder's own machine: no DEB_* variable of a surrounding build.
while read -r variable; do
  unset "$variable"
done < <(compgen -e | grep '^DEB_' || true)

# Every flag dpkg-buildflags gives a package, one a line.
printer=$(mktemp)
trap 'rm -f "$printer"' EXIT
printf '%s\n' 'print-package-flags:' \
  $'\t@for kind in CPPFLAGS CXXFLAGS LDFLAGS; do dpkg-buildflags --get $$kind; done' >"$printer"
one_a_line() { tr -s ' ' '\n' | grep -v '^$' | sort -u; }
# debian/rules' with a target of its own beside them, whose recipe gets the
# settings debian/rules exports; then without any hardening.
rules=$(make --no-print-directory -s -f debian/rules -f "$printer" print-package-flags | one_a_line)
unhardened=$(DEB_BUILD_MAINT_OPTIONS=hardening=-all make --no-print-directory -s -f "$printer" \
  print-package-flags | one_a_line)
debian=$(comm -23 <(echo "$rules") <(echo "$unhardened") | grep -v '^-W[^l]' || true)

# The project's, as the compiler driver gets them.
project=$(echo "$compile $link" | one_a_line | sed 's/^LINKER:/-Wl,/' | grep -v '^-U' | sort -u)

if [[ "$debian" != "$project" ]]; then
  echo "debian/rules and cmake/Hardening.cmake harden differently:"
  comm -23 <(echo "$debian") <(echo "$project") | sed 's/^/  only in debian\/rules: /'
  comm -13 <(echo "$debian") <(echo "$project") | sed 's/^/  only in cmake\/Hardening.cmake: /'
  exit 1
fi
