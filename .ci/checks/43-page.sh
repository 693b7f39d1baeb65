#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser page that 40-release-files.sh made: its module on every
# dialogue that WASI runs (under Node's WASI and the page's host), and the
# very bytes of the page that .ci/checks/30-browser.sh tested in both
# browsers, where that check ran on this checkout.
set -euo pipefail
check_name=page
source "$(dirname "$0")/lib/release.sh"

page=$first/length-converter-$version.html
tested=build/wasm32-wasi/length-converter-$version.html
log=$work/page-tests.log
echo "--- $page: $(stat -c %s "$page") bytes"
if ! LENGTH_CONVERTER_WASM_BUILD="$work/first/build/dist-wasm" node --test web/wasi.test.mjs >"$log" 2>&1; then
  cat "$log"
  fail "the page's module fails the dialogues"
fi
grep -E '^# (pass|fail)' "$log"
if [[ -f "$tested" ]]; then
  cmp -s "$page" "$tested" || fail "$page differs from $tested, which the browser check tested"
else
  echo "(no $tested to compare with: .ci/checks/30-browser.sh makes it)"
fi

finish "the page's module passes the dialogues, and the page is the one the browsers ran"
