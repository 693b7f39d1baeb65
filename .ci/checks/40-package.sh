#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian package: built in a Release tree of its own, its control fields
# and files inspected, unpacked into a temporary root, and the unpacked
# program run once with piped input; its output must match an end-to-end case
# byte for byte. The manual page must render without a single warning.
set -euo pipefail
cd "$(dirname "$0")/../.."

failures=0
fail() {
  echo "package: $*"
  failures=$((failures + 1))
}

manual=docs/length-converter.1
groff_messages=$(groff -man -ww -z "$manual" 2>&1) || fail "groff failed on $manual"
[[ -z "$groff_messages" ]] || fail "groff warns on $manual:"$'\n'"$groff_messages"
mandoc_messages=$(mandoc -Tlint "$manual" 2>&1) || fail "mandoc -Tlint rejects $manual"
[[ -z "$mandoc_messages" ]] || fail "mandoc warns on $manual:"$'\n'"$mandoc_messages"

build_dir=build/package
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir"
rm -f "$build_dir"/*.deb
(cd "$build_dir" && cpack -G DEB)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
deb="$build_dir/length-converter_${version}_${architecture}.deb"
if [[ ! -f "$deb" ]]; then
  echo "package: no $deb; cpack made: $(ls "$build_dir"/*.deb 2>/dev/null || echo nothing)"
  exit 1
fi

dpkg-deb -I "$deb"
expect_field() {
  local actual
  actual=$(dpkg-deb -f "$deb" "$1")
  [[ "$actual" == "$2" ]] || fail "control field $1 is '$actual', expected '$2'"
}
expect_field Package length-converter
expect_field Version "$version"
expect_field Architecture "$architecture"
expect_field Section utils
[[ -n "$(dpkg-deb -f "$deb" Maintainer)" ]] || fail "no Maintainer field"
# dpkg-shlibdeps names at least the C library the binary links.
dpkg-deb -f "$deb" Depends | grep -q '\blibc6\b' || fail "Depends does not name libc6"
# A one-line summary and a long description below it.
[[ $(dpkg-deb -f "$deb" Description | wc -l) -ge 2 ]] || fail "no long Description"
grep -q "^\.TH .*\"length-converter $version\"" "$manual" ||
  fail "$manual does not name version $version in its .TH line"

contents=$(dpkg-deb -c "$deb")
echo "$contents"
grep -Eq '^-rwxr-xr-x .* \./usr/bin/length-converter$' <<<"$contents" ||
  fail "no executable ./usr/bin/length-converter"
grep -Eq '^-rw-r--r-- .* \./usr/share/man/man1/length-converter\.1\.gz$' <<<"$contents" ||
  fail "no ./usr/share/man/man1/length-converter.1.gz"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root/install"
gzip -dc "$root/install/usr/share/man/man1/length-converter.1.gz" | cmp -s - "$manual" ||
  fail "the packaged manual page differs from $manual"

# An empty PATH directory: no clear command, so nothing but the dialogue is
# written to the pipe.
mkdir "$root/empty-path"
case_dir=tests/e2e/cases
status=0
env -i PATH="$root/empty-path" "$root/install/usr/bin/length-converter" \
  <"$case_dir/one_metre.in" >"$root/output" 2>"$root/errors" || status=$?
((status == 0)) || fail "the packaged program exited with status $status"
[[ ! -s "$root/errors" ]] || fail "the packaged program wrote to standard error: $(cat "$root/errors")"
if ! cmp -s "$root/output" "$case_dir/one_metre.out"; then
  fail "the packaged program's output differs from $case_dir/one_metre.out:"
  diff -u "$case_dir/one_metre.out" "$root/output" || true
fi

if ((failures > 0)); then
  echo "package: FAILED ($failures problems)"
  exit 1
fi
echo "package: $deb built, inspected and run; manual page renders cleanly"
