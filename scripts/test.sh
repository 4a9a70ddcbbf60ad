#!/usr/bin/env bash
# Builds everything and runs every test: the Linux build, then the same suite once more under
# AddressSanitizer and UndefinedBehaviorSanitizer (leaks included), then the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

# The three builds and their tests take about 4 GB; a disk that fills midway fails tests with "No
# space left on device", far from the cause, so a short disk is named first.
for folder in . "${TMPDIR:-/tmp}"; do
  free=$(df -Pk "$folder" 2>/dev/null | awk 'NR == 2 { print int($4 / 1024) }') || continue
  if [ "$free" -lt 4096 ]; then
    echo "warning: $free MB free in $folder; the builds and tests need about 4 GB" >&2
  fi
done

jobs=$(nproc)

echo "== Linux build"
cmake -S . -B build -DTESSIVANE_WERROR=ON -DTESSIVANE_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== Linux build with sanitizers"
cmake -S . -B build-sanitize -DTESSIVANE_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")

echo "== Windows build under Wine"
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DTESSIVANE_WERROR=ON >/dev/null
cmake --build build-windows -j"$jobs"
scripts/wine-test.sh build-windows
