#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Lint: every C++ source must be formatted by .clang-format and pass the
# checks of .clang-tidy. Names each file that fails.
set -euo pipefail
cd "$(dirname "$0")/../.."

mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
if ((${#sources[@]} == 0)); then
  echo "lint: FAILED, git lists no sources"
  exit 1
fi
failed=0

# Every source and script file carries the licence in its first lines.
while read -r file; do
  if ! head -n 3 "$file" | grep -q 'SPDX-License-Identifier: MIT'; then
    echo "no SPDX-License-Identifier line: $file"
    failed=1
  fi
done < <(git ls-files -- '*.cpp' '*.h' '*.c' '*.sh' '*.cmake' '*CMakeLists.txt' '*.mjs' '*.html' .ci/run \
  '*.rc' '*.svg' '*.desktop.in' '*.js' '*.py' '*.nsi' '*.rpmbuild' '*.rpmlintrc' '*.toml' \
  debian/rules debian/tests/dialogues debian/tests/manual-pages tests/e2e/stub/cls)

echo "$(clang-format --version)"
for file in "${sources[@]}"; do
  if ! clang-format --dry-run -Werror "$file" 2>/dev/null; then
    echo "not formatted: $file (run: clang-format -i $file)"
    failed=1
  fi
done

# clang-tidy reads the compile flags of every source, tests and fuzz target
# included, from a clang build tree of its own; configuring is enough,
# nothing is generated.
build_dir=build/lint
mkdir -p "$build_dir"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
  -DCMAKE_CXX_COMPILER=clang++-14 -DLENGTH_CONVERTER_FUZZ=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$build_dir/configure.log" 2>&1 ||
  { cat "$build_dir/configure.log"; exit 1; }

echo "$(clang-tidy --version | grep -i version)"
report_dir=$(mktemp -d)
trap 'rm -rf "$report_dir"' EXIT
# Headers are checked through the sources that include them (HeaderFilterRegex).
# The static analyser, three quarters of the time, follows the paths of the
# program's code; in unit tests its paths run through GoogleTest's macros, so
# they get every other check.
printf '%s\n' "${sources[@]}" | grep '\.cpp$' |
  xargs -P "$(nproc)" -I{} sh -c 'case "$2" in *_test.cpp) checks=-clang-analyzer-* ;; *) checks= ;; esac
    clang-tidy -p "$1" --quiet --warnings-as-errors="*" ${checks:+--checks="$checks"} "$2" \
    >"$3/$(echo "$2" | tr / _).log" 2>&1 || echo "$2" >>"$3/failed"' sh "$build_dir" {} "$report_dir"
if [[ -s "$report_dir/failed" ]]; then
  while read -r file; do
    echo "clang-tidy findings: $file"
    grep -v 'warnings\? generated\.$' "$report_dir/$(echo "$file" | tr / _).log" || true
  done < <(sort "$report_dir/failed")
  failed=1
fi

if ((failed)); then
  echo "lint: FAILED"
  exit 1
fi
echo "lint: ${#sources[@]} files formatted, clang-tidy clean"
