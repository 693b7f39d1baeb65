#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release files, made for the checks after this one (41-deb.sh,
# 42-tarballs-zip.sh, 43-page.sh), which read them from build/ci-release/first/dist:
#   - tools/dist.sh in two fresh clones of HEAD, one after the other: every
#     file must be the same to the byte (diffoscope shows how they differ,
#     where it is installed), though the first clone holds an untracked
#     file and the second builds its .deb without running the tests; with
#     a committed file changed, dist.sh must refuse;
#   - the version is written once, in project(), and named again by
#     debian/changelog, as dpkg needs it: the two agree, CHANGELOG.md has
#     its section, the README's install table names it, and every file's
#     name holds it;
#   - the archives' members come in byte order; the source tarball holds
#     the committed files, and they configure where git finds no repository;
#   - both manual pages name the version and its date in CHANGELOG.md and
#     render without a warning, the Polish one on the UTF-8 and on the ASCII
#     device (man in the C locale).
set -euo pipefail
check_name=release-files
source "$(dirname "$0")/lib/release.sh"
repository=$PWD

rm -rf "$work"
mkdir -p "$work"
for clone in first second; do
  git clone --quiet "$repository" "$work/$clone"
done

# A change to a committed file stops dist.sh before it builds anything.
echo "a change" >>"$work/first/README.md"
if refusal=$(cd "$work/first" && tools/dist.sh 2>&1); then
  fail "tools/dist.sh made a release of a changed README.md"
elif ! grep -q 'README\.md' <<<"$refusal"; then
  fail "tools/dist.sh refused a changed README.md without naming it: $refusal"
fi
git -C "$work/first" checkout --quiet README.md
# An untracked file must leave every release file as it is.
echo "notes" >"$work/first/my-notes.txt"

# The second clone's amd64 package skips the tests its build would run,
# which the first clone's build has run: the same bytes either way.
for clone in first second; do
  echo "--- tools/dist.sh in $work/$clone"
  skip_tests=()
  [[ $clone == second ]] && skip_tests=(DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck)
  # The log outside the clone.
  (cd "$work/$clone" && env "${skip_tests[@]}" tools/dist.sh) >"$work/$clone.log" 2>&1 ||
    { cat "$work/$clone.log"; exit 1; }
done
second=$work/second/dist
cat "$first/SHA256SUMS"
if ! cmp -s "$first/SHA256SUMS" "$second/SHA256SUMS"; then
  fail "the two builds differ:"
  diff "$first/SHA256SUMS" "$second/SHA256SUMS" || true
  while read -r _ file; do
    cmp -s "$first/$file" "$second/$file" && continue
    if command -v diffoscope >/dev/null; then
      diffoscope "$first/$file" "$second/$file" || true
    else
      echo "(diffoscope is not installed: no account of how $file differs)"
    fi
  done <"$first/SHA256SUMS"
else
  echo "$check_name: both builds are the same to the byte"
fi

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
project_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/first/build/dist-static-x86_64/CMakeCache.txt")
[[ "$project_version" == "$version" ]] ||
  fail "project() in CMakeLists.txt says $project_version, debian/changelog $version"
release_date=$(sed -En "s/^## \[${version//./\\.}\] - ([0-9]{4}-[0-9]{2}-[0-9]{2})\$/\1/p" CHANGELOG.md)
[[ -n "$release_date" ]] || fail "CHANGELOG.md has no section '## [$version] - YYYY-MM-DD'"
# The README's install table names the release files of this version.
readme_versions=$(grep -o 'length-converter[-_][0-9][0-9.]*[0-9]' README.md | sed 's/^length-converter[-_]//' | sort -u)
[[ "$readme_versions" == "$version" ]] ||
  fail "README.md names release files of version '${readme_versions//$'\n'/, }', not $version"
for file in length-converter_${version}_amd64.deb length-converter_${version}_arm64.deb \
  length-converter-${version}-linux-x86_64.tar.gz length-converter-${version}-linux-aarch64.tar.gz \
  length-converter-${version}-win64.zip length-converter-${version}.tar.gz \
  length-converter-${version}.html length-converter-${version}-site.zip; do
  grep -q "  $file\$" "$first/SHA256SUMS" || fail "SHA256SUMS does not list $file"
done

# Two builds on one file system may list folders alike; the order must not
# depend on that.
for archive in "$first"/*.zip "$first"/*-linux-*.tar.gz; do
  if [[ $archive == *.zip ]]; then
    members=$(unzip -Z1 "$archive")
  else
    members=$(tar -tzf "$archive")
  fi
  [[ "$members" == "$(LC_ALL=C sort <<<"$members")" ]] || fail "$archive: members not in sorted order"
done

# The source tarball: the committed files and the commit's date, nothing
# else (not the untracked file); unpacked where no git repository is, they
# configure.
source_name=length-converter-$version
source_tarball=$first/$source_name.tar.gz
expected_sources=$( (git -C "$work/first" ls-files && echo SOURCE_DATE_EPOCH) | sed "s|^|$source_name/|" | LC_ALL=C sort)
actual_sources=$(tar -tzf "$source_tarball" | grep -v '/$' | LC_ALL=C sort)
if [[ "$actual_sources" != "$expected_sources" ]]; then
  fail "$source_tarball holds other files than the commit's:"
  diff <(echo "$expected_sources") <(echo "$actual_sources") || true
fi
[[ "$(tar -xzOf "$source_tarball" "$source_name/SOURCE_DATE_EPOCH")" == "$(git -C "$work/first" log -1 --format=%ct)" ]] ||
  fail "$source_tarball: SOURCE_DATE_EPOCH is not the commit's time"
export_dir=$work/export
mkdir "$export_dir"
tar -xzf "$source_tarball" -C "$export_dir"
if ! configure_log=$(cd "$export_dir" && GIT_CEILING_DIRECTORIES="$PWD" \
  cmake -S "$source_name" -B build -DBUILD_TESTING=OFF 2>&1); then
  fail "the sources do not configure outside a git repository:"$'\n'"$configure_log"
fi

# Both manual pages as installed, with the version and date filled in. The Polish
# page is UTF-8 (groff -k reads it through preconv, as man does).
tree=$work/first/build/dist-static-x86_64
for page in length-converter.1 length-converter.pl.1; do
  manual=$tree/$page
  grep -q "^\.TH [^ ]* 1 @LENGTH_CONVERTER_RELEASE_DATE@ \"length-converter @PROJECT_VERSION@\"" "docs/$page.in" ||
    fail "docs/$page.in does not take the version and its date from the build in its .TH line"
  grep -q "^\.TH [^ ]* 1 $release_date \"length-converter $version\"" "$manual" ||
    fail "$manual does not name $version of $release_date"
  devices=(ascii)
  [[ $page == *.pl.1 ]] && devices=(utf8 ascii)
  for device in "${devices[@]}"; do
    groff_messages=$(groff -man -ww -z -k "-T$device" "$manual" 2>&1) || fail "groff -T$device failed on $manual"
    [[ -z "$groff_messages" ]] || fail "groff -T$device warns on $manual:"$'\n'"$groff_messages"
  done
  mandoc_messages=$(mandoc -Tlint "$manual" 2>&1) || fail "mandoc -Tlint rejects $manual"
  [[ -z "$mandoc_messages" ]] || fail "mandoc warns on $manual:"$'\n'"$mandoc_messages"
done
iconv -f UTF-8 -t UTF-8 "$tree/length-converter.pl.1" >/dev/null || fail "the Polish manual page is not UTF-8"

finish "the release files are the same from both clones, version $version"
