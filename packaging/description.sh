#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The package's description, written once: in English in debian/control
# (its synopsis and long description), in Polish in the NAME line of the
# Polish manual page, its translation. Every other copy is made from these
# (the RPMs' Summary and %description, the Windows shortcut's comment) or
# compared with them by tests/packaging/descriptions_test.sh.
#
#   packaging/description.sh summary en|pl   the synopsis, as written
#   packaging/description.sh title en|pl     the same with a capital letter,
#                                            for a Summary or a comment
#   packaging/description.sh long            the long description, as text:
#                                            paragraphs split by empty lines
#   packaging/description.sh manual PAGE     what a manual page's NAME line
#                                            says after "length-converter \-"
#
# Fails, saying what it looked for, when a file lacks its part.
set -euo pipefail
sources=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: $0 summary|title en|pl, $0 long, or $0 manual PAGE" >&2
  exit 2
}

# The Description field of the binary package's stanza, as deb822 writes
# it: the synopsis on the field's line, the long description on the lines
# that follow, each starting with a space, " ." for an empty line.
control_description() {
  awk '
    /^Package:/ { binary = 1 }
    binary && /^Description:/ { sub(/^Description: */, ""); print; field = 1; next }
    field && /^[ \t]/ { print; next }
    { field = 0 }
  ' "$sources/debian/control"
}

english_summary() {
  local summary
  summary=$(control_description | head -n 1)
  [[ -n $summary ]] || { echo "$0: no Description in debian/control" >&2; exit 1; }
  printf '%s\n' "$summary"
}

# The short description of a manual page: its first section, NAME in any
# language, "length-converter \- TEXT", with the lines of TEXT joined.
manual_summary() {
  local page=$1 summary
  summary=$(awk '
    /^\.SH/ { if (inside) exit; inside = 1; next }
    inside && /^\./ { exit }
    inside { text = text (text == "" ? "" : " ") $0 }
    END { if (sub(/^length-converter \\- /, "", text)) print text }
  ' "$page")
  [[ -n $summary ]] || { echo "$0: no NAME line 'length-converter \\- ...' in $page" >&2; exit 1; }
  printf '%s\n' "$summary"
}

summary() {
  case $1 in
    en) english_summary ;;
    pl) manual_summary "$sources/docs/length-converter.pl.1.in" ;;
    *) usage ;;
  esac
}

case ${1-}:$# in
  summary:2) summary "$2" ;;
  title:2)
    text=$(summary "$2")
    printf '%s\n' "${text^}"
    ;;
  manual:2) manual_summary "$2" ;;
  long:1)
    text=$(control_description | tail -n +2 | sed 's/^ //; s/^\.$//')
    [[ -n $text ]] || { echo "$0: no long description in debian/control" >&2; exit 1; }
    printf '%s\n' "$text"
    ;;
  *) usage ;;
esac
