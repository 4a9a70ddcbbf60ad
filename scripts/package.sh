#!/usr/bin/env bash
# Makes the release packages from builds of their own (the default RelWithDebInfo, stripped as
# they are packed), into dist/:
#   tessivane-VERSION-linux-x86_64.tar.gz, tessivane_VERSION_amd64.deb   (build-release)
#   tessivane-VERSION-windows-x64.zip                                      (build-release-windows)
# The version is the one project() sets in CMakeLists.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6
dist=$PWD/dist
# the commit's time stands for every time stamp in the packages, so one commit packs to the same bytes
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 1767225600)}
export SOURCE_DATE_EPOCH
mkdir -p "$dist"

package() {
  local build=$1
  shift
  cmake -S . -B "$build" -DTESSIVANE_TESTS=OFF -DTESSIVANE_WERROR=ON "$@" >/dev/null
  cmake --build "$build" -j"$jobs"
  (cd "$build" && cpack -B "$dist" >/dev/null)
}

echo "== Linux packages"
package build-release
echo "== Windows package"
package build-release-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

rm -rf "$dist/_CPack_Packages"
ls -l "$dist"
