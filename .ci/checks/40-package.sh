#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release files, each checked the way its platform checks a package:
#   - tools/dist.sh in two fresh clones of HEAD, one after the other: every
#     file must be the same to the byte (diffoscope shows how they differ,
#     where it is installed);
#   - CHANGELOG.md has a section for the version, and the manual page names
#     it and renders without a warning;
#   - the .deb: lintian without an error or a warning (and no info tag the
#     README does not explain), hardening-check, its fields and files, and
#     the unpacked program on a piped dialogue;
#   - the Windows zip: its files, the unpacked program under Wine on every
#     piped dialogue (compared as the MinGW tests compare), its imports,
#     stripped, ASLR and DEP.
set -euo pipefail
cd "$(dirname "$0")/../.."
repository=$PWD

failures=0
fail() {
  echo "package: $*"
  failures=$((failures + 1))
}

work=build/ci-release
rm -rf "$work"
mkdir -p "$work"
for clone in first second; do
  git clone --quiet "$repository" "$work/$clone"
  echo "--- tools/dist.sh in $work/$clone"
  # The log outside the clone, whose every file goes into the source tarball.
  (cd "$work/$clone" && tools/dist.sh) >"$work/$clone.log" 2>&1 || { cat "$work/$clone.log"; exit 1; }
done
first=$work/first/dist
second=$work/second/dist
cat "$first/SHA256SUMS"
if ! cmp -s "$first/SHA256SUMS" "$second/SHA256SUMS"; then
  fail "the two builds differ:"
  diff "$first/SHA256SUMS" "$second/SHA256SUMS" || true
  while read -r _ file; do
    cmp -s "$first/$file" "$second/$file" && continue
    if command -v diffoscope >/dev/null; then
      diffoscope "$first/$file" "$second/$file" || true
    else
      echo "(diffoscope is not installed: no account of how $file differs)"
    fi
  done <"$first/SHA256SUMS"
else
  echo "package: both builds are the same to the byte"
fi
# Two builds on one file system may list folders alike; the order must not
# depend on that.
for archive in "$first"/*.zip "$first"/*.tar.gz; do
  if [[ $archive == *.zip ]]; then
    members=$(unzip -Z1 "$archive")
  else
    members=$(tar -tzf "$archive")
  fi
  [[ "$members" == "$(LC_ALL=C sort <<<"$members")" ]] || fail "$archive: members not in sorted order"
done

linux_tree=$work/first/build/dist-linux
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux_tree/CMakeCache.txt")
grep -Eq "^## \[${version//./\\.}\] - [0-9]{4}-[0-9]{2}-[0-9]{2}\$" CHANGELOG.md ||
  fail "CHANGELOG.md has no section '## [$version] - YYYY-MM-DD'"

# The manual page as installed, with the version filled in.
manual=$linux_tree/length-converter.1
grep -q '^\.TH .*"length-converter @PROJECT_VERSION@"' docs/length-converter.1.in ||
  fail "docs/length-converter.1.in does not take the version from the build in its .TH line"
grep -q "^\.TH .*\"length-converter $version\"" "$manual" || fail "$manual does not name $version"
groff_messages=$(groff -man -ww -z "$manual" 2>&1) || fail "groff failed on $manual"
[[ -z "$groff_messages" ]] || fail "groff warns on $manual:"$'\n'"$groff_messages"
mandoc_messages=$(mandoc -Tlint "$manual" 2>&1) || fail "mandoc -Tlint rejects $manual"
[[ -z "$mandoc_messages" ]] || fail "mandoc warns on $manual:"$'\n'"$mandoc_messages"

root=$(mktemp -d)
# Wine, started for the zip's program, works in a prefix of this run's own.
export WINEPREFIX=$root/wine
clean_up() {
  cmake/wine-run.sh --stop
  rm -rf "$root"
}
trap clean_up EXIT

check_deb() {
  local architecture deb contents
  architecture=$(dpkg --print-architecture)
  deb=$first/length-converter_${version}_${architecture}.deb
  if [[ ! -f "$deb" ]]; then
    fail "no $deb"
    return
  fi
  echo "--- $deb"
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

  contents=$(dpkg-deb -c "$deb")
  echo "$contents"
  local file
  for file in '-rwxr-xr-x .* \./usr/bin/length-converter' \
    '-rw-r--r-- .* \./usr/share/man/man1/length-converter\.1\.gz' \
    '-rw-r--r-- .* \./usr/share/doc/length-converter/copyright' \
    '-rw-r--r-- .* \./usr/share/doc/length-converter/changelog\.gz'; do
    grep -Eq "^$file\$" <<<"$contents" || fail "no file matching '$file'"
  done

  # Debian's own checks. Every info tag left must be explained in the README.
  local lintian_output tag
  lintian_output=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) ||
    fail "lintian finds errors or warnings"
  echo "lintian: ${lintian_output:-no tags}"
  for tag in $(sed -n 's/^I: [^:]*: \([^ ]*\).*/\1/p' <<<"$lintian_output"); do
    grep -q "\`$tag\`" README.md || fail "lintian info tag $tag is not explained in README.md"
  done

  dpkg-deb -x "$deb" "$root/install"
  local program=$root/install/usr/bin/length-converter hardening line
  hardening=$(hardening-check "$program" || true)
  echo "$hardening"
  for line in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
    "Read-only relocations" "Immediate binding"; do
    grep -q "^ $line: yes" <<<"$hardening" || fail "hardening-check: not yes for $line"
  done
  [[ -z "$(readelf -S "$program" | grep -F .comment)" ]] || fail "the program has a .comment section"
  [[ -z "$(readelf -S "$program" | grep -F .symtab)" ]] || fail "the program is not stripped"

  gzip -dc "$root/install/usr/share/man/man1/length-converter.1.gz" | cmp -s - "$manual" ||
    fail "the packaged manual page differs from $manual"
  local newest
  newest=$(gzip -dc "$root/install/usr/share/doc/length-converter/changelog.gz" |
    dpkg-parsechangelog -l - -S Version)
  [[ "$newest" == "$version" ]] || fail "the packaged changelog's newest entry is '$newest'"

  # An empty PATH directory: no clear command, so nothing but the dialogue is
  # written to the pipe.
  mkdir "$root/empty-path"
  local case_dir=tests/e2e/cases status=0
  env -i PATH="$root/empty-path" "$program" \
    <"$case_dir/one_metre.in" >"$root/output" 2>"$root/errors" || status=$?
  ((status == 0)) || fail "the packaged program exited with status $status"
  [[ ! -s "$root/errors" ]] || fail "the packaged program wrote to standard error: $(cat "$root/errors")"
  if ! cmp -s "$root/output" "$case_dir/one_metre.out"; then
    fail "the packaged program's output differs from $case_dir/one_metre.out:"
    diff -u "$case_dir/one_metre.out" "$root/output" || true
  fi
}

