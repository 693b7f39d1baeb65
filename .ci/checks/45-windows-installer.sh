#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer that 40-release-files.sh made, installed, used and
# removed under Wine as Windows does it, in a fresh prefix of its own:
#   - its manifest asks for no administrator;
#   - an older version's installer (made here with a lower version) in
#     Polish, then this one's in English over it, both silent (/S): the
#     files compared with the zip's, every Windows dialogue through the
#     installed program, the Start-menu shortcut (lnkinfo), the uninstall
#     entry's values (reg query; one entry, under HKCU only);
#   - the older one again: refused under /S (exit status 2, nothing
#     changed), installed with /ALLOWDOWNGRADE;
#   - this one while the installed uninstaller fails: stopped, nothing
#     changed;
#   - this one into another folder (/D=, a name with a space): the first
#     folder gone, uninstaller and all, one entry naming the new folder;
#   - the silent uninstall by the entry's QuietUninstallString; then nothing
#     left in the registry or on drive C: that the fresh prefix had not, but
#     the user's program folder, which other programs share, and the
#     uninstaller's own copy in %TEMP%, which it runs from and which Windows
#     is asked to delete at the next restart.
set -euo pipefail
check_name=windows-installer
source "$(dirname "$0")/lib/release.sh"

release=$work/first
dist=$first
maintainer=$(sed -n 's/^Maintainer: //p' "$release/debian/control")
# The shortcut's comment is the package's synopsis with a capital letter.
read_summaries
setup_name=length-converter-$version-windows-x86_64-setup.exe
grep -q "  $setup_name\$" "$dist/SHA256SUMS" || fail "SHA256SUMS does not list $setup_name"
(cd "$dist" && grep -E -- '-setup\.exe$' SHA256SUMS | sha256sum --check --quiet) ||
  fail "SHA256SUMS does not match the installer"
start_scratch

# wine_in LOCALE PROGRAM [ARGUMENTS...]: PROGRAM under Wine on a system in
# LOCALE, whatever locale the check was started in (pl_PL.UTF-8 is the one
# start_scratch generates). Wine joins the arguments with spaces, quoting
# only those that hold one.
wine_in() {
  local -a locale=(LC_ALL="$1")
  [[ $1 == pl_PL.UTF-8 ]] && locale+=(LOCPATH="$root/locales")
  env -u LANGUAGE -u LOCPATH "${locale[@]}" cmake/wine-run.sh "${@:2}"
}

# registry_value KEY NAME: the value NAME of KEY as reg query shows it, a
# DWORD in decimal. Returns 1 when there is no such value.
registry_value() {
  local shown line type data
  shown=$(cmake/wine-run.sh reg query "$1" /v "$2" 2>/dev/null | tr -d '\r') || return 1
  while IFS= read -r line; do
    [[ $line =~ ^"    $2    "(REG_[A-Z_]+)"    "(.*)$ ]] || continue
    type=${BASH_REMATCH[1]} data=${BASH_REMATCH[2]}
    # Only hexadecimal digits reach the arithmetic, which would run a
    # command named in anything else.
    if [[ $type == REG_DWORD && $data =~ ^0x[0-9a-fA-F]+$ ]]; then
      echo $((data))
    else
      echo "$data"
    fi
    return 0
  done <<<"$shown"
  return 1
}

# The keys under Settings > Apps' list of the user's programs, one a line.
uninstall_entries() {
  cmake/wine-run.sh reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null |
    tr -d '\r' | grep -F 'HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\' || true
}

# shortcut_field FILE FIELD: a field of the Windows shortcut FILE as lnkinfo
# names it (Local path, Description, Working directory, Command line
# arguments). Returns 1 when FILE is no shortcut or has no such field, but
# for the arguments, whose absence is none.
shortcut_field() {
  local shown
  shown=$(lnkinfo "$1" 2>/dev/null) || return 1
  sed -n "s/^\t$2\t*: //p" <<<"$shown" | grep '' || [[ $2 == "Command line arguments" ]]
}
# The shortcut's ShowCommand, the 32-bit little-endian field at byte 60 of
# its header ([MS-SHLLINK] 2.1): lnkinfo 20181227 shows 0 for every value.
shortcut_show_command() {
  local -a bytes
  read -r -a bytes <<<"$(od -An -v -tu1 -j60 -N4 "$1")"
  echo $((bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24))
}

