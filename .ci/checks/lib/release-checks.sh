# shellcheck shell=bash
# SPDX-License-Identifier: MIT
# What the release files' checks share (.ci/checks/40-package.sh,
# 45-installers.sh), sourced by them. The caller defines fail MESSAGE, runs
# from the sources' top folder and calls start_release_checks first.

# Makes root, a scratch folder of the check's own, removed when it ends,
# with Wine's prefix (WINEPREFIX), a folder for an empty PATH and a
# generated pl_PL.UTF-8 locale (LOCPATH=$root/locales) in it.
start_release_checks() {
  root=$(mktemp -d)
  export WINEPREFIX=$root/wine
  trap 'cmake/wine-run.sh --stop; rm -rf "$root"' EXIT
  mkdir "$root/empty-path" "$root/locales"
  localedef -i pl_PL -f UTF-8 "$root/locales/pl_PL.UTF-8" || fail "localedef cannot make pl_PL.UTF-8"
}

# run_dialogues LABEL SELECTION PROGRAM [EMULATOR...]: the dialogues of
# tests/e2e/dialogues.txt that SELECTION takes, each run as
# EMULATOR... PROGRAM with its PATH and digits. SELECTION is linux (all but
# those for Windows), windows (all but the stub clear command's), or
# linux-without-shell or clear-stub: linux's without, or only, the ones
# with the stub clear command, a shell script.
run_dialogues() {
  local label=$1 selection=$2 program=$3
  local -a emulator=("${@:4}")
  local name input expected settings setting count=0 joined
  while read -r name input expected settings; do
    [[ -z "$name" || "$name" == "#"* ]] && continue
    local -a options=()
    local search_path=$root/empty-path kind=linux
    for setting in $settings; do
      case $setting in
        digits=*) options+=("-DEXPONENT_DIGITS=${setting#digits=}") ;;
        clear-stub) kind=clear-stub search_path=$PWD/tests/e2e/stub ;;
        windows) kind=windows ;;
        *) fail "tests/e2e/dialogues.txt: $name has an unknown setting '$setting'" ;;
      esac
    done
    case $selection:$kind in
      linux:linux | linux:clear-stub | linux-without-shell:linux | clear-stub:clear-stub) ;;
      windows:linux | windows:windows) ;;
      *) continue ;;
    esac
    if [[ $selection == windows ]]; then
      # Windows' cls is the command interpreter's: PATH stays as it is.
      options+=(-DSTRIP_CR=ON)
    else
      options+=("-DSEARCH_PATH=$search_path")
    fi
    if ((${#emulator[@]} > 0)); then
      joined=$(IFS=';' && echo "${emulator[*]}")
      options+=("-DEMULATOR=$joined")
    fi
    if ! cmake "-DPROGRAM=$program" "-DINPUT=$PWD/tests/e2e/cases/$input.in" \
      "-DEXPECTED=$PWD/tests/e2e/cases/$expected.out" "-DACTUAL=$root/$name.actual" \
      "${options[@]}" -P tests/e2e/run_dialogue.cmake; then
      fail "$label: dialogue $name differs"
    fi
    count=$((count + 1))
  done <tests/e2e/dialogues.txt
  ((count > 0)) || fail "$label: no dialogue run"
  echo "$label: $count dialogues pass"
}

# The Polish manual page: man -L pl, and man in a generated pl_PL.UTF-8
# locale (in a folder of this run's own, LOCPATH); the English one in
# C.UTF-8. check_manual_languages VARIABLE=VALUE: where man looks (MANPATH,
# or a PATH whose folder holds man/).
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
