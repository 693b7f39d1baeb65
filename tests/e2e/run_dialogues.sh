#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the dialogues of dialogues.txt on a program built or installed
# elsewhere (a package's, a tarball's, the zip's), through the script the
# tests run them with (dialogues.cmake):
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
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
emulator=$(IFS=';' && echo "${*:4}")
cmake "-DLABEL=$label" "-DSELECTION=$selection" "-DPROGRAM=$program" "-DEMULATOR=$emulator" \
  "-DWORK=$scratch" -P "$here/dialogues.cmake"
