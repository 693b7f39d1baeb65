#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Windows installer with NSIS from a staged install of the
# Windows build (cmake --install build/dist-win64 --prefix STAGE --strip):
#
#   SOURCE_DATE_EPOCH=... packaging/windows/make-setup.sh STAGE OUTPUT VERSION PUBLISHER
#
# NSIS stores each file's modification time, and the installer gives it to
# the installed file: every file in STAGE is dated SOURCE_DATE_EPOCH first,
# so that the same files give the same installer. The installer's icon and
# bitmap are rendered from the product's icon by tools/icons.sh, into a
# folder of the script's own, and dated so too, as the bitmap is stored as
# a file. The shortcut's comment is the package's description
# (packaging/description.sh), in English and in Polish. Warnings fail the
# build.
set -euo pipefail
if (($# != 4)) || [[ ! ${SOURCE_DATE_EPOCH-} =~ ^[0-9]+$ ]]; then
  echo "usage: SOURCE_DATE_EPOCH=<seconds> $0 STAGE OUTPUT VERSION PUBLISHER" >&2
  exit 2
fi
stage=$1 output=$2 version=$3 publisher=$4
here=$(cd "$(dirname "$0")" && pwd)

# An NSIS string of a text: "$" and '"' escaped, as they would start a
# variable or end the string.
nsis_string() {
  local text=$1
  text=${text//\$/\$\$}
  text=${text//\"/\$\\\"}
  printf '"%s"' "$text"
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
strings=$work/strings.nsh images=$work/images
mkdir "$images"
for language in ENGLISH:en POLISH:pl; do
  echo "LangString SHORTCUT_COMMENT \${LANG_${language%:*}}" \
    "$(nsis_string "$("$here/../description.sh" title "${language#*:}")")"
done >"$strings"
"$here/../../tools/icons.sh" "$images" ico installer

find "$stage" "$images" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
makensis -V2 -WX -INPUTCHARSET UTF8 "-DVERSION=$version" "-DPUBLISHER=$publisher" \
  "-DSTAGE=$(realpath "$stage")" "-DIMAGES=$images" "-DOUTFILE=$(realpath -m "$output")" \
  "-DSTRINGS=$strings" \
  "$here/length-converter.nsi"
