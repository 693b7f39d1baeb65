#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser page, length-converter-<version>.html:
#   - the wasm32-wasi preset builds the WebAssembly module (the host's
#     headers out of reach, Asyncify on the read of standard input) and
#     assembles the page (web/assemble.mjs);
#   - Node's test runner: the line discipline, the screen's reading of the
#     output, and the module on the e2e dialogues under Node's own WASI and
#     under the page's host, every read suspended (web/line-discipline.test.mjs,
#     web/screen-text.test.mjs, web/wasi.test.mjs);
#   - the page from file:// in Debian's Chromium and Firefox ESR, headless,
#     both required, with axe-core in each state, and the site folder
#     (build/wasm32-wasi/site/) served from 127.0.0.1 (web/browser.test.mjs);
#     screenshots in build/wasm32-wasi/browser-screenshots/.
# Needs web/node_modules: npm ci in web/, as .ci/run does first.
set -euo pipefail
cd "$(dirname "$0")/../.."

timed() {
  local start=$SECONDS
  "$@"
  echo "--- took $((SECONDS - start)) s: $*"
}

timed cmake --workflow --preset wasm32-wasi
timed node --test web/line-discipline.test.mjs web/screen-text.test.mjs web/wasi.test.mjs
LENGTH_CONVERTER_REQUIRE_BROWSERS=1 timed node --test web/browser.test.mjs
ls -l build/wasm32-wasi/length-converter-*.html build/wasm32-wasi/site/ build/wasm32-wasi/browser-screenshots/
