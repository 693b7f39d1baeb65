#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole-process benchmark: 100,000 dialogue passes piped through the program
# and through a minimal C program with the same reads, writes and flushes,
# alternating runs of the two; then one 200-million-digit number.
#
#   bench/run.sh [build-dir] [runs]
#
# Needs a C compiler, cmake, awk and GNU time (/usr/bin/time). No clear command is
# put on PATH, so neither program clears the screen.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/bench}"
runs="${2:-7}"
passes=100000
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake -S "$here/.." -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" >/dev/null
program="$build/length-converter"
reference="$work/reference"
cc -O2 -o "$reference" "$here/reference.c"

# Every unit, short and long numbers, one pass each, the last answer 2.
awk -v passes="$passes" 'BEGIN {
  split("1 2 3 4", unit); split("1 0.001 102451.5 999 -3 16777217 1e36 2.5", value)
  for (i = 0; i < passes; i++)
    printf "%d\n%s\n%d\n", unit[i % 4 + 1], value[i % 8 + 1], i == passes - 1 ? 2 : 1
}' >"$work/input"

mkdir "$work/empty-path"
# One run of $1, input from a file, output through a pipe; appends
# "wall-seconds cpu-seconds" of the program to $2.
time_run() {
  PATH="$work/empty-path" /usr/bin/time -f '%e %U %S' -o "$work/run.time" "$1" <"$work/input" |
    cat >/dev/null
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' "$work/run.time" >>"$2"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_median() { cut -d' ' -f"$2" "$1" | median; }

: >"$work/program.times"
: >"$work/reference.times"
for ((run = 0; run < runs; run++)); do
  time_run "$program" "$work/program.times"
  time_run "$reference" "$work/reference.times"
done
printf 'passes: %d, runs: %d each; medians of wall-clock and CPU (user + system) time\n' "$passes" "$runs"
for name in program reference; do
  wall=$(column_median "$work/$name.times" 1)
  cpu=$(column_median "$work/$name.times" 2)
  printf '%-10s wall %.3f s  cpu %.3f s\n' "$name" "$wall" "$cpu"
  eval "${name}_wall=$wall ${name}_cpu=$cpu"
done
awk -v pw="$program_wall" -v rw="$reference_wall" -v pc="$program_cpu" -v rc="$reference_cpu" \
  'BEGIN { printf "ratio: wall %.3f, cpu %.3f\n", pw / rw, pc / rc }'

# One number of 200 million digits at the value prompt.
{ printf '2\n'; head -c 200000000 /dev/zero | tr '\0' '9'; printf '\n2\n'; } >"$work/long-number"
PATH="$work/empty-path" /usr/bin/time -f '%e s, peak resident memory %M KiB' -o "$work/long.time" \
  "$program" <"$work/long-number" >"$work/long.out"
printf '200-million-digit number: %s\n' "$(cat "$work/long.time")"
grep -E '^(kilometry|centymetry|milimetry):' "$work/long.out" | tr '\n' ' '
echo
