#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the number reader's fuzz target with clang and fuzzes it for a
# minute from the committed seed corpus. A crash, a sanitizer report or a
# difference from libstdc++'s own extraction fails the check; the input that
# caused it is kept in build/ci-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/ci-fuzz

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DLENGTH_CONVERTER_FUZZ=ON -DLENGTH_CONVERTER_WARNINGS_AS_ERRORS=ON
cmake --build "$build" --target read_number_fuzzer

mkdir -p "$build/corpus" "$build/artifacts"
log="$build/fuzz.log"
# New inputs go to the first directory; the committed seeds stay as they are.
if ! "$build/fuzz/read_number_fuzzer" -max_total_time=60 -max_len=4096 -timeout=25 \
  -dict=fuzz/read_number.dict -print_final_stats=1 -artifact_prefix="$build/artifacts/" \
  "$build/corpus" fuzz/corpus >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "fuzzing failed; inputs kept in $build/artifacts/:" >&2
  ls -l "$build/artifacts" >&2
  exit 1
fi
grep -E '^(Done|stat::)' "$log"
