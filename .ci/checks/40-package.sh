#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release files, each checked the way its platform checks a package:
#   - tools/dist.sh in two fresh clones of HEAD, one after the other: every
#     file must be the same to the byte (diffoscope shows how they differ,
#     where it is installed), though the first clone holds an untracked
#     file; with a committed file changed, dist.sh must refuse;
#   - CHANGELOG.md has a section for the version, and both manual pages
#     name it and render without a warning;
#   - the source tarball holds the committed files and its date, and
#     configures without them where git finds no repository;
#   - each .deb (amd64, arm64): lintian without an error or a warning (and no
#     info tag the README does not explain), hardening-check, its fields and
#     files; installed with dpkg into a scratch root, every dialogue of
#     tests/e2e/dialogues.txt through its program (arm64: under qemu, with
#     Debian's arm64 libraries), removed again; man shows its Polish page
#     with -L pl and in a pl_PL.UTF-8 locale;
#   - each static Linux tarball (x86_64, aarch64): its files, static-pie and
#     hardened (file, readelf), every dialogue, the x86_64 program in an
#     empty root, the aarch64 one under qemu with no target library;
#   - the Windows zip: its files, the unpacked program under Wine on every
#     dialogue (compared as the MinGW tests compare), its imports, stripped,
#     ASLR and DEP.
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
done

# A change to a committed file stops dist.sh before it builds anything.
echo "a change" >>"$work/first/README.md"
if refusal=$(cd "$work/first" && tools/dist.sh 2>&1); then
  fail "tools/dist.sh made a release of a changed README.md"
elif ! grep -q 'README\.md' <<<"$refusal"; then
  fail "tools/dist.sh refused a changed README.md without naming it: $refusal"
fi
git -C "$work/first" checkout --quiet README.md
# An untracked file must leave every release file as it is.
echo "notes" >"$work/first/my-notes.txt"

for clone in first second; do
  echo "--- tools/dist.sh in $work/$clone"
  # The log outside the clone.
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

linux_tree=$work/first/build/dist-linux
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux_tree/CMakeCache.txt")
grep -Eq "^## \[${version//./\\.}\] - [0-9]{4}-[0-9]{2}-[0-9]{2}\$" CHANGELOG.md ||
  fail "CHANGELOG.md has no section '## [$version] - YYYY-MM-DD'"
for file in length-converter_${version}_amd64.deb length-converter_${version}_arm64.deb \
  length-converter-${version}-linux-x86_64.tar.gz length-converter-${version}-linux-aarch64.tar.gz \
  length-converter-${version}-win64.zip length-converter-${version}.tar.gz; do
  grep -q "  $file\$" "$first/SHA256SUMS" || fail "SHA256SUMS does not list $file"
done

