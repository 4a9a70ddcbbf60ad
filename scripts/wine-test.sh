#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: scripts/wine-test.sh [build folder, default build-windows].
# The Wine prefix lives in the build folder, so that runs depend on nothing in the home folder; it
# is made once. CTest starts each test program once under Wine (the toolchain's emulator), and
# the whole suite runs inside that one process.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-windows}")

export WINEPREFIX="$build/wine-prefix"
export WINEARCH=win64
# no debug channels, no offers to install Mono or Gecko
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# the module's users run Windows in Japanese: ANSI code page 932, as in its version record. Wine
# makes the Linux names of its files in the locale's character set, UTF-8 here, so that any name
# Windows can hold can be made; scripts/setup.sh generates the locale. It is given to Wine's
# processes only.
japanese=ja_JP.UTF-8
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  echo "the locale $japanese is missing: scripts/setup.sh generates it" >&2
  exit 1
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # without the 32-bit half of Wine, wineboot complains about syswow64 and still makes a 64-bit
  # prefix; the registry is on disk once the prefix's wineserver has ended
  LC_ALL=$japanese wineboot --init >/dev/null 2>&1 || true
  wineserver --wait || true
  [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot did not make $WINEPREFIX" >&2; exit 1; }
fi

status=0
(cd "$build" && LC_ALL=$japanese ctest --output-on-failure -j"$(nproc)") || status=$?
# let the prefix's wineserver finish before the build folder is used again
wineserver --wait || true
exit "$status"
