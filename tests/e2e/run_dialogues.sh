#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the dialogues of dialogues.txt on a program built or installed
# elsewhere (a package's, a tarball's, the zip's), through the script the
# tests run them with, in a scratch folder of its own:
#
#   run_dialogues.sh LABEL SELECTION PROGRAM [EMULATOR...]
#
# SELECTION (linux, windows, linux-without-shell or clear-stub) and what
# each dialogue runs with: see dialogues.cmake. Exits non-zero when a
# dialogue differs or none ran, naming them.
set -euo pipefail
label=$1 selection=$2 program=$3
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
emulator=$(IFS=';' && echo "${*:4}")
cmake "-DLABEL=$label" "-DSELECTION=$selection" "-DPROGRAM=$program" "-DEMULATOR=$emulator" \
  "-DWORK=$scratch" -P "$here/dialogues.cmake"
