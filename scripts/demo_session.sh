#!/usr/bin/env bash
# The session that scripts/demo.sh shows and the README quotes: the tessivane program of the build
# folder given (default: build) on the sample objects of examples/, with its results written to
# that folder's demo/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rm -rf "$build/demo"
mkdir -p "$build/demo"

# Shows each command before its output (its report on standard output, then its errors and
# warnings on standard error), and its exit status when it is not 0. Standard input is not a
# terminal here, so a panel without an --answer stops its run.
tessivane() {
  echo "\$ tessivane $*"
  local status=0
  "$build/tessivane" "$@" </dev/null 2>&1 || status=$?  # the report is flushed before any error
  [ "$status" -eq 0 ] || echo "(exit status $status)"
  echo
}

tessivane list
tessivane info examples/rig.lwo
tessivane run examples/rig.lwo --select pol:type=BONE Set_PTagBoneUp=Z --select none --select pol:1 Sel_BoneWGHT \
  --layer 2 --select pol:0-3 Copy_PTag=7 -o "$build"/demo/rig-up.lwo
tessivane run examples/tile.lwo --select pol:surf=Moss --answer Normals Clear_NORM --answer Paint CpyVC_RGBMap \
  --select pol:all Copy_VertCol FixMirrorEdgeWgt --answer Smooth Set_NORM -o "$build"/demo/tile-fixed.lwo
tessivane info "$build"/demo/tile-fixed.lwo
tessivane run examples/tile.lwo --select pol:all Set_NORM -o "$build"/demo/tile-normals.lwo
tessivane run examples/tile.lwo --select pol:all --answer vert_normal Clear_NORM -o "$build"/demo/tile-typo.lwo
tessivane run examples/tile.lwo --select pol:0 Copy_PTag=7 --select pol:all Clear_SketchCol --keep-going \
  -o "$build"/demo/tile-kept.lwo
