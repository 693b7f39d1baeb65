#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser page that 40-release-files.sh made: its module on every
# dialogue that WASI runs (under Node's WASI and the page's host), and the
# very bytes of the page that .ci/checks/30-browser.sh tested in both
# browsers, where that check ran on this checkout; the site zip holds one
# folder of the files the browsers tested from 127.0.0.1, and nothing else.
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

site_zip=$first/length-converter-$version-site.zip
site_folder=length-converter-$version-site
tested_site=build/wasm32-wasi/site
expected_members=$(printf '%s\n' index.html length-converter-192.png length-converter-512.png \
  length-converter.svg manifest.webmanifest service-worker.js | sed "s|^|$site_folder/|")
[[ "$(unzip -Z1 "$site_zip")" == "$expected_members" ]] ||
  fail "$site_zip holds other members than $site_folder/ with the page, manifest, worker and icons: $(unzip -Z1 "$site_zip" | tr '\n' ' ')"
if [[ -d "$tested_site" ]]; then
  rm -rf "$work/site"
  unzip -q -d "$work/site" "$site_zip"
  diff -r "$work/site/$site_folder" "$tested_site" || fail "$site_zip differs from $tested_site, which the browser check tested"
else
  echo "(no $tested_site to compare with: .ci/checks/30-browser.sh makes it)"
fi

finish "the page's module passes the dialogues, and the page and the site are the ones the browsers ran"
