#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows installer and the RPMs that 40-release-files.sh made, each
# installed, used and removed the way its system does it:
#   - the installer: its manifest asks for no administrator; under Wine, in
#     a fresh prefix of its own, an older version's installer (made here
#     with a lower version) in Polish, then this one's in English over it,
#     both silent (/S); the files compared with the zip's, every Windows
#     dialogue through the installed program, the Start-menu shortcut read
#     from the .lnk file, the uninstall entry's values (one entry, under
#     HKCU only); the silent uninstall by the entry's QuietUninstallString;
#     then nothing left in the registry or on drive C: that the fresh prefix
#     had not, but the uninstaller's own copy in %TEMP%, which it runs from
#     and which Windows is asked to delete at the next restart;
#   - each RPM (x86_64, aarch64): rpmlint with no message the rpmlintrc does
#     not explain, only rpmlib() requirements, a zstd payload dated with
#     the release, the tarball's program;
#     installed with rpm into an empty root with a database of its own, rpm
#     -V, every Linux dialogue (x86_64 in a chroot of that root, aarch64
#     under qemu), both manual pages through man; rpm -e removes every file.
set -euo pipefail
check_name=installers
source "$(dirname "$0")/lib/release.sh"

release=$work/first
dist=$first
maintainer=$(sed -n 's/^Maintainer: //p' "$release/debian/control")
# The shortcut's comment is the package's synopsis with a capital letter:
# in English the .deb's, as dpkg reads it; in Polish the Polish manual
# page's NAME line, as man-db's lexgrog reads it.
comment_en=$(dpkg-deb -f "$dist/length-converter_${version}_amd64.deb" Description | head -n 1)
comment_pl=$(lexgrog "$release/build/dist-static-x86_64/length-converter.pl.1" |
  sed -n 's/^[^"]*"length-converter - \(.*\)"$/\1/p')
[[ -n $comment_en && -n $comment_pl ]] || fail "no synopsis in the .deb or the Polish manual page"
setup_name=length-converter-$version-windows-x86_64-setup.exe
rpm_names=("length-converter-$version-1.x86_64.rpm" "length-converter-$version-1.aarch64.rpm")
for file in "$setup_name" "${rpm_names[@]}"; do
  grep -q "  $file\$" "$dist/SHA256SUMS" || fail "SHA256SUMS does not list $file"
done
(cd "$dist" && grep -E -- '-setup\.exe$|\.rpm$' SHA256SUMS | sha256sum --check --quiet) ||
  fail "SHA256SUMS does not match the installer or the RPMs"
start_scratch

