#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the dialogues of dialogues.txt on a program built or installed
# elsewhere (a package's, a tarball's, the zip's), as the tests run them on
# the build's:
#
#   run_dialogues.sh LABEL SELECTION PROGRAM [EMULATOR...]
#
# SELECTION is linux (all but those for Windows), windows (all but the stub
# clear command's, whose output loses its "\r"), linux-without-shell (linux's
# but the stub clear command's, a shell script) or clear-stub (only that
# one). Each runs as EMULATOR... PROGRAM, with PATH holding no clear command
# (or only stub/) and its digits setting; on Windows PATH stays as it is, as
# cls is the command interpreter's. Exits 1 when a dialogue differs or none
# ran, naming them.
set -euo pipefail
label=$1 selection=$2 program=$3
emulator=("${@:4}")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/empty-path"

count=0 failed=0
while read -r name input expected settings; do
  [[ -z "$name" || "$name" == "#"* ]] && continue
  options=()
  search_path=$scratch/empty-path kind=linux
  for setting in $settings; do
    case $setting in
      digits=*) options+=("-DEXPONENT_DIGITS=${setting#digits=}") ;;
      clear-stub) kind=clear-stub search_path=$here/stub ;;
      windows) kind=windows ;;
      *)
        echo "$label: dialogues.txt: $name has an unknown setting '$setting'"
        failed=1
        ;;
    esac
  done
  case $selection:$kind in
    linux:linux | linux:clear-stub | linux-without-shell:linux | clear-stub:clear-stub) ;;
    windows:linux | windows:windows) ;;
    *) continue ;;
  esac
  if [[ $selection == windows ]]; then
    options+=(-DSTRIP_CR=ON)
  else
    options+=("-DSEARCH_PATH=$search_path")
  fi
  if ((${#emulator[@]} > 0)); then
    options+=("-DEMULATOR=$(IFS=';' && echo "${emulator[*]}")")
  fi
  if ! cmake "-DPROGRAM=$program" "-DINPUT=$here/cases/$input.in" \
    "-DEXPECTED=$here/cases/$expected.out" "-DACTUAL=$scratch/$name.actual" \
    "${options[@]}" -P "$here/run_dialogue.cmake"; then
    echo "$label: dialogue $name differs"
    failed=1
  fi
  count=$((count + 1))
done <"$here/dialogues.txt"
if ((count == 0)); then
  echo "$label: no dialogue run"
  exit 1
fi
((failed == 0)) || exit 1
echo "$label: $count dialogues pass"
