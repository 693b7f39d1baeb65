#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The RPMs that 40-release-files.sh made (x86_64, aarch64), each installed,
# used and removed the way its system does it:
#   - rpmlint with no message the rpmlintrc does not explain; only rpmlib()
#     requirements, a zstd payload dated with the release, the tarball's
#     program;
#   - installed with rpm into an empty root with a database of its own, rpm
#     -V, every Linux dialogue (x86_64 in a chroot of that root, aarch64
#     under qemu), both manual pages through man; rpm -e removes every file.
set -euo pipefail
check_name=rpms
source "$(dirname "$0")/lib/release.sh"

release=$work/first
dist=$first
rpm_names=("length-converter-$version-1.x86_64.rpm" "length-converter-$version-1.aarch64.rpm")
for file in "${rpm_names[@]}"; do
  grep -q "  $file\$" "$dist/SHA256SUMS" || fail "SHA256SUMS does not list $file"
done
(cd "$dist" && grep -E -- '\.rpm$' SHA256SUMS | sha256sum --check --quiet) ||
  fail "SHA256SUMS does not match the RPMs"
start_scratch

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

check_rpm x86_64
check_rpm aarch64 "$(command -v qemu-aarch64)"

finish "the RPMs install, run and remove as their system does"