# Two builds on one file system may list folders alike; the order must not
# depend on that.
for archive in "$first"/*.zip "$first"/*-linux-*.tar.gz; do
  if [[ $archive == *.zip ]]; then
    members=$(unzip -Z1 "$archive")
  else
    members=$(tar -tzf "$archive")
  fi
  [[ "$members" == "$(LC_ALL=C sort <<<"$members")" ]] || fail "$archive: members not in sorted order"
done

# The source tarball: the committed files and the commit's date, nothing
# else (not the untracked file).
source_name=length-converter-$version
source_tarball=$first/$source_name.tar.gz
expected_sources=$( (git -C "$work/first" ls-files && echo SOURCE_DATE_EPOCH) | sed "s|^|$source_name/|" | LC_ALL=C sort)
actual_sources=$(tar -tzf "$source_tarball" | grep -v '/$' | LC_ALL=C sort)
if [[ "$actual_sources" != "$expected_sources" ]]; then
  fail "$source_tarball holds other files than the commit's:"
  diff <(echo "$expected_sources") <(echo "$actual_sources") || true
fi
[[ "$(tar -xzOf "$source_tarball" "$source_name/SOURCE_DATE_EPOCH")" == "$(git log -1 --format=%ct)" ]] ||
  fail "$source_tarball: SOURCE_DATE_EPOCH is not the commit's time"

# A scratch folder, with Wine's prefix for the zip's program;
# run_dialogues, check_manual_languages.
source .ci/checks/lib/release-checks.sh
start_release_checks

# The sources unpacked where no git repository is, without their date file
# (an export, a "download ZIP"): configuring must fall back to the time.
mkdir "$root/export"
tar -xzf "$source_tarball" -C "$root/export"
rm "$root/export/$source_name/SOURCE_DATE_EPOCH"
if ! configure_log=$(cd "$root/export" && env -u SOURCE_DATE_EPOCH GIT_CEILING_DIRECTORIES="$root" \
  cmake -S "$source_name" -B build -DBUILD_TESTING=OFF 2>&1); then
  fail "the sources do not configure outside a git repository:"$'\n'"$configure_log"
elif ! grep -q 'No SOURCE_DATE_EPOCH' <<<"$configure_log"; then
  fail "configuring outside a git repository did not say that packages take the time"
fi

# Both manual pages as installed, with the version filled in. The Polish
# page is UTF-8 (groff -k reads it through preconv), for a UTF-8 terminal.
for page in length-converter.1 length-converter.pl.1; do
  manual=$linux_tree/$page
  grep -q '^\.TH .*"length-converter @PROJECT_VERSION@"' "docs/$page.in" ||
    fail "docs/$page.in does not take the version from the build in its .TH line"
  grep -q "^\.TH .*\"length-converter $version\"" "$manual" || fail "$manual does not name $version"
  groff_options=(-man -ww -z)
  [[ $page == *.pl.1 ]] && groff_options+=(-k -Tutf8)
  groff_messages=$(groff "${groff_options[@]}" "$manual" 2>&1) || fail "groff failed on $manual"
  [[ -z "$groff_messages" ]] || fail "groff warns on $manual:"$'\n'"$groff_messages"
  mandoc_messages=$(mandoc -Tlint "$manual" 2>&1) || fail "mandoc -Tlint rejects $manual"
  [[ -z "$mandoc_messages" ]] || fail "mandoc warns on $manual:"$'\n'"$mandoc_messages"
done
iconv -f UTF-8 -t UTF-8 "$linux_tree/length-converter.pl.1" >/dev/null ||
  fail "the Polish manual page is not UTF-8"

qemu_aarch64=$(command -v qemu-aarch64)

amd64_depends=""
check_deb() {
  local architecture=$1 deb=$first/length-converter_${version}_$1.deb contents
  local -a emulator=("${@:2}")
  if [[ ! -f "$deb" ]]; then
    fail "no $deb"
    return
  fi
  echo "--- $deb"
  dpkg-deb -I "$deb"
  expect_field() {
    local actual
    actual=$(dpkg-deb -f "$deb" "$1")
    [[ "$actual" == "$2" ]] || fail "$deb: control field $1 is '$actual', expected '$2'"
  }
  expect_field Package length-converter
  expect_field Version "$version"
  expect_field Architecture "$architecture"
  expect_field Section utils
  [[ -n "$(dpkg-deb -f "$deb" Maintainer)" ]] || fail "$deb: no Maintainer field"
  # A one-line summary and a long description below it.
  [[ $(dpkg-deb -f "$deb" Description | wc -l) -ge 2 ]] || fail "$deb: no long Description"
  # dpkg-shlibdeps names Debian's packages of the libraries the program links,
  # at least the C library, the same names for every architecture: not the
  # cross-compiler's (libgcc-s1-arm64-cross) nor architecture-qualified ones.
  local depends names
  depends=$(dpkg-deb -f "$deb" Depends)
  names=$(sed 's/ *([^)]*)//g; s/, */ /g' <<<"$depends")
  grep -qw libc6 <<<"$names" || fail "$deb: Depends does not name libc6: $depends"
  ! grep -Eq -- '-cross|:' <<<"$names" || fail "$deb: Depends names cross or qualified packages: $depends"
  if [[ -z "$amd64_depends" ]]; then
    amd64_depends=$names
  elif [[ "$names" != "$amd64_depends" ]]; then
    fail "$deb: Depends names '$names', the amd64 package '$amd64_depends'"
  fi

  contents=$(dpkg-deb -c "$deb")
  echo "$contents"
  local file
  for file in '-rwxr-xr-x .* \./usr/bin/length-converter' \
    '-rw-r--r-- .* \./usr/share/man/man1/length-converter\.1\.gz' \
    '-rw-r--r-- .* \./usr/share/man/pl/man1/length-converter\.1\.gz' \
    '-rw-r--r-- .* \./usr/share/doc/length-converter/copyright' \
    '-rw-r--r-- .* \./usr/share/doc/length-converter/changelog\.gz'; do
    grep -Eq "^$file\$" <<<"$contents" || fail "$deb: no file matching '$file'"
  done

  # Debian's own checks. Every info tag left must be explained in the README.
  local lintian_output tag
  lintian_output=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) ||
    fail "lintian finds errors or warnings in $deb"
  echo "lintian: ${lintian_output:-no tags}"
  for tag in $(sed -n 's/^I: [^:]*: \([^ ]*\).*/\1/p' <<<"$lintian_output"); do
    grep -q "\`$tag\`" README.md || fail "lintian info tag $tag is not explained in README.md"
  done

  # Installed with dpkg into a scratch root whose database holds this
  # machine's entries of the packages Depends names, so that dpkg checks
  # the dependencies against Debian's real libraries, which then run the
  # program.
  local scratch=$root/root-$architecture admin package
  admin=$scratch/var/lib/dpkg
  mkdir -p "$admin/info" "$admin/updates"
  : >"$admin/status"
  dpkg --root="$scratch" --add-architecture "$architecture"
  for package in $names; do
    if ! dpkg-query -s "$package:$architecture" >>"$admin/status" 2>/dev/null; then
      fail "$package:$architecture, which $deb depends on, is not installed here"
      continue
    fi
    echo >>"$admin/status"
    cp "/var/lib/dpkg/info/$package:$architecture.list" "$admin/info/" 2>/dev/null ||
      cp "/var/lib/dpkg/info/$package.list" "$admin/info/$package:$architecture.list"
  done
  dpkg --root="$scratch" --install "$deb" >"$root/dpkg.log" 2>&1 ||
    fail "dpkg cannot install $deb: $(cat "$root/dpkg.log")"
  local program=$scratch/usr/bin/length-converter hardening line
  hardening=$(hardening-check "$program" 2>/dev/null || true)
  echo "$hardening"
  for line in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
    "Read-only relocations" "Immediate binding"; do
    grep -q "^ $line: yes" <<<"$hardening" || fail "$deb: hardening-check: not yes for $line"
  done
  [[ -z "$(readelf -S "$program" | grep -F .comment)" ]] || fail "$deb: the program has a .comment section"
  [[ -z "$(readelf -S "$program" | grep -F .symtab)" ]] || fail "$deb: the program is not stripped"

  local page
  for page in man1/length-converter.1:length-converter.1 pl/man1/length-converter.1:length-converter.pl.1; do
    gzip -dc "$scratch/usr/share/man/${page%%:*}.gz" | cmp -s - "$linux_tree/${page##*:}" ||
      fail "$deb: the packaged manual page ${page%%:*} differs from $linux_tree/${page##*:}"
  done
  local newest
  newest=$(gzip -dc "$scratch/usr/share/doc/length-converter/changelog.gz" |
    dpkg-parsechangelog -l - -S Version)
  [[ "$newest" == "$version" ]] || fail "$deb: the packaged changelog's newest entry is '$newest'"
  check_manual_languages MANPATH="$scratch/usr/share/man"

  run_dialogues "the $architecture package's program" linux "$program" "${emulator[@]}"

  dpkg --root="$scratch" --purge length-converter >"$root/dpkg.log" 2>&1 ||
    fail "dpkg cannot remove length-converter: $(cat "$root/dpkg.log")"
  local left
  left=$(find "$scratch" -mindepth 1 ! -path "$scratch/var" ! -path "$scratch/var/lib" \
    ! -path "$admin" ! -path "$admin/*")
  [[ -z "$left" ]] || fail "$deb: removing it left behind: $left"
}

