#!/bin/sh
# Runs a Windows program under Wine, as the tests' cross-compiling emulator:
#
#   wine-run.sh PROGRAM.exe [ARGUMENTS...]
#   wine-run.sh --prepare      (only creates the Wine prefix)
#
# Wine stays quiet (WINEDEBUG=-all) and works in the prefix WINEPREFIX names,
# by default one of this project's own under the user's cache folder, never
# ~/.wine. The prefix is created on first use; concurrent first runs wait for
# one another. The program's exit status is passed on.
set -eu

: "${WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/length-converter/wine}"
export WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko installer: console programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Wine's 64-bit loader, when it is there, runs a 64-bit program without the
# Debian wrapper's detour through a 32-bit Wine that may be missing.
if [ -x /usr/lib/wine/wine64 ]; then
  wine=/usr/lib/wine/wine64
  export WINELOADER="$wine"
else
  wine=wine
fi

ready="$WINEPREFIX/.length-converter-ready"
if [ ! -e "$ready" ]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -e "$ready" ]; then
      "$wine" wineboot -i
      touch "$ready"
    fi
  ) 9>"$WINEPREFIX/.length-converter-lock"
fi

if [ "${1-}" = --prepare ]; then
  exit 0
fi
exec "$wine" "$@"