# What a Windows path names in the prefix.
host_path() {
  local path=${1#[Cc]:\\}
  echo "$WINEPREFIX/drive_c/${path//\\//}"
}

# One lower than VERSION (X.Y.Z): the last non-zero part less one.
lower_version() {
  local major minor patch
  IFS=. read -r major minor patch <<<"$1"
  if ((patch > 0)); then
    echo "$major.$minor.$((patch - 1))"
  elif ((minor > 0)); then
    echo "$major.$((minor - 1)).0"
  else
    echo "$((major - 1)).0.0"
  fi
}

# A registry file without the times Wine writes with each key.
registry_without_times() { sed -E 's/^(\[.*\]) [0-9]+$/\1/; /^#time=/d' "$1"; }

# The files on drive C:, in byte order.
drive_c_files() { (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort); }

setup=$dist/$setup_name
zip=$dist/length-converter-$version-win64.zip
[[ -f $setup && -f $zip ]] || { fail "no $setup or $zip"; finish; }
echo "--- $setup"
[[ "$(x86_64-w64-mingw32-objdump -f "$setup")" == *"file format pei-x86-64"* ]] ||
  fail "$setup is not a 64-bit Windows program"
# Windows elevates a program named like a setup that has no manifest;
# one that asks for the caller's rights runs with them, with no prompt.
grep -aq '<requestedExecutionLevel level="asInvoker"' "$setup" ||
  fail "$setup does not ask to run with the user's own rights"

unzip -q "$zip" -d "$root/zip"
files=$root/zip/length-converter-$version-win64
# The older version: the same files but an older README.txt.
old_version=$(lower_version "$version")
old_stage=$root/old-stage
old_setup=$root/old-setup.exe
cp -R "$files" "$old_stage"
echo "the README.txt of $old_version" >>"$old_stage/README.txt"
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) packaging/windows/make-setup.sh "$old_stage" \
  "$old_setup" "$old_version" "${maintainer% <*}"

