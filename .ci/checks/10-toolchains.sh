#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole test suite on further toolchains, one CMake preset each:
#   clang-libcxx  Clang 14 with libc++, -ffast-math among the user's flags
#   sanitize      GCC with AddressSanitizer and UndefinedBehaviorSanitizer
#   mingw         MinGW-w64 static Windows build, its tests run under Wine,
#                 then its console screens on a pseudo-terminal
#   aarch64       64-bit Arm Linux cross-build, its tests run under qemu-user
#   s390x         IBM Z (big-endian) Linux cross-build, tests under qemu-user
# The variants run side by side, as many at a time as the budget of
# CMAKE_BUILD_PARALLEL_LEVEL jobs allows (xargs -P), each building with the
# whole budget: most of a variant's test time is one emulated process at a
# time, which leaves the other variants room to build, and the last variant,
# left alone, keeps every core busy. Each writes its output to
# a log, shown in full when it fails; the check fails when any variant does.
set -euo pipefail
script="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
cd "$(dirname "$0")/../.."

# Longest first, so that the last to start is one of the shortest.
variants=(aarch64 s390x mingw clang-libcxx sanitize)
log_dir=build/toolchains-logs

# The Windows build's console screens: the host test build's terminal tests
# drive the .exe under Wine on a pseudo-terminal. The README's test command
# has built them in CI; they are built (or brought up to date) here too.
run_windows_console_tests() {
  if [[ ! -f build/test/CMakeCache.txt ]]; then cmake --preset test || return 1; fi
  cmake --build --preset test --target terminal_test || return 1
  local output status=0
  output=$(LENGTH_CONVERTER_WINDOWS_PROGRAM="$PWD/build/mingw/length-converter.exe" \
    build/test/tests/terminal/terminal_test --gtest_filter='OnAWindowsConsole.*' 2>&1) ||
    status=$?
  echo "$output"
  # A skip here would pass with nothing checked.
  if grep -q '^\[  SKIPPED \]' <<<"$output"; then
    echo "the Windows console tests were skipped"
    return 1
  fi
  return "$status"
}

# Configures, builds and tests one variant, timing each step; leaves its
# result in $log_dir/<variant>.result.
run_variant() {
  local variant=$1 step start
  local log="$log_dir/$variant.log" result="$log_dir/$variant.result"
  local -a times=() steps=(configure build test)
  [[ $variant == mingw ]] && steps+=(console)
  for step in "${steps[@]}"; do
    start=$SECONDS
    local -a command
    case $step in
      configure) command=(cmake --preset "$variant") ;;
      build) command=(cmake --build --preset "$variant") ;;
      test) command=(ctest --preset "$variant") ;;
      console) command=(run_windows_console_tests) ;;
    esac
    echo "\$ ${command[*]}" >>"$log"
    if ! "${command[@]}" >>"$log" 2>&1; then
      times+=("$step FAILED after $((SECONDS - start)) s")
      echo "FAILED ($step): ${times[*]}" >"$result"
      return 1
    fi
    times+=("$step $((SECONDS - start)) s,")
  done
  echo "ok: ${times[*]} $(grep -E 'tests passed' "$log" | tail -n 1)" >"$result"
}

if [[ ${1-} == --variant ]]; then
  run_variant "$2"
  exit
fi

started=$SECONDS
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
at_a_time=$((jobs < ${#variants[@]} ? jobs : ${#variants[@]}))
rm -rf "$log_dir"
mkdir -p "$log_dir"

# A fresh Wine prefix for this run, made while the variants build (the
# mingw tests wait for it) and removed at the end with its server.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/length-converter-wine.XXXXXX")
export WINEPREFIX
remove_wine_prefix() {
  cmake/wine-run.sh --stop
  rm -rf "$WINEPREFIX"
}
trap remove_wine_prefix EXIT
cmake/wine-run.sh --prepare >"$log_dir/wine-prefix.log" 2>&1 &
wine_prefix=$!

echo "toolchain variants: ${variants[*]}; $jobs jobs in all, $at_a_time variants at a time;" \
  "logs in $log_dir/"
status=0
printf '%s\n' "${variants[@]}" |
  CMAKE_BUILD_PARALLEL_LEVEL=$jobs \
    xargs -P "$at_a_time" -I '{}' bash "$script" --variant '{}' || status=$?
if ! wait "$wine_prefix"; then
  echo "=== the Wine prefix could not be made"
  cat "$log_dir/wine-prefix.log"
  status=1
fi

for variant in "${variants[@]}"; do
  result=$(cat "$log_dir/$variant.result" 2>/dev/null || echo "FAILED: no result")
  if [[ $result != ok:* ]]; then
    echo "=== log of toolchain variant $variant"
    cat "$log_dir/$variant.log" 2>/dev/null || true
    status=1
  fi
done
for variant in "${variants[@]}"; do
  printf '%-13s %s\n' "$variant" "$(cat "$log_dir/$variant.result" 2>/dev/null || echo "FAILED: no result")"
done
echo "toolchain variants took $((SECONDS - started)) s in all"
if ((status != 0)); then
  echo "toolchain check FAILED" >&2
fi
exit "$status"
