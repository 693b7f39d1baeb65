#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The whole test suite on further toolchains, one CMake preset each:
#   clang-libcxx  Clang 14 with libc++, -ffast-math among the user's flags
#   sanitize      GCC with AddressSanitizer and UndefinedBehaviorSanitizer
#   mingw         MinGW-w64 static Windows build, its tests run under Wine
#   aarch64       64-bit Arm Linux cross-build, its tests run under qemu-user
#   s390x         IBM Z (big-endian) Linux cross-build, tests under qemu-user
# The variants build side by side and share one budget of
# CMAKE_BUILD_PARALLEL_LEVEL jobs through GNU make's job server. Each writes
# its output to a log, shown in full when it fails; the check fails when any
# variant does.
set -euo pipefail
script="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
cd "$(dirname "$0")/../.."

variants=(mingw aarch64 s390x sanitize clang-libcxx)
log_dir=build/toolchains-logs

# Configures, builds and tests one variant, timing each step; leaves its
# result in $log_dir/<variant>.result.
run_variant() {
  local variant=$1 step start
  local log="$log_dir/$variant.log" result="$log_dir/$variant.result"
  local -a times=()
  for step in configure build test; do
    start=$SECONDS
    local -a command
    case $step in
      configure) command=(cmake --preset "$variant") ;;
      build) command=(cmake --build --preset "$variant") ;;
      test) command=(ctest --preset "$variant") ;;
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

# Creates the Wine prefix the mingw variant's tests run in.
prepare_wine_prefix() {
  local start=$SECONDS
  cmake/wine-run.sh --prepare
  echo "wine prefix ready after $((SECONDS - start)) s"
}

case ${1-} in
  --variant) run_variant "$2"; exit ;;
  --wine-prefix) prepare_wine_prefix; exit ;;
esac

started=$SECONDS
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
rm -rf "$log_dir"
mkdir -p "$log_dir"

# A fresh Wine prefix for this run, removed at the end with its server.
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/length-converter-wine.XXXXXX")
export WINEPREFIX
remove_wine_prefix() {
  cmake/wine-run.sh --stop
  rm -rf "$WINEPREFIX"
}
trap remove_wine_prefix EXIT

# "+" hands make's job server to each variant's build, whose make then runs
# no more jobs than the budget leaves free. The Wine prefix is made first,
# while the first variant builds.
makefile=".PHONY: all wine-prefix ${variants[*]}"$'\n'
makefile+="all: wine-prefix ${variants[*]}"$'\n'
for variant in "${variants[@]}"; do
  makefile+="$variant:"$'\n\t'"+@bash $(printf %q "$script") --variant $variant"$'\n'
done
makefile+="wine-prefix:"$'\n\t'"@bash $(printf %q "$script") --wine-prefix"$'\n'

echo "toolchain variants: ${variants[*]}; $jobs jobs in all; logs in $log_dir/"
status=0
env -u CMAKE_BUILD_PARALLEL_LEVEL -u MAKEFLAGS -u MFLAGS \
  make --no-print-directory -k -j"$jobs" -f - <<<"$makefile" || status=$?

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
