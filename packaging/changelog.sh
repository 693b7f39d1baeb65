#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The history of the releases is written once, in CHANGELOG.md (Keep a
# Changelog); the packages' changelogs are made from it:
#
#   packaging/changelog.sh rpm PACKAGER    the RPMs' %changelog entries
#   packaging/changelog.sh debian          what debian/changelog must hold
#   packaging/changelog.sh update-debian   writes that into debian/changelog
#
# Each "## [X.Y.Z] - YYYY-MM-DD" section becomes one entry, newest first as
# in CHANGELOG.md, its "### Added" and the like an item with the section's
# bullets under it; "Unreleased", comments, empty lines and link
# definitions are left out. dpkg needs debian/changelog in the sources, so
# it is committed, and tests/packaging/history_test.sh fails while it is not
# what this script makes. Its entries' last lines (maintainer and time,
# Debian's own facts) are kept where the entry's date is still the
# section's; a new entry gets debian/control's maintainer at midnight UTC
# of its date.
set -euo pipefail
sources=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  echo "usage: $0 rpm PACKAGER | debian | update-debian" >&2
  exit 2
}

# The sections of CHANGELOG.md as records, one a line:
#   release VERSION DATE / kind KIND / item LINE-AS-WRITTEN
releases() {
  local line heading='^## \[([0-9]+\.[0-9]+\.[0-9]+)\] - ([0-9]{4}-[0-9]{2}-[0-9]{2})$'
  local in_release=false in_comment=false
  while IFS= read -r line; do
    if $in_comment || [[ $line == '<!--'* ]]; then
      in_comment=true
      [[ $line == *'-->'* ]] && in_comment=false
    elif [[ $line =~ $heading ]]; then
      echo "release ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
      in_release=true
    elif [[ $line == '## '* ]]; then
      in_release=false
    elif ! $in_release || [[ -z $line || $line =~ ^\[[^]]+\]:\  ]]; then
      continue
    elif [[ $line =~ ^'### '(.+)$ ]]; then
      echo "kind ${BASH_REMATCH[1]}"
    else
      echo "item $line"
    fi
  done <"$sources/CHANGELOG.md"
}

# rpm_changelog PACKAGER: a "%" would start a macro in rpmbuild's recipe:
# it is doubled.
rpm_changelog() {
  local packager=$1 record fields first=true
  while IFS= read -r record; do
    case $record in
      release\ *)
        read -ra fields <<<"$record"
        $first || echo
        first=false
        echo "* $(LC_ALL=C date -u -d "${fields[2]}" '+%a %b %d %Y') $packager - ${fields[1]}-1"
        ;;
      kind\ *) echo "- ${record#kind }:" ;;
      item\ *)
        record=${record#item }
        echo "  ${record//%/%%}"
        ;;
    esac
  done < <(releases)
}

# control_field NAME: a one-line field of debian/control's first stanza.
control_field() {
  sed -n "s/^$1: //p" "$sources/debian/control" | head -n 1
}

# The last line of each entry of the committed debian/changelog, as
# "VERSION TRAILER", where there is one.
debian_trailers() {
  [[ -f "$sources/debian/changelog" ]] || return 0
  awk '
    /^[^ ]/ { version = $2; gsub(/[()]/, "", version) }
    /^ -- / { print version " " $0 }
  ' "$sources/debian/changelog"
}

# trailer VERSION DATE: the entry's kept last line, or a new one.
trailer() {
  local version=$1 date=$2 line kept_date
  line=$(awk -v version="$version" '$1 == version { sub(/^[^ ]+ /, ""); print; exit }' \
    <<<"$trailers")
  if [[ -n $line ]]; then
    # " -- NAME <ADDRESS>  Day, DD Mon YYYY HH:MM:SS +ZZZZ": the date as
    # written, in the entry's own zone.
    kept_date=$(awk '{ print $(NF - 4), $(NF - 3), $(NF - 2) }' <<<"${line##*>  }")
    if [[ "$(LC_ALL=C date -u -d "$kept_date" +%F 2>/dev/null)" == "$date" ]]; then
      echo "$line"
      return
    fi
  fi
  echo " -- $(control_field Maintainer)  $(LC_ALL=C date -u -d "$date" -R)"
}

debian_changelog() {
  local source record fields first=true version="" date=""
  source=$(control_field Source)
  trailers=$(debian_trailers)
  end_entry() {
    [[ -n $version ]] || return 0
    echo
    trailer "$version" "$date"
  }
  while IFS= read -r record; do
    case $record in
      release\ *)
        end_entry
        read -ra fields <<<"$record"
        version=${fields[1]} date=${fields[2]}
        $first || echo
        first=false
        echo "$source ($version) unstable; urgency=medium"
        echo
        ;;
      kind\ *) echo "  * ${record#kind }:" ;;
      item\ *) echo "    ${record#item }" ;;
    esac
  done < <(releases)
  end_entry
}

case ${1-}:$# in
  rpm:2) rpm_changelog "$2" ;;
  debian:1) debian_changelog ;;
  update-debian:1)
    # Made in full before debian/changelog, whose last lines it reads, is
    # replaced.
    new=$(mktemp "$sources/debian/changelog.XXXXXX")
    trap 'rm -f "$new"' EXIT
    debian_changelog >"$new"
    chmod 644 "$new"
    mv "$new" "$sources/debian/changelog"
    ;;
  *) usage ;;
esac
