# SPDX-License-Identifier: MIT
# Sourced by the release files' checks (.ci/checks/4*.sh): where the first
# one, 40-release-files.sh, leaves the release files, and how each check
# counts its problems.
#   work    build/ci-release: the two clones, first/ and second/
#   first   the first clone's dist/, the release files the checks read
#   version the version in their names
cd "$(dirname "${BASH_SOURCE[0]}")/../../.."
work=build/ci-release
first=$work/first/dist

failures=0
fail() {
  echo "$check_name: $*"
  failures=$((failures + 1))
}
# Ends the check: its status, and a line saying what passed.
finish() {
  if ((failures > 0)); then
    echo "$check_name: FAILED ($failures problems)"
    exit 1
  fi
  echo "$check_name: $1"
}

if [[ ${check_name:-} != release-files ]]; then
  [[ -f "$first/SHA256SUMS" ]] || { echo "$check_name: no $first/SHA256SUMS: run .ci/checks/40-release-files.sh first"; exit 1; }
  version=$(dpkg-parsechangelog -l "$work/first/debian/changelog" -S Version)
fi
