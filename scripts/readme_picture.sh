#!/bin/sh
# Makes docs/view-rig.png, the README's picture: the page of the README's rig run as it opens in
# headless Chromium, with nothing set by hand.
#   scripts/readme_picture.sh [BUILD]    (BUILD: the build folder, build by default)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
pages=$(mktemp -d)
trap 'rm -rf "$pages"' EXIT
"$build/tessivane" run examples/rig.lwo --select pol:type=BONE Set_PTagBoneUp=Z --view "$pages/rig-up.html" >/dev/null
node scripts/page_picture.mjs "$pages/rig-up.html" docs/view-rig.png
echo "wrote docs/view-rig.png"
