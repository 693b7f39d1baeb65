#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whole-process benchmarks of the program against two C programs:
# bench/reference.c, the same dialogue with stdio (the same reads, writes and
# flushes), and bench/floor.c, which makes only the program's writes.
#
#   dialogue  100,000 passes, stdin a file, stdout /dev/null or a pipe
#   bulk      200 MB of white space before the value, a 200-million-digit
#             value and a 200-million-digit unit code, stdin a file or a pipe
#   start-up  empty input, the program also linked static-pie as in the
#             Linux tarballs (needs hyperfine; skipped without it)
#
#   bench/run.sh [build-dir] [runs] [baseline-program]
#
# The static-pie build goes in build-dir-static, beside build-dir.
#
# The runs of the programs alternate; the tables show medians of wall-clock
# and CPU (user + system) time, then the medians of the ratios of wall-clock
# time between two programs in the same run. A baseline program, another
# build of length-converter, is timed alongside, for a before-and-after
# comparison in one run. Needs a C compiler, cmake, awk and GNU time
# (/usr/bin/time); 600 MB in $TMPDIR. No clear command is put on PATH, so no
# program clears the screen.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/bench}"
runs="${2:-7}"
baseline="${3:-}"
passes=100000
bulk_bytes=200000000
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake -S "$here/.." -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" >/dev/null
program="$build/length-converter"
cmake -S "$here/.." -B "$build-static" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DLENGTH_CONVERTER_STATIC_PIE=ON >/dev/null
cmake --build "$build-static" >/dev/null
static_program="$build-static/length-converter"
# The screen texts the C programs write, from the tests' one list of them.
cmake "-DOUTPUT=$work/include/screen_texts.h" -P "$here/../tests/screen_texts.cmake"
cc -O2 -I "$work/include" -o "$work/reference" "$here/reference.c"
cc -O2 -I "$work/include" -o "$work/floor" "$here/floor.c"
names=(program reference)
[[ -n "$baseline" ]] && names+=(baseline)
# command_of NAME: the command line of a timed program in $cmd.
command_of() {
  case $1 in
    program) cmd=("$program") ;;
    reference) cmd=("$work/reference") ;;
    baseline) cmd=("$baseline") ;;
    floor) cmd=("$work/floor" "$passes" "$work/cycle.out") ;;
  esac
}
mkdir "$work/empty-path"

# Every unit, short and long numbers, one pass each, the last answer 2.
dialogue_input() {
  awk -v passes="$1" 'BEGIN {
    split("1 2 3 4", unit); split("1 0.001 102451.5 999 -3 16777217 1e36 2.5", value)
    for (i = 0; i < passes; i++)
      printf "%d\n%s\n%d\n", unit[i % 4 + 1], value[i % 8 + 1], i == passes - 1 ? 2 : 1
  }'
}
dialogue_input "$passes" >"$work/dialogue.in"
# The floor writes the program's own texts of one cycle of eight passes.
dialogue_input 8 | PATH="$work/empty-path" "$program" >"$work/cycle.out"
if ! cmp -s <(PATH="$work/empty-path" "$program" <"$work/dialogue.in") \
  <("$work/floor" "$passes" "$work/cycle.out" <"$work/dialogue.in"); then
  echo "the floor does not write what the program writes" >&2
  exit 1
fi
# The C reference writes the same dialogue, with printf's two exponent digits.
if ! cmp -s <(dialogue_input 8 | "$work/reference") \
  <(dialogue_input 8 | PATH="$work/empty-path" PRINTF_EXPONENT_DIGITS=2 "$program"); then
  echo "the C reference does not write what the program writes" >&2
  exit 1
fi

run_of() { head -c "$bulk_bytes" /dev/zero | tr '\0' "$1"; }
{ printf '2\n'; run_of ' '; printf '1\n2\n'; } >"$work/white-space.in"
{ printf '2\n0.'; run_of 9; printf '\n2\n'; } >"$work/long-value.in"
{ run_of 0; printf '2\n1\n2\n'; } >"$work/long-unit-code.in"

# time_run KEY NAME STDIN STDOUT INPUT: one run of program NAME with INPUT
# as a file or through a pipe and its output to /dev/null or through a pipe;
# appends "wall cpu peak-KiB" to $work/KEY.NAME.
time_run() {
  command_of "$2"
  local -a timed=(env PATH="$work/empty-path" /usr/bin/time -f '%e %U %S %M' -o "$work/run.time"
    "${cmd[@]}")
  case "$3-$4" in
    file-null) "${timed[@]}" <"$5" >/dev/null ;;
    file-pipe) "${timed[@]}" <"$5" | cat >/dev/null ;;
    pipe-null) cat "$5" | "${timed[@]}" >/dev/null ;;
  esac
  awk '{ printf "%.3f %.3f %d\n", $1, $2 + $3, $4 }' "$work/run.time" >>"$work/$1.$2"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_median() { cut -d' ' -f"$2" "$1" | median; }

