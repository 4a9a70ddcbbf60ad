#!/usr/bin/env bash
# The main job on a fresh machine: installs what is missing, builds, and runs a short session of the
# tessivane program on the sample objects of examples/ (scripts/demo_session.sh), then one of the
# Python package (scripts/demo_session.py), writing their results to build/demo/. TESSIVANE_BUILD
# names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIVANE_BUILD:-build}
scripts/setup.sh >/dev/null
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
scripts/demo_session.sh "$build"
echo "\$ /usr/bin/python3 scripts/demo_session.py"
/usr/bin/python3 scripts/demo_session.py "$build"
