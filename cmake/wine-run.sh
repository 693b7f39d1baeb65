#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine, as the tests' cross-compiling emulator:
#
#   wine-run.sh PROGRAM.exe [ARGUMENTS...]
#   wine-run.sh --prepare      (only creates the prefix and starts Wine)
#   wine-run.sh --stop         (ends the Wine server of the prefix, if any)
#   wine-run.sh --wait         (waits until every program of the prefix and
#                               its server have ended)
#
# Wine stays quiet (WINEDEBUG=-all) and works in the prefix WINEPREFIX names,
# by default one of this project's own under the user's cache folder, never
# ~/.wine. The prefix is created on first use; concurrent runs wait for one
# another while it is. The program's exit status is passed on.
set -eu

: "${WINEPREFIX:=${XDG_CACHE_HOME:-$HOME/.cache}/length-converter/wine}"
export WINEPREFIX
export WINEDEBUG=-all
# No Mono or Gecko installer: console programs need neither; and no menu
# entries or file types on the host for the shortcuts a program makes.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Wine's 64-bit loader, when it is there, runs a 64-bit program without the
# Debian wrapper's detour through a 32-bit Wine that may be missing.
if [ -x /usr/lib/wine/wine64 ]; then
  wine=/usr/lib/wine/wine64
  wineserver=/usr/lib/wine/wineserver
  export WINELOADER="$wine"
else
  wine=wine
  wineserver=wineserver
fi

if [ "${1-}" = --stop ]; then
  if [ -d "$WINEPREFIX" ]; then "$wineserver" -k 2>/dev/null || true; fi
  exit 0
fi
if [ "${1-}" = --wait ]; then
  if [ -d "$WINEPREFIX" ]; then "$wineserver" -w 2>/dev/null || true; fi
  exit 0
fi

# Seconds the Wine server and its background processes outlive the last
# program; runs in quick succession share them.
persistence=10

mkdir -p "$WINEPREFIX"
# Descriptor 9 holds the lock; Wine's long-lived processes must not inherit it.
(
  flock 9
  ready="$WINEPREFIX/.length-converter-ready"
  if [ ! -e "$ready" ]; then
    # Wine reports the prefix it creates on standard error, which the tests
    # expect to stay empty: its messages are shown only on failure.
    log="$WINEPREFIX/.length-converter-wineboot.log"
    if ! "$wine" wineboot -i </dev/null >"$log" 2>&1 9>&-; then
      cat "$log" >&2
      exit 1
    fi
    touch "$ready"
  fi
  # Wine's server and background processes keep the standard streams of the
  # program that started them open until they end, seconds after it: whoever
  # waits for the end of its output would wait as long. Started here, with
  # no streams, they leave the program's output to end with the program.
  if "$wineserver" -p"$persistence" </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX/.length-converter-lock"

if [ "${1-}" = --prepare ]; then
  exit 0
fi
exec "$wine" "$@"