# The fresh prefix, and where Windows keeps what a user installs.
folders=$(cmake/wine-run.sh cmd.exe /c 'echo %LOCALAPPDATA%& echo %APPDATA%& echo %TEMP%' | tr -d '\r')
{ read -r local_appdata && read -r appdata && read -r temp; } <<<"$folders"
cmake/wine-run.sh --stop
fresh=$root/fresh
mkdir "$fresh"
cp "$WINEPREFIX"/*.reg "$fresh/"
drive_c_files >"$fresh/drive_c.txt"

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\length-converter'
user_programs=$local_appdata\\Programs
location=$user_programs\\length-converter
installed=$(host_path "$location")
shortcut=$(host_path "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\length-converter.lnk")
# installed_is VERSION STAGE: whether the entry names VERSION and the folder
# holds the files staged for it in STAGE.
installed_is() {
  [[ "$(registry_value "$key" DisplayVersion)" == "$1" ]] && cmp -s "$installed/README.txt" "$2/README.txt"
}

# The older version, in Polish where the system's language is Polish.
wine_in pl_PL.UTF-8 "$old_setup" /S || fail "the older installer failed"
[[ "$(registry_value "$key" DisplayVersion)" == "$old_version" ]] ||
  fail "the older installer made no entry for $old_version"
cmp -s "$installed/README.txt" "$old_stage/README.txt" || fail "the older installer's README.txt is not there"
[[ "$(shortcut_field "$shortcut" Description)" == "${comment_pl^}" ]] ||
  fail "the installer is not in Polish on a Polish system"

# This version over it, in English.
wine_in C.UTF-8 "$setup" /S || fail "the installer failed"
entries=$(uninstall_entries)
[[ $entries == "${key/#HKCU/HKEY_CURRENT_USER}" ]] ||
  fail "not one uninstall entry, length-converter's: $entries"
# Wine writes its registry files when its server ends.
cmake/wine-run.sh --stop
! grep -qi 'length-converter' "$WINEPREFIX/system.reg" ||
  fail "the installer wrote to the machine's registry (HKLM), not only the user's"

# The files: the zip's, and the uninstaller.
[[ "$(cd "$installed" && echo *)" == "LICENSE.txt README.txt length-converter.exe uninstall.exe" ]] ||
  fail "$location holds $(cd "$installed" && echo *)"
# Dated with the release, as the installer stores them: to two seconds,
# which is all makensis keeps (epoch 1797795073 installs as 1797795072).
epoch=$(git -C "$release" log -1 --format=%ct)
for file in LICENSE.txt README.txt length-converter.exe; do
  cmp -s "$installed/$file" "$files/$file" || fail "the installed $file differs from the zip's"
  dated=$(stat -c %Y "$installed/$file")
  ((dated == epoch || dated == epoch - 1)) || fail "the installed $file is dated $dated, not $epoch"
done

# Settings > Apps' entry.
bytes=$(find "$installed" -type f -printf '%s\n' | awk '{ total += $1 } END { print total }')
for expected in "DisplayName=length-converter" "DisplayVersion=$version" \
  "Publisher=${maintainer% <*}" "DisplayIcon=$location\\length-converter.exe" "InstallLocation=$location" \
  "UninstallString=\"$location\\uninstall.exe\"" "QuietUninstallString=\"$location\\uninstall.exe\" /S" \
  "NoModify=1" "NoRepair=1" "EstimatedSize=$((bytes / 1024))"; do
  name=${expected%%=*}
  value=$(registry_value "$key" "$name") || value="(none)"
  [[ "$name=$value" == "$expected" ]] || fail "uninstall entry: $name is '$value', expected '${expected#*=}'"
done

# The Start-menu shortcut: the program, in a normal window (SW_SHOWNORMAL),
# started in its folder, with no arguments; a console program, which
# Windows opens in a console.
lnkinfo "$shortcut" | sed -n '/^Link information:/,/^$/p' || fail "lnkinfo cannot read $shortcut"
for expected in "Local path=$location\\length-converter.exe" "Working directory=$location" \
  "Description=${comment_en^}" \
  "Command line arguments="; do
  name=${expected%%=*}
  value=$(shortcut_field "$shortcut" "$name") || value="(none)"
  [[ "$name=$value" == "$expected" ]] || fail "the shortcut's $name is '$value', expected '${expected#*=}'"
done
show=$(shortcut_show_command "$shortcut")
((show == 1)) || fail "the shortcut opens its window with ShowCommand $show, not 1 (normal)"
[[ "$(x86_64-w64-mingw32-objdump -p "$installed/length-converter.exe")" == *$'\nSubsystem'*"(Windows CUI)"* ]] ||
  fail "the shortcut's program is not a console program"

tests/e2e/run_dialogues.sh "the installed program under Wine" windows "$installed/length-converter.exe" \
  "$PWD/cmake/wine-run.sh" || fail "the installed program fails its dialogues under Wine"

# The older version over this one: not silently, and then only when told.
status=0
wine_in C.UTF-8 "$old_setup" /S || status=$?
((status == 2)) || fail "the older installer under /S exited with $status, not 2 (refused)"
installed_is "$version" "$files" || fail "the refused older installer changed the installed version"
wine_in C.UTF-8 "$old_setup" /S /ALLOWDOWNGRADE || fail "the older installer with /ALLOWDOWNGRADE failed"
installed_is "$old_version" "$old_stage" ||
  fail "the older installer with /ALLOWDOWNGRADE did not install $old_version"

# An installed uninstaller that fails stops the install before it changes
# anything: here the program stands in for it, as it refuses arguments.
mv "$installed/uninstall.exe" "$root/uninstall.exe"
cp "$installed/length-converter.exe" "$installed/uninstall.exe"
status=0
wine_in C.UTF-8 "$setup" /S || status=$?
((status == 2)) || fail "the installer went on (exit status $status) where the installed uninstaller failed"
installed_is "$old_version" "$old_stage" || fail "the installer changed the install whose uninstaller failed"
mv -f "$root/uninstall.exe" "$installed/uninstall.exe"

# Into another folder: the one before goes, its uninstaller too, and the
# entry and the shortcut name the new one. /D= is read unquoted to the end
# of the command line: its words are passed apart.
other='C:\length converter'
wine_in C.UTF-8 "$setup" /S '/D=C:\length' converter || fail "the installer into $other failed"
[[ ! -e $installed ]] || fail "an install into $other left $location: $(ls -A "$installed")"
[[ "$(cd "$(host_path "$other")" && echo *)" == "LICENSE.txt README.txt length-converter.exe uninstall.exe" ]] ||
  fail "$other holds $(cd "$(host_path "$other")" && echo *)"
entries=$(uninstall_entries)
[[ $entries == "${key/#HKCU/HKEY_CURRENT_USER}" ]] || fail "not one uninstall entry after the move: $entries"
for expected in "DisplayVersion=$version" "InstallLocation=$other" "DisplayIcon=$other\\length-converter.exe" \
  "QuietUninstallString=\"$other\\uninstall.exe\" /S"; do
  name=${expected%%=*}
  value=$(registry_value "$key" "$name") || value="(none)"
  [[ "$name=$value" == "$expected" ]] || fail "uninstall entry after the move: $name is '$value'"
done
[[ "$(shortcut_field "$shortcut" "Local path")" == "$other\\length-converter.exe" ]] ||
  fail "the shortcut does not name $other\\length-converter.exe after the move"

# The uninstall, as Settings > Apps runs it for a silent one. The
# uninstaller starts its copy in %TEMP% and returns: the wait is for it.
quiet=$(registry_value "$key" QuietUninstallString) || quiet=""
if [[ $quiet =~ ^\"([^\"]+)\"(.*)$ ]]; then
  read -r -a arguments <<<"${BASH_REMATCH[2]}"
  cmake/wine-run.sh "${BASH_REMATCH[1]}" "${arguments[@]}" || fail "the uninstaller failed"
  cmake/wine-run.sh --wait
else
  fail "QuietUninstallString is not a quoted program and its arguments: $quiet"
fi

# The user's program folder stays, though empty: Windows' own, and other
# programs'.
[[ -d $(host_path "$user_programs") ]] || fail "the uninstaller removed $user_programs, which other programs share"
copy=$(host_path "$temp")
copy=./${copy#"$WINEPREFIX/drive_c/"}
programs_folder=$(host_path "$user_programs")
programs_folder=./${programs_folder#"$WINEPREFIX/drive_c/"}
left=$(drive_c_files | LC_ALL=C comm -13 "$fresh/drive_c.txt" - |
  grep -Ev "^$copy/~nsu[0-9]+\.tmp(/Un\.exe)?\$" | grep -vxF "$programs_folder" || true)
gone=$(drive_c_files | LC_ALL=C comm -23 "$fresh/drive_c.txt" -)
[[ -z $left && -z $gone ]] ||
  fail "drive C: differs from the fresh prefix's other than by the uninstaller's copy:"$'\n'"$left$gone"
for registry in user.reg userdef.reg; do
  diff <(registry_without_times "$fresh/$registry") <(registry_without_times "$WINEPREFIX/$registry") ||
    fail "the registry's $registry differs from the fresh prefix's"
done
pending=$(registry_value 'HKLM\System\CurrentControlSet\Control\Session Manager' PendingFileRenameOperations) ||
  pending=""
cmake/wine-run.sh --stop
! grep -i 'length-converter' "$WINEPREFIX/system.reg" || fail "the machine's registry names length-converter"
# reg query shows a list's strings apart by \0.
while read -r request; do
  [[ -z $request || $request =~ ~nsu[0-9]+\.tmp ]] ||
    fail "a file to delete at the next restart other than the uninstaller's copy: $request"
done <<<"${pending//\\0/$'\n'}"

finish "the installer installs, upgrades, refuses a silent downgrade, moves and removes again"
