#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages that 40-release-files.sh made, amd64's and arm64's:
#   - lintian without an error or a warning (and no info tag the
#     documentation does not explain), hardening-check, their fields and
#     files; Depends names Debian's packages of the libraries the program
#     links, the same on both;
#   - each installed with dpkg into a scratch root whose database holds
#     this machine's real libraries of that architecture, then removed
#     without a trace; arm64's program runs every dialogue there under qemu;
#   - amd64's autopkgtest (debian/tests) in a throwaway Debian 12 root made
#     by mmdebstrap: every dialogue through the installed program, and the
#     manual pages as man shows them, in the C locale and in UTF-8, with
#     man-db's cache in use.
set -euo pipefail
check_name=deb
source "$(dirname "$0")/lib/release.sh"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
pages=$work/first/build/dist-static-x86_64

amd64_depends=""
check_deb() {
  local architecture=$1 deb=$first/length-converter_${version}_$1.deb
  local -a emulator=("${@:2}")
  if [[ ! -f "$deb" ]]; then
    fail "no $deb"
    return
  fi
  echo "--- $deb"
  dpkg-deb -I "$deb"
  local field expected
  while read -r field expected; do
    [[ "$(dpkg-deb -f "$deb" "$field")" == "$expected" ]] ||
      fail "$deb: control field $field is '$(dpkg-deb -f "$deb" "$field")', expected '$expected'"
  done <<<"Package length-converter
Version $version
Architecture $architecture
Section utils"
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

  local contents file
  contents=$(dpkg-deb -c "$deb")
  echo "$contents"
  for file in '-rwxr-xr-x .* \./usr/bin/length-converter' \
    '-rw-r--r-- .* \./usr/share/man/man1/length-converter\.1\.gz' \
    '-rw-r--r-- .* \./usr/share/man/pl/man1/length-converter\.1\.gz' \
    '-rw-r--r-- .* \./usr/share/doc/length-converter/copyright' \
    '-rw-r--r-- .* \./usr/share/doc/length-converter/changelog\.gz'; do
    grep -Eq "^$file\$" <<<"$contents" || fail "$deb: no file matching '$file'"
  done

  # Debian's own checks. Every info tag left must be explained in the
  # documentation.
  local lintian_output tag
  lintian_output=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) ||
    fail "lintian finds errors or warnings in $deb"
  echo "lintian: ${lintian_output:-no tags}"
  for tag in $(sed -n 's/^I: [^:]*: \([^ ]*\).*/\1/p' <<<"$lintian_output"); do
    grep -q "\`$tag\`" README.md docs/*.md || fail "lintian info tag $tag is not explained in README.md or docs/"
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
    gzip -dc "$scratch/usr/share/man/${page%%:*}.gz" | cmp -s - "$pages/${page##*:}" ||
      fail "$deb: the packaged manual page ${page%%:*} differs from $pages/${page##*:}"
  done
  local newest
  newest=$(gzip -dc "$scratch/usr/share/doc/length-converter/changelog.gz" |
    dpkg-parsechangelog -l - -S Version)
  [[ "$newest" == "$version" ]] || fail "$deb: the packaged changelog's newest entry is '$newest'"

  if [[ $architecture != amd64 ]]; then
    tests/e2e/run_dialogues.sh "the $architecture package's program" linux "$program" \
      "${emulator[@]}" || fail "$deb: the dialogues fail"
  fi

  dpkg --root="$scratch" --purge length-converter >"$root/dpkg.log" 2>&1 ||
    fail "dpkg cannot remove length-converter: $(cat "$root/dpkg.log")"
  local left
  left=$(find "$scratch" -mindepth 1 ! -path "$scratch/var" ! -path "$scratch/var/lib" \
    ! -path "$admin" ! -path "$admin/*")
  [[ -z "$left" ]] || fail "$deb: removing it left behind: $left"
}

check_deb amd64
check_deb arm64 "$(command -v qemu-aarch64)"

# autopkgtest's chroot runner in a Debian 12 root of this run's own, which
# holds what the tests depend on (so that apt installs nothing from the
# network) and apt-utils, with which autopkgtest hands the package to apt.
# Its /dev and /proc are mounted in a mount namespace of the run's own, so
# that nothing is left mounted when it ends; the root is removed with the
# rest of $root.
testbed=$root/testbed
echo "--- autopkgtest of the amd64 package in a root made by mmdebstrap"
if ! mmdebstrap --quiet --mode=root --variant=apt --include=apt-utils,cmake,locales,man-db \
  bookworm "$testbed" >"$root/mmdebstrap.log" 2>&1; then
  cat "$root/mmdebstrap.log"
  fail "mmdebstrap cannot make a Debian 12 root"
else
  built_tree=$work/first/build/dist-deb-amd64/length-converter-$version
  # autopkgtest exits 8 when no test ran, 2 when one was skipped.
  if ! unshare --mount -- sh -c 'mount --rbind /dev "$1/dev" && mount -t proc proc "$1/proc" &&
    exec autopkgtest --output-dir "$2" "$3/" "$4" -- chroot "$1"' sh \
    "$testbed" "$root/autopkgtest" "$built_tree" "$first/length-converter_${version}_amd64.deb" \
    >"$root/autopkgtest.log" 2>&1; then
    grep -v '^(Reading database' "$root/autopkgtest.log"
    fail "autopkgtest fails on the amd64 package"
  else
    cat "$root/autopkgtest/summary"
  fi
fi

finish "both packages pass lintian, hardening-check, dpkg and their dialogues; amd64's autopkgtest passes"
