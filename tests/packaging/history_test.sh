#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The history is written once, in CHANGELOG.md: debian/changelog, which dpkg
# needs in the sources, must be what packaging/changelog.sh makes of it,
# entry by entry, and its newest release the version of project().
#
#   history_test.sh SOURCE_DIR PROJECT_VERSION
set -euo pipefail
sources=$1 project_version=$2
failed=0

made=$(mktemp)
trap 'rm -f "$made"' EXIT
"$sources/packaging/changelog.sh" debian >"$made"
if ! difference=$(diff -u "$sources/debian/changelog" "$made"); then
  echo "debian/changelog is not what CHANGELOG.md makes; run packaging/changelog.sh update-debian."
  echo "The difference (-debian/changelog +made from CHANGELOG.md):"
  tail -n +3 <<<"$difference"
  failed=1
fi

newest=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$made")
if [[ "$newest" != "$project_version" ]]; then
  echo "project() in CMakeLists.txt says $project_version; the newest release of CHANGELOG.md is '$newest'"
  failed=1
fi

exit "$failed"