check_static() {
  local processor=$1 description=$2
  local tarball=$first/length-converter-${version}-linux-$processor.tar.gz
  local folder=length-converter-${version}-linux-$processor
  if [[ ! -f "$tarball" ]]; then
    fail "no $tarball"
    return
  fi
  echo "--- $tarball"
  tar -tvzf "$tarball"
  local members
  members=$(tar -tzf "$tarball" | tr '\n' ' ')
  [[ "$members" == "$folder/LICENSE $folder/README $folder/length-converter $folder/man/man1/length-converter.1 $folder/man/pl/man1/length-converter.1 " ]] ||
    fail "$tarball holds $members"
  tar -xzf "$tarball" -C "$root"
  local program=$root/$folder/length-converter built=$work/first/build/dist-static-$processor
  cmp -s "$root/$folder/man/man1/length-converter.1" "$linux_tree/length-converter.1" ||
    fail "$tarball: its English manual page differs from the build's"
  cmp -s "$root/$folder/man/pl/man1/length-converter.1" "$linux_tree/length-converter.pl.1" ||
    fail "$tarball: its Polish manual page differs from the build's"
  iconv -f UTF-8 -t UTF-8 "$root/$folder/README" >/dev/null || fail "$tarball: README is not UTF-8"

  # hardening-check reads a static-pie program as a shared library, so the
  # ELF headers are read directly: a position-independent program (type
  # DYN) with no loader and no library, read-only relocations bound at
  # start-up; and the program's own code calls the stack protector and a
  # fortified function.
  local described headers dynamic
  described=$(file -b "$program")
  echo "file: $described"
  [[ $described == *"$description"*"static-pie linked"*stripped* && $described != *"not stripped"* ]] ||
    fail "$tarball: the program is not a stripped static-pie $description program: $described"
  headers=$(readelf -hlW "$program")
  dynamic=$(readelf -dW "$program")
  grep -Eq '^ *Type: +DYN ' <<<"$headers" || fail "$tarball: the program's ELF type is not DYN"
  ! grep -q 'INTERP' <<<"$headers" || fail "$tarball: the program asks for a dynamic loader"
  grep -q 'GNU_RELRO' <<<"$headers" || fail "$tarball: the program has no GNU_RELRO segment"
  ! grep -q '(NEEDED)' <<<"$dynamic" || fail "$tarball: the program needs a library"
  grep -q 'BIND_NOW' <<<"$dynamic" || fail "$tarball: the program is not bound at start-up (BIND_NOW)"
  [[ -z "$(readelf -S "$program" | grep -F .comment)" ]] || fail "$tarball: the program has a .comment section"
  local symbols own_calls
  symbols=$(readelf -sW "$built/length-converter")
  grep -q ' __stack_chk_fail$' <<<"$symbols" || fail "$tarball: no __stack_chk_fail in the unstripped program"
  own_calls=$(readelf -sW "$built/liblength_converter_core.a" \
    "$built/CMakeFiles/length-converter.dir/src/main.cpp.o" | awk '$7 == "UND" { print $8 }')
  grep -qx '__stack_chk_fail' <<<"$own_calls" || fail "$tarball: the program's code has no stack protector"
  grep -qx '__[a-z]*_chk' <<<"$own_calls" || fail "$tarball: the program's code calls no fortified function"

  if [[ $processor == x86_64 ]]; then
    # A root that holds nothing but the program (as root: chroot; else in
    # a user namespace of its own). The stub clear command, a shell script,
    # has no shell there: that one dialogue runs outside.
    local empty_root=$root/empty-root
    mkdir "$empty_root"
    cp "$program" "$empty_root/length-converter"
    local -a chroot_command=(/usr/sbin/chroot "$empty_root")
    ((EUID == 0)) || chroot_command=(/usr/bin/unshare --map-root-user "${chroot_command[@]}")
    run_dialogues "the x86_64 tarball's program in an empty root" linux-without-shell \
      /length-converter "${chroot_command[@]}"
    [[ "$(ls -A "$empty_root")" == "length-converter" ]] || fail "the empty root holds more than the program"
    run_dialogues "the x86_64 tarball's program" clear-stub "$program"
  else
    # No -L: qemu is given no library of the target.
    run_dialogues "the $processor tarball's program under qemu" linux "$program" "$qemu_aarch64"
  fi
  check_manual_languages PATH="$root/$folder:/usr/bin:/bin"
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
  ! grep -q '\.debug' <<<"$(x86_64-w64-mingw32-objdump -h "$exe")" ||
    fail "length-converter.exe keeps debug sections"

  run_dialogues "the zip's program under Wine" windows "$exe" "$PWD/cmake/wine-run.sh"
}

check_deb amd64
check_deb arm64 "$qemu_aarch64"
check_static x86_64 "x86-64"
check_static aarch64 "ARM aarch64"
check_zip

if ((failures > 0)); then
  echo "package: FAILED ($failures problems)"
  exit 1
fi
echo "package: the release files are reproducible and pass their platforms' checks"
