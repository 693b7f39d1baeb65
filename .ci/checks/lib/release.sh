# SPDX-License-Identifier: MIT
# Sourced by the release files' checks (.ci/checks/4*.sh): where the first
# one, 40-release-files.sh, leaves the release files, how each check counts
# its problems, and what the checks of installed programs share.
#   work    build/ci-release: the two clones, first/ and second/
#   first   the first clone's dist/, the release files the checks read
#   version the version in their names
cd "$(dirname "${BASH_SOURCE[0]}")/../../.."
# Whatever locale the machine has: the checks read tools' messages and sort
# file names in the one every Debian system has; a run that needs another
# (Wine or man in Polish) names it itself.
export LC_ALL=C.UTF-8
unset LANGUAGE LOCPATH
work=build/ci-release
first=$work/first/dist

failures=0
fail() {
  echo "$check_name: $*"
  failures=$((failures + 1))
}
# Ends the check: its status, and a line saying what passed.
finish() {
  if ((failures > 0)); then
    echo "$check_name: FAILED ($failures problems)"
    exit 1
  fi
  echo "$check_name: $1"
}

if [[ ${check_name:-} != release-files ]]; then
  [[ -f "$first/SHA256SUMS" ]] || { echo "$check_name: no $first/SHA256SUMS: run .ci/checks/40-release-files.sh first"; exit 1; }
  version=$(dpkg-parsechangelog -l "$work/first/debian/changelog" -S Version)
fi

# Makes root, a scratch folder of the check's own that is removed when it
# ends, with Wine's prefix (WINEPREFIX) in it, and a pl_PL.UTF-8 locale
# generated into it for check_manual_languages.
start_scratch() {
  root=$(mktemp -d)
  export WINEPREFIX=$root/wine
  trap 'cmake/wine-run.sh --stop; rm -rf "$root"' EXIT
  mkdir "$root/locales"
  localedef -i pl_PL -f UTF-8 "$root/locales/pl_PL.UTF-8" || fail "localedef cannot make pl_PL.UTF-8"
}

# The Polish manual page: man -L pl, and man in the pl_PL.UTF-8 locale of
# start_scratch (LOCPATH); the English one in C.UTF-8.
# check_manual_languages VARIABLE=VALUE: where man looks (MANPATH, or a PATH
# whose folder holds man/). A man that fails is reported with what it said.
check_manual_languages() {
  local -a man_env=(env -i PATH=/usr/bin:/bin "$1")
  local shown
  shown=$("${man_env[@]}" LC_ALL=C.UTF-8 man -L pl length-converter 2>&1) || true
  grep -q '^SKŁADNIA' <<<"$shown" || fail "$1: man -L pl does not show the Polish page: ${shown:0:300}"
  shown=$("${man_env[@]}" LOCPATH="$root/locales" LANG=pl_PL.UTF-8 man length-converter 2>&1) || true
  grep -q '^SKŁADNIA' <<<"$shown" || fail "$1: man in pl_PL.UTF-8 does not show the Polish page: ${shown:0:300}"
  shown=$("${man_env[@]}" LANG=C.UTF-8 man length-converter 2>&1) || true
  grep -q '^SYNOPSIS' <<<"$shown" || fail "$1: man in C.UTF-8 does not show the English page: ${shown:0:300}"
}

# Every Linux dialogue through a program of this machine's processor,
# installed in a root that holds nothing it could use but itself: run there
# (as root by chroot, otherwise in a user namespace of its own), and the
# stub clear command's dialogue outside, as the stub is a shell script and
# the root has no shell.
# run_dialogues_in_root LABEL ROOT PROGRAM: PROGRAM is its path in ROOT.
run_dialogues_in_root() {
  local label=$1 installed_root=$2 program=$3
  local -a chroot_command=(/usr/sbin/chroot "$installed_root")
  ((EUID == 0)) || chroot_command=(/usr/bin/unshare --map-root-user "${chroot_command[@]}")
  tests/e2e/run_dialogues.sh "$label in its root" linux-without-shell "$program" "${chroot_command[@]}" ||
    fail "$label fails its dialogues in its root"
  tests/e2e/run_dialogues.sh "$label" clear-stub "$installed_root$program" ||
    fail "$label fails the stub clear's dialogue"
}

# Sets comment_en and comment_pl to the package's summary in English and in
# Polish, as the release files give it: the .deb's Description, as dpkg
# reads it, and the Polish manual page's NAME line, as man-db's lexgrog
# reads it. The installer's shortcut and the desktop entry carry them.
read_summaries() {
  comment_en=$(dpkg-deb -f "$first/length-converter_${version}_amd64.deb" Description | head -n 1)
  comment_pl=$(lexgrog "$work/first/build/dist-static-x86_64/length-converter.pl.1" |
    sed -n 's/^[^"]*"length-converter - \(.*\)"$/\1/p')
  [[ -n $comment_en && -n $comment_pl ]] || fail "no summary in the .deb or the Polish manual page"
}
