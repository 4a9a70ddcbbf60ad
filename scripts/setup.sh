#!/usr/bin/env bash
# Installs what the build and the tests need, where it is missing (Debian packages), and the
# packages named as arguments (scripts/fuzz.sh asks for clang).
set -euo pipefail

packages=(g++ cmake make binutils libgtest-dev libgmock-dev libbenchmark-dev python3)
# the JSON reports are checked against their schema
packages+=(python3-jsonschema)
# files of other writers to read, and another reader to import ours
packages+=(assimp-testmodels assimp-utils)
# what the benchmarks hold the reading and Set_NORM against, and GNU time for scripts/bench.sh
packages+=(libassimp-dev libopenmesh-dev time)
# the Windows build: the cross compiler, GoogleTest's sources to build for it, and Wine to run it
# (64-bit Wine alone runs the 64-bit programs; the 32-bit half and the i386 architecture are not needed)
packages+=(g++-mingw-w64-x86-64 googletest wine wine64)
# the releases: the man page made from the program's help, and the .deb's library dependencies
packages+=(help2man dpkg-dev)
# the page of `tessivane view`: three.js from the npm registry, and the browser that tests the page
packages+=(chromium)
command -v npm >/dev/null || packages+=(nodejs npm)
packages+=("$@")
missing=()
for package in "${packages[@]}"; do
  # installed, not merely known: a removed package leaves its configuration behind
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# Wine takes its code page from the locale, and the Linux names of the files it makes from that
# locale's character set: the Wine stage runs in ja_JP.UTF-8 (code page 932, names in UTF-8), which
# Debian's locales package generates where it is missing
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "ok installed" ||
    { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq locales; }
  grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen || echo 'ja_JP.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi

# three.js and playwright-core at the versions viewer/package-lock.json locks; installed again only
# when the lock file changed since the last install
viewer="$(dirname "$0")/../viewer"
if ! cmp -s "$viewer/package-lock.json" "$viewer/node_modules/.installed-lock.json"; then
  (cd "$viewer" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  cp "$viewer/package-lock.json" "$viewer/node_modules/.installed-lock.json"
fi
