#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The static Linux tarballs and the Windows zip that 40-release-files.sh made:
#   - each static Linux tarball (x86_64, aarch64): its files, owned by 0/0,
#     static-pie and hardened (file, readelf), every dialogue, the x86_64
#     program in an empty root, the aarch64 one under qemu with no target
#     library; man finds its pages through PATH, English and Polish;
#   - the Windows zip: its files, the unpacked program under Wine on every
#     dialogue (compared as the MinGW tests compare), its imports, stripped,
#     ASLR and DEP.
set -euo pipefail
check_name=tarballs-zip
source "$(dirname "$0")/lib/release.sh"

start_scratch
pages=$work/first/build/dist-static-x86_64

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
  local members owners
  members=$(tar -tzf "$tarball" | tr '\n' ' ')
  [[ "$members" == "$folder/ $folder/LICENSE $folder/README $folder/length-converter $folder/man/ $folder/man/man1/ $folder/man/man1/length-converter.1 $folder/man/pl/ $folder/man/pl/man1/ $folder/man/pl/man1/length-converter.1 " ]] ||
    fail "$tarball holds $members"
  # Owned by 0/0, with no user or group name to give away the builder's.
  owners=$(tar -tvzf "$tarball" | awk '{ print $2 }' | sort -u)
  [[ "$owners" == "0/0" ]] || fail "$tarball: its members are owned by $owners, not 0/0"
  # Readable by all, written by the owner alone; only the program runs.
  local modes
  modes=$(tar -tvzf "$tarball" | awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--)$/ { print $1, $6 }')
  [[ "$modes" == "-rwxr-xr-x $folder/length-converter" ]] ||
    fail "$tarball: members of other modes than 755 for folders and 644 for files but the program:"$'\n'"$modes"
  tar -xzf "$tarball" -C "$root"
  local program=$root/$folder/length-converter built=$work/first/build/dist-static-$processor
  cmp -s "$root/$folder/man/man1/length-converter.1" "$pages/length-converter.1" ||
    fail "$tarball: its English manual page differs from the build's"
  cmp -s "$root/$folder/man/pl/man1/length-converter.1" "$pages/length-converter.pl.1" ||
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
    # A root that holds nothing but the program.
    local empty_root=$root/empty-root
    mkdir "$empty_root"
    cp "$program" "$empty_root/length-converter"
    run_dialogues_in_root "the x86_64 tarball's program" "$empty_root" /length-converter
    [[ "$(ls -A "$empty_root")" == "length-converter" ]] || fail "the empty root holds more than the program"
  else
    # No -L: qemu is given no library of the target.
    tests/e2e/run_dialogues.sh "the $processor tarball's program under qemu" linux "$program" \
      "$(command -v qemu-aarch64)" || fail "$tarball: the dialogues fail under qemu"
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

  tests/e2e/run_dialogues.sh "the zip's program under Wine" windows "$exe" "$PWD/cmake/wine-run.sh" ||
    fail "the zip's program fails its dialogues under Wine"
}

check_static x86_64 "x86-64"
check_static aarch64 "ARM aarch64"
check_zip

finish "the tarballs and the zip hold their files, and their programs pass every dialogue"
