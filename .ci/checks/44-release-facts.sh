#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release files that 40-release-files.sh made tell one story: the
# description and the history each packaging format carries, read by that
# format's own tools, must be the same.
#   - each RPM's Summary is the .deb's synopsis (dpkg-deb) with a capital
#     letter, and its %description starts with the .deb's long description;
#   - each RPM's %changelog holds the .deb's changelog (dpkg-parsechangelog
#     of the packaged one): the same versions, dates and items, entry by
#     entry, each signed by the .deb's maintainer.
# The installer's shortcut comment is read under Wine by 45-windows-installer.sh.
set -euo pipefail
check_name=release-facts
source "$(dirname "$0")/lib/release.sh"
deb=$first/length-converter_${version}_amd64.deb
[[ -f "$deb" ]] || { fail "no $deb"; finish ""; }

# The .deb's description as dpkg reads it: the synopsis, then the long
# description with its leading space gone and " ." as an empty line.
description=$(dpkg-deb -f "$deb" Description)
synopsis=$(head -n 1 <<<"$description")
long=$(tail -n +2 <<<"$description" | sed 's/^ //; s/^\.$//')

maintainer=$(dpkg-deb -f "$deb" Maintainer)

# The .deb's changelog, each entry as "VERSION DATE" and its items, the
# marks of Debian's layout taken off ("  * Added:" is "Added:", an item's
# lines lose their four spaces).
deb_history=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/length-converter/changelog.gz |
  gzip -dc | dpkg-parsechangelog -l - --all --format rfc822 |
  awk '
    /^Version: / { version = $2 }
    /^Date: / { sub(/^Date: /, ""); date = $0 }
    /^Changes:/ { changes = 1; next }
    changes && /^ / {
      line = substr($0, 2)
      if (line == ".") next
      if (line ~ /^[^ ]/) { print "=" version " " date; next }
      if (sub(/^  \* /, "", line)) { print line; next }
      sub(/^    /, "", line); print line; next
    }
    { changes = 0 }
  ' | while IFS= read -r line; do
    if [[ $line == =* ]]; then
      read -r entry_version entry_date <<<"${line#=}"
      echo "=$entry_version $(LC_ALL=C date -u -d "$entry_date" +%F)"
    else
      echo "$line"
    fi
  done)

for rpm in "$first"/length-converter-"$version"-1.{x86_64,aarch64}.rpm; do
  [[ -f "$rpm" ]] || { fail "no $rpm"; continue; }
  summary=$(rpm -qp --qf '%{SUMMARY}' "$rpm")
  [[ "$summary" == "${synopsis^}" ]] ||
    fail "$rpm: Summary '$summary', the .deb's synopsis '$synopsis'"
  rpm_description=$(rpm -qp --qf '%{DESCRIPTION}' "$rpm")
  [[ "$rpm_description" == "$long"* ]] ||
    fail "$rpm: %description does not start with the .deb's long description:"$'\n'"$rpm_description"

  # The RPM's entries: "PACKAGER - VERSION-1" (the packager the .deb's
  # maintainer) and the day, then "- Added:" and items indented by two.
  rpm_history=$(LC_ALL=C rpm -qp --qf '[=%{CHANGELOGNAME}|%{CHANGELOGTIME:date}\n%{CHANGELOGTEXT}\n]' "$rpm" |
    while IFS= read -r line; do
      if [[ $line == =* ]]; then
        entry=${line%%|*}
        packager=${entry#=}
        packager=${packager% - *}
        [[ "$packager" == "$maintainer" ]] || echo "(packager '$packager', not '$maintainer')"
        echo "=${entry##* - }" | sed 's/-1$//' | tr -d '\n'
        echo " $(LC_ALL=C date -u -d "${line#*|}" +%F)"
      elif [[ $line =~ ^-\ (.*:)$ ]]; then
        echo "${BASH_REMATCH[1]}"
      else
        echo "${line#  }"
      fi
    done)
  if [[ "$rpm_history" != "$deb_history" ]]; then
    fail "$rpm: %changelog differs from the .deb's changelog (-deb +rpm):"
    diff -u <(echo "$deb_history") <(echo "$rpm_history") | tail -n +3 | head -n 40 || true
  fi
done

finish "the RPMs carry the .deb's description and history"