check_zip() {
  local zip=$first/length-converter-${version}-win64.zip
  local folder=length-converter-${version}-win64
  if [[ ! -f "$zip" ]]; then
    fail "no $zip"
    return
  fi
  echo "--- $zip"
  unzip -l "$zip"
  local members
  members=$(unzip -Z1 "$zip" | tr '\n' ' ')
  [[ "$members" == "$folder/LICENSE.txt $folder/README.txt $folder/length-converter.exe " ]] ||
    fail "the zip holds $members"
  unzip -q "$zip" -d "$root/zip"
  local text
  for text in LICENSE.txt README.txt; do
    # Plain ASCII, and every line ended by "\r\n".
    ! LC_ALL=C grep -q '[^[:print:][:space:]]' "$root/zip/$folder/$text" ||
      fail "$text is not plain ASCII"
    ! grep -qv $'\r$' "$root/zip/$folder/$text" || fail "$text has a line not ended by CRLF"
  done

  local exe=$root/zip/$folder/length-converter.exe headers dll
  headers=$(x86_64-w64-mingw32-objdump -p "$exe")
  grep -E '^[[:space:]]*DLL Name:' <<<"$headers"
  # Only DLLs every Windows has: no compiler runtime beside the program.
  while read -r dll; do
    grep -Eqi '^(kernel32|advapi32|user32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$' <<<"$dll" ||
      fail "length-converter.exe imports $dll, not a Windows system DLL"
  done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
  local flag
  for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT "symbols stripped" "line numbers stripped"; do
    grep -Eq "^[[:space:]]+$flag\$" <<<"$headers" || fail "length-converter.exe is not marked $flag"
  done
  # ASLR needs the relocations kept.
  ! grep -Eq '^[[:space:]]+relocations stripped$' <<<"$headers" ||
    fail "length-converter.exe has no relocations, so ASLR cannot move it"
  ! x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug' || fail "length-converter.exe keeps debug sections"

  # The dialogues of the end-to-end tests, run as the MinGW tests run them.
  local dialogue input expected digits options
  for dialogue in one_metre every_unit unusual_input end_of_input failed_stream \
    subnormal_lengths one_kilometre one_kilometre:one_kilometre_two_digits:2; do
    IFS=: read -r input expected digits <<<"$dialogue"
    options=()
    [[ -z "$digits" ]] || options=("-DEXPONENT_DIGITS=$digits")
    if ! cmake "-DPROGRAM=$exe" "-DINPUT=tests/e2e/cases/$input.in" \
      "-DEXPECTED=tests/e2e/cases/${expected:-$input}.out" "-DACTUAL=$root/$input.actual" \
      "-DEMULATOR=$PWD/cmake/wine-run.sh" -DSTRIP_CR=ON "${options[@]}" \
      -P tests/e2e/run_dialogue.cmake; then
      fail "the zip's program under Wine: dialogue $dialogue differs"
    fi
  done
  echo "the zip's program under Wine: dialogues run"
}

check_deb
check_zip

if ((failures > 0)); then
  echo "package: FAILED ($failures problems)"
  exit 1
fi
echo "package: the release files are reproducible and pass their platforms' checks"