# shell_link FILE: the fields of a Windows shortcut (the .lnk format,
# [MS-SHLLINK]) that this check reads, one "name=value" a line: show (the
# window's ShowCommand), target (the LinkInfo's local path), and those of
# comment, relative_path, working_dir, arguments and icon it holds. Returns
# 1 for a file that is not a shell link. Only ASCII in the local path.
shell_link() {
  local -a bytes
  read -r -a bytes <<<"$(od -An -v -tu1 "$1" | tr '\n' ' ')"
  u16() { echo $((bytes[$1] | bytes[$1 + 1] << 8)); }
  u32() { echo $((bytes[$1] | bytes[$1 + 1] << 8 | bytes[$1 + 2] << 16 | bytes[$1 + 3] << 24)); }
  # The bytes from $1, $2 of them, or up to a NUL without $2.
  bytes_from() {
    local at=$1 end=${2:+$(($1 + $2))} escaped=""
    while ((at < ${end:-${#bytes[@]}})) && [[ -n ${2-} || ${bytes[at]} != 0 ]]; do
      escaped+=$(printf '\\x%02x' "${bytes[at]}")
      at=$((at + 1))
    done
    printf '%b' "$escaped"
  }
  # HeaderSize and the class of shell links, 00021401-0000-0000-C000-000000000046.
  [[ "${bytes[*]:0:20}" == "76 0 0 0 1 20 2 0 0 0 0 0 192 0 0 0 0 0 0 70" ]] || return 1
  local flags position info field bit count
  flags=$(u32 20)
  echo "show=$(u32 60)"
  position=76
  ((flags & 0x1)) && position=$((position + 2 + $(u16 $position))) # HasLinkTargetIDList
  if ((flags & 0x2)); then                                          # HasLinkInfo
    info=$position
    # VolumeIDAndLocalBasePath: LocalBasePathOffset, from the LinkInfo's start.
    (($(u32 $((info + 8))) & 0x1)) && echo "target=$(bytes_from $((info + $(u32 $((info + 16))))))"
    position=$((info + $(u32 "$info")))
  fi
  # The StringData, in this order, each a count of characters and the
  # characters, UTF-16LE when IsUnicode. Wine counts a NUL after each too,
  # which is dropped.
  for field in comment:0x4 relative_path:0x8 working_dir:0x10 arguments:0x20 icon:0x40; do
    bit=${field#*:}
    ((flags & bit)) || continue
    count=$(u16 $position)
    position=$((position + 2))
    if ((flags & 0x80)); then
      echo "${field%:*}=$(bytes_from $position $((2 * count)) | iconv -f UTF-16LE -t UTF-8 | tr -d '\0')"
      position=$((position + 2 * count))
    else
      echo "${field%:*}=$(bytes_from $position "$count" | tr -d '\0')"
      position=$((position + count))
    fi
  done
}

# registry_value FILE KEY NAME: the value NAME of KEY (its name as Wine's
# registry files write it, each backslash doubled) in such a file, as
# regedit shows it: a string's text, a DWORD in decimal; nothing when
# there is none.
registry_value() {
  local value
  value=$(key="[$2]" name="\"$3\"=" awk '
    index($0, ENVIRON["key"]) == 1 {
      rest = substr($0, length(ENVIRON["key"]) + 1)
      inside = (rest == "" || rest ~ /^ /)
      next
    }
    /^\[/ { inside = 0 }
    inside && index($0, ENVIRON["name"]) == 1 { print substr($0, length(ENVIRON["name"]) + 1); exit }
  ' "$1")
  case $value in
    dword:*) echo $((16#${value#dword:})) ;;
    \"*\") sed 's/\\\(.\)/\1/g' <<<"${value:1:${#value}-2}" ;;
    *) echo "$value" ;;
  esac
}

# A registry file without the times Wine writes with each key.
registry_without_times() { sed -E 's/^(\[.*\]) [0-9]+$/\1/; /^#time=/d' "$1"; }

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

check_installer() {
  local setup=$dist/$setup_name
  local zip=$dist/length-converter-$version-win64.zip folder=length-converter-$version-win64
  if [[ ! -f $setup || ! -f $zip ]]; then
    fail "no $setup or $zip"
    return
  fi
  echo "--- $setup"
  [[ "$(x86_64-w64-mingw32-objdump -f "$setup")" == *"file format pei-x86-64"* ]] ||
    fail "$setup is not a 64-bit Windows program"
  # Windows elevates a program named like a setup that has no manifest;
  # one that asks for the caller's rights runs with them, with no prompt.
  grep -aq '<requestedExecutionLevel level="asInvoker"' "$setup" ||
    fail "$setup does not ask to run with the user's own rights"

  unzip -q "$zip" -d "$root/zip"
  local files=$root/zip/$folder
  # The older version: the same files but an older README.txt.
  local old_version old_stage=$root/old-stage
  old_version=$(lower_version "$version")
  cp -R "$files" "$old_stage"
  echo "the README.txt of $old_version" >>"$old_stage/README.txt"
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct) packaging/windows/make-setup.sh "$old_stage" \
    "$root/old-setup.exe" "$old_version" "${maintainer% <*}"

  # The fresh prefix, and where Windows keeps what a user installs.
  local folders local_appdata appdata temp
  folders=$(cmake/wine-run.sh cmd.exe /c 'echo %LOCALAPPDATA%& echo %APPDATA%& echo %TEMP%' | tr -d '\r')
  { read -r local_appdata && read -r appdata && read -r temp; } <<<"$folders"
  cmake/wine-run.sh --stop
  local fresh=$root/fresh
  mkdir "$fresh"
  cp "$WINEPREFIX"/*.reg "$fresh/"
  (cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort) >"$fresh/drive_c.txt"

  local key='Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\length-converter'
  local location="$local_appdata\\Programs\\length-converter"
  local installed shortcut
  installed=$(host_path "$location")
  shortcut=$(host_path "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\length-converter.lnk")

  # The older version, in Polish where the system's language is Polish.
  LOCPATH=$root/locales LANG=pl_PL.UTF-8 cmake/wine-run.sh "$root/old-setup.exe" /S ||
    fail "the older installer failed"
  cmake/wine-run.sh --stop
  [[ "$(registry_value "$WINEPREFIX/user.reg" "$key" DisplayVersion)" == "$old_version" ]] ||
    fail "the older installer made no entry for $old_version"
  cmp -s "$installed/README.txt" "$old_stage/README.txt" || fail "the older installer's README.txt is not there"
  grep -qxF "comment=${comment_pl^}" \
    <(shell_link "$shortcut") || fail "the installer is not in Polish on a Polish system"

  # This version over it, in English.
  cmake/wine-run.sh "$setup" /S || fail "the installer failed"
  cmake/wine-run.sh --stop
  local user_registry=$WINEPREFIX/user.reg
  local -a entries
  mapfile -t entries < <(grep -F '[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\' "$user_registry")
  [[ ${#entries[@]} == 1 && ${entries[0]} == "[$key]"* ]] ||
    fail "not one uninstall entry, length-converter's: ${entries[*]}"
  ! grep -qi 'length-converter' "$WINEPREFIX/system.reg" ||
    fail "the installer wrote to the machine's registry (HKLM), not only the user's"

  # The files: the zip's, and the uninstaller.
  [[ "$(ls "$installed" | tr '\n' ' ')" == "LICENSE.txt README.txt length-converter.exe uninstall.exe " ]] ||
    fail "$location holds $(ls "$installed" | tr '\n' ' ')"
  # Dated with the release, as the installer stores them: to two seconds,
  # which is all makensis keeps (epoch 1797795073 installs as 1797795072).
  local file epoch dated
  epoch=$(git -C "$release" log -1 --format=%ct)
  for file in LICENSE.txt README.txt length-converter.exe; do
    cmp -s "$installed/$file" "$files/$file" || fail "the installed $file differs from the zip's"
    dated=$(stat -c %Y "$installed/$file")
    ((dated == epoch || dated == epoch - 1)) || fail "the installed $file is dated $dated, not $epoch"
  done

  # Settings > Apps' entry.
  local bytes size name expected
  bytes=$(find "$installed" -type f -printf '%s\n' | awk '{ total += $1 } END { print total }')
  for expected in "DisplayName=length-converter" "DisplayVersion=$version" \
    "Publisher=${maintainer% <*}" "DisplayIcon=$location\\uninstall.exe" "InstallLocation=$location" \
    "UninstallString=\"$location\\uninstall.exe\"" "QuietUninstallString=\"$location\\uninstall.exe\" /S" \
    "NoModify=1" "NoRepair=1" "EstimatedSize=$((bytes / 1024))"; do
    name=${expected%%=*}
    size=$(registry_value "$user_registry" "$key" "$name")
    [[ "$name=$size" == "$expected" ]] || fail "uninstall entry: $name is '$size', expected '${expected#*=}'"
  done

  # The Start-menu shortcut: the program, in a normal window, started in its
  # folder; a console program, which Windows opens in a console.
  local link
  link=$(shell_link "$shortcut") || fail "$shortcut is not a shortcut"
  echo "$link"
  for expected in "show=1" "target=$location\\length-converter.exe" "working_dir=$location" \
    "comment=${comment_en^}"; do
    grep -qxF "$expected" <<<"$link" || fail "the shortcut has no $expected"
  done
  ! grep -q '^arguments=.' <<<"$link" || fail "the shortcut passes arguments"
  [[ "$(x86_64-w64-mingw32-objdump -p "$installed/length-converter.exe")" == *$'\nSubsystem'*"(Windows CUI)"* ]] ||
    fail "the shortcut's program is not a console program"

  tests/e2e/run_dialogues.sh "the installed program under Wine" windows "$installed/length-converter.exe" \
    "$PWD/cmake/wine-run.sh" || fail "the installed program fails its dialogues under Wine"

  # The uninstall, as Settings > Apps runs it for a silent one. The
  # uninstaller starts its copy in %TEMP% and returns: the wait is for it.
  local quiet
  quiet=$(registry_value "$user_registry" "$key" QuietUninstallString)
  local -a arguments
  if [[ $quiet =~ ^\"([^\"]+)\"(.*)$ ]]; then
    read -r -a arguments <<<"${BASH_REMATCH[2]}"
    cmake/wine-run.sh "${BASH_REMATCH[1]}" "${arguments[@]}" || fail "the uninstaller failed"
    cmake/wine-run.sh --wait
  else
    fail "QuietUninstallString is not a quoted program and its arguments: $quiet"
  fi

  local left copy
  left=$(cd "$WINEPREFIX/drive_c" && find . | LC_ALL=C sort | comm -3 "$fresh/drive_c.txt" -)
  copy=$(host_path "$temp")
  copy=./${copy#"$WINEPREFIX/drive_c/"}
  [[ $left =~ ^$'\t'"$copy"/~nsu[0-9]+\.tmp$'\n\t'"$copy"/~nsu[0-9]+\.tmp/Un\.exe$ ]] ||
    fail "drive C: differs from the fresh prefix's other than by the uninstaller's copy:"$'\n'"$left"
  local registry pending
  for registry in user.reg userdef.reg; do
    diff <(registry_without_times "$fresh/$registry") <(registry_without_times "$WINEPREFIX/$registry") ||
      fail "the registry's $registry differs from the fresh prefix's"
  done
  pending=$(registry_value "$WINEPREFIX/system.reg" \
    'System\\CurrentControlSet\\Control\\Session Manager' PendingFileRenameOperations)
  ! grep -i 'length-converter' "$WINEPREFIX/system.reg" ||
    fail "the machine's registry names length-converter"
  [[ -z "$pending" || $pending =~ ^'str(7):'.*~nsu[0-9]+\.tmp ]] ||
    fail "files to delete at the next restart other than the uninstaller's copy: $pending"
  echo "the installer: installed, upgraded and removed again"
}

check_rpm() {
  local processor=$1 rpm=$dist/length-converter-$version-1.$1.rpm
  local -a emulator=("${@:2}")
  if [[ ! -f $rpm ]]; then
    fail "no $rpm"
    return
  fi
  echo "--- $rpm"
  rpm -qpi "$rpm"
  local requires
  requires=$(rpm -qpR "$rpm")
  echo "$requires"
  ! grep -v '^rpmlib(' <<<"$requires" || fail "$rpm requires more than rpmlib"
  # Made as Fedora makes it, and dated with the release, files and all.
  local epoch header
  epoch=$(git -C "$release" log -1 --format=%ct)
  header=$(rpm -qp --qf '%{PAYLOADCOMPRESSOR} %{BUILDHOST} %{BUILDTIME}[ %{FILEMTIMES}]' "$rpm")
  [[ $header =~ ^"zstd reproducible $epoch"( $epoch)+$ ]] ||
    fail "$rpm: not a zstd payload, a fixed build host and the release's date everywhere: $header"
  local -a files
  mapfile -t files < <(rpm -qpl "$rpm")
  local file
  for file in /usr/bin/length-converter /usr/share/man/man1/length-converter.1.gz \
    /usr/share/man/pl/man1/length-converter.1.gz /usr/share/licenses/length-converter/LICENSE; do
    grep -qxF "$file" <<<"$(printf '%s\n' "${files[@]}")" || fail "$rpm holds no $file"
  done

  # Into an empty root, with the database where Fedora keeps it.
  local scratch=$root/rpm-$processor
  local -a rpm_in_root=(rpm --root "$scratch" --dbpath /usr/lib/sysimage/rpm)
  mkdir "$scratch"
  "${rpm_in_root[@]}" --initdb
  local -a other_processor=()
  [[ $processor == "$(uname -m)" ]] || other_processor=(--ignorearch)
  "${rpm_in_root[@]}" --install "${other_processor[@]}" "$rpm" || fail "rpm cannot install $rpm"
  local verified
  verified=$("${rpm_in_root[@]}" --verify length-converter 2>&1) || fail "rpm -V: $verified"
  [[ -z $verified ]] || fail "rpm -V: $verified"
  local program=$scratch/usr/bin/length-converter
  tar -xzOf "$dist/length-converter-$version-linux-$processor.tar.gz" \
    "length-converter-$version-linux-$processor/length-converter" | cmp -s - "$program" ||
    fail "$rpm: its program is not the tarball's"
  check_manual_languages MANPATH="$scratch/usr/share/man"

  if ((${#emulator[@]} == 0)); then
    run_dialogues_in_root "the $processor RPM's program" "$scratch" /usr/bin/length-converter
  else
    tests/e2e/run_dialogues.sh "the $processor RPM's program under qemu" linux "$program" "${emulator[@]}" ||
      fail "the $processor RPM's program fails its dialogues under qemu"
  fi

  "${rpm_in_root[@]}" --erase length-converter || fail "rpm cannot remove length-converter"
  for file in "${files[@]}"; do
    [[ ! -e $scratch$file && ! -L $scratch$file ]] || fail "rpm -e left $file"
  done
  local left
  left=$(find "$scratch" ! -type d ! -path "$scratch/usr/lib/sysimage/rpm/*")
  [[ -z $left ]] || fail "rpm -e left $left"
}

echo "--- rpmlint"
lint=$(rpmlint -c packaging/rpm/rpmlint.toml -r packaging/rpm/length-converter.rpmlintrc \
  "${rpm_names[@]/#/$dist/}" 2>&1) || fail "rpmlint finds errors"
echo "$lint"
grep -q ' 0 errors, 0 warnings' <<<"$lint" || fail "rpmlint reports what the rpmlintrc does not explain"

check_installer
check_rpm x86_64
check_rpm aarch64 "$(command -v qemu-aarch64)"

finish "the installer and the RPMs install, run and remove as their systems do"
