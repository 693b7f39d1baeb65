#!/usr/bin/env bash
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
seconds() {  # seconds for one run of $1, input from a file, output through a pipe
  local start end
  start=$(date +%s.%N)
  PATH="$work/empty-path" "$1" <"$work/input" | cat >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/program.times"
: >"$work/reference.times"
for ((run = 0; run < runs; run++)); do
  seconds "$program" >>"$work/program.times"
  seconds "$reference" >>"$work/reference.times"
done
program_median=$(median <"$work/program.times")
reference_median=$(median <"$work/reference.times")
printf 'passes: %d, runs: %d each\n' "$passes" "$runs"
printf 'length-converter: median %.3f s  (runs: %s)\n' "$program_median" "$(tr '\n' ' ' <"$work/program.times")"
printf 'C reference:      median %.3f s  (runs: %s)\n' "$reference_median" "$(tr '\n' ' ' <"$work/reference.times")"
awk -v p="$program_median" -v r="$reference_median" 'BEGIN { printf "ratio: %.3f\n", p / r }'

# One number of 200 million digits at the value prompt.
{ printf '2\n'; head -c 200000000 /dev/zero | tr '\0' '9'; printf '\n2\n'; } >"$work/long-number"
PATH="$work/empty-path" /usr/bin/time -f '%e s, peak resident memory %M KiB' -o "$work/long.time" \
  "$program" <"$work/long-number" >"$work/long.out"
printf '200-million-digit number: %s\n' "$(cat "$work/long.time")"
grep -E '^(kilometry|centymetry|milimetry):' "$work/long.out" | tr '\n' ' '
echo
