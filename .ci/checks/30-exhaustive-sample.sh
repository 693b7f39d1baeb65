#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the number text and the too-small decisions of the report on about a
# million single-precision values: every 4093rd bit pattern (an odd stride,
# so the low fraction bits vary too) and the edge values. The full set of
# 4.28 billion takes far longer and is run by hand (see the README).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset test >/dev/null
cmake --build --preset test --target number_text_exhaustive
build/test/tools/number_text_exhaustive --stride 4093