# "case|stdin|stdout|input|programs"
cases=(
  "dialogue, stdout /dev/null|file|null|dialogue.in|${names[*]} floor"
  "dialogue, stdout a pipe|file|pipe|dialogue.in|${names[*]} floor"
  "white space, file|file|null|white-space.in|${names[*]}"
  "white space, pipe|pipe|null|white-space.in|${names[*]}"
  "long value, file|file|null|long-value.in|${names[*]}"
  "long value, pipe|pipe|null|long-value.in|${names[*]}"
  "long unit code, file|file|null|long-unit-code.in|${names[*]}"
  "long unit code, pipe|pipe|null|long-unit-code.in|${names[*]}"
)
key_of() { echo "${1//[^a-z]/_}"; }
# Each run starts each case with another program, so that none is always
# the first after a case that swept the caches.
for ((run = 0; run < runs; run++)); do
  for entry in "${cases[@]}"; do
    IFS='|' read -r name stdin stdout input programs <<<"$entry"
    read -ra order <<<"$programs"
    for ((i = 0; i < ${#order[@]}; i++)); do
      who=${order[(i + run) % ${#order[@]}]}
      time_run "$(key_of "$name")" "$who" "$stdin" "$stdout" "$work/$input"
    done
  done
done

printf 'runs: %d of each, alternating; medians of wall-clock / CPU time in seconds\n' "$runs"
printf '%-28s' case
for who in "${names[@]}" floor; do printf '%-15s' "$who"; done
echo
for entry in "${cases[@]}"; do
  IFS='|' read -r name stdin stdout input programs <<<"$entry"
  printf '%-28s' "$name"
  for who in "${names[@]}" floor; do
    file="$work/$(key_of "$name").$who"
    if [[ -e $file ]]; then
      printf '%-15s' "$(column_median "$file" 1) / $(column_median "$file" 2)"
    else
      printf '%-15s' -
    fi
  done
  echo
done

# The programs compared: length-converter and the baseline, if any.
compared=(program)
[[ -n "$baseline" ]] && compared+=(baseline)
# The median of the runs' ratios of wall-clock time, NAME's over OTHER's in
# the same run: ratio KEY NAME OTHER.
ratio() {
  paste -d' ' "$work/$1.$2" "$work/$1.$3" | awk '{ print $1 / $4 }' | median |
    awk '{ printf "%.2f", $1 }'
}
printf '\nmedians of the ratios of wall-clock time, run by run\n%-28s' case
for who in "${compared[@]}"; do printf '%-20s%-16s' "$who/reference" "$who/floor"; done
echo
for entry in "${cases[@]}"; do
  IFS='|' read -r name stdin stdout input programs <<<"$entry"
  key=$(key_of "$name")
  printf '%-28s' "$name"
  for who in "${compared[@]}"; do
    printf '%-20s' "$(ratio "$key" "$who" reference)"
    if [[ -e "$work/$key.floor" ]]; then
      printf '%-16s' "$(ratio "$key" "$who" floor)"
    else
      printf '%-16s' -
    fi
  done
  echo
done

peak=$(cat "$work"/white_space_*.program "$work"/long_*.program | cut -d' ' -f3 | sort -n | tail -n 1)
printf '\npeak resident memory of the program on bulk input: %d KiB\n' "$peak"

if command -v hyperfine >/dev/null; then
  printf '\nstart-up, empty input (hyperfine, 500 runs each):\n'
  startup=()
  for who in "${names[@]}"; do
    command_of "$who"
    startup+=(-n "$who" "${cmd[*]}")
  done
  startup+=(-n static "$static_program")
  PATH="$work/empty-path" "$(command -v hyperfine)" -N -w 20 -r 500 --style basic \
    --export-json "$work/startup.json" "${startup[@]}" 2>/dev/null | grep -E '^(Benchmark|  Time)'
  # The median of each, from the export: "command": name ... "median": seconds.
  awk -F'"' '/"command"/ { name = $4 } /"median"/ { split($3, v, /[:, ]+/); median[name] = v[2] }
    END { for (n in median) if (n != "reference")
      printf "%s/reference, medians: %.2f\n", n, median[n] / median["reference"] }' \
    "$work/startup.json"
fi
