#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The copies of the package's description that stay written by hand, each
# compared with debian/control's (packaging/description.sh), which the
# packages take as it is:
#   - the English manual page's NAME line: "length-converter \- SYNOPSIS";
#   - the README's first paragraph, the synopsis as a sentence, and those
#     after it, the long description (lines wrapped as the README likes).
# The Polish manual page's NAME line is the Polish synopsis itself; the
# RPMs' and the installer's copies are made from these at build time.
#
#   descriptions_test.sh SOURCE_DIR
set -euo pipefail
sources=$1
describe=$sources/packaging/description.sh
failed=0

# differ WHERE EXPECTED ACTUAL: reports a copy that is not the original.
differ() {
  echo "$1 is not debian/control's description:"
  echo "  expected: $2"
  echo "  found:    $3"
  failed=1
}

synopsis=$("$describe" summary en)
page=$sources/docs/length-converter.1.in
name_line=$("$describe" manual "$page") || name_line=""
[[ "$name_line" == "$synopsis" ]] || differ "the NAME line of $page" "$synopsis" "$name_line"

# Paragraphs of text, each on one line, white space collapsed.
paragraphs() {
  awk '
    /^[ \t]*$/ { if (text != "") print text; text = ""; next }
    { gsub(/[ \t]+/, " "); sub(/^ /, ""); sub(/ $/, ""); text = text (text == "" ? "" : " ") $0 }
    END { if (text != "") print text }
  '
}
expected=$( (printf '%s.\n\n' "$("$describe" title en)" && "$describe" long) | paragraphs)
count=$(wc -l <<<"$expected")
# The README's, after its title.
found=$(tail -n +2 "$sources/README.md" | paragraphs | sed -n "1,${count}p")
if [[ "$found" != "$expected" ]]; then
  echo "README.md's first paragraphs are not debian/control's description (-control +README):"
  diff -u <(echo "$expected") <(echo "$found") | tail -n +3 || true
  failed=1
fi

exit "$failed"
