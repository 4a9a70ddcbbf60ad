#!/usr/bin/env bash
# The main job on a fresh machine: installs what is missing, builds, and runs a short session.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" >/dev/null
build/headless_demo build/Tessivane.p
