#!/usr/bin/env bash
# A fuzz campaign: scripts/fuzz.sh [TARGET] [SECONDS] [JOBS]
#   TARGET   lwo2_fuzz (the reader), commands_fuzz (through the module's commands), page_fuzz (the
#            page of `tessivane view`) or all (default)
#   SECONDS  how long each target runs (default 600)
#   JOBS     fuzzing processes at once (default: every core)
# Builds the targets with clang in build-fuzz (tests/fuzz/CMakeLists.txt), seeds each from the kept
# corpus in tests/fuzz/corpus and the sample files, runs libFuzzer with -fork=JOBS for the time
# given, then minimises the kept corpus with -merge=1, so that it holds the fewest inputs of up to
# 8 KiB that reach what the campaign reached with inputs of that size. Inputs that crashed, ran out of memory or out of
# time stay in build-fuzz/campaign/TARGET-faults/, beside the fuzzer's log TARGET.log.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-all}
seconds=${2:-600}
jobs=${3:-$(nproc)}
if [ "$target" = all ]; then
  "$0" lwo2_fuzz "$seconds" "$jobs"
  "$0" commands_fuzz "$seconds" "$jobs"
  exec "$0" page_fuzz "$seconds" "$jobs"
fi
case "$target" in
  lwo2_fuzz) kept=lwo2 ;;
  commands_fuzz) kept=commands ;;
  page_fuzz) kept=page ;;
  *) echo "usage: $0 [lwo2_fuzz|commands_fuzz|page_fuzz|all] [SECONDS] [JOBS]" >&2; exit 2 ;;
esac

# libFuzzer comes with clang
scripts/setup.sh clang

cmake -S tests/fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j"$jobs" >/dev/null

corpus=tests/fuzz/corpus
campaign=build-fuzz/campaign
work=$campaign/$target
faults=$campaign/$target-faults
rm -rf "$work" "$work-seeds" "$work-small" "$work-merged"
mkdir -p "$work" "$work-seeds" "$work-merged" "$faults"

# the seeds: the sample files (for the commands, each behind every command's choices) and the
# inputs of the faults found before
samples=("$corpus"/samples/*)
if [ "$target" = commands_fuzz ]; then
  python3 tests/fuzz/command_seeds.py "$work-seeds" "${samples[@]}"
else
  cp "${samples[@]}" "$work-seeds"
fi
if [ -d "$corpus/faults/$target" ]; then cp "$corpus/faults/$target"/* "$work-seeds"; fi

# the largest sample file, with the commands' choice bytes in front, must fit an input
options=(-max_len=70000 -timeout=25 -rss_limit_mb=2048 -print_final_stats=1)
echo "== $target: $seconds s on $jobs processes"
build-fuzz/"$target" "${options[@]}" -fork="$jobs" -max_total_time="$seconds" \
  -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -artifact_prefix="$faults/" \
  "$work" "$corpus/$kept" "$work-seeds" >"$campaign/$target.log" 2>&1 || true
grep -E '^#[0-9]+:' "$campaign/$target.log" | tail -n 1 || true

# the kept corpus afresh: the fewest inputs that cover what the campaign covered, of those up to
# 8 KiB, so that it stays small; the reader's and the page's sample files are replayed as they are, so they count
# as covered and are not kept twice
mkdir -p "$work-small"
find "$work" "$work-seeds" "$corpus/$kept" -type f -size -8193c -exec cp -t "$work-small" {} +
[ "$target" != commands_fuzz ] && cp "${samples[@]}" "$work-merged"
build-fuzz/"$target" "${options[@]}" -merge=1 "$work-merged" "$work-small" >"$campaign/$target-merge.log" 2>&1
grep -E 'MERGE-OUTER: [0-9]+ new files' "$campaign/$target-merge.log" || true
if [ "$target" != commands_fuzz ]; then
  for sample in "${samples[@]}"; do rm -f "$work-merged/$(basename "$sample")"; done
fi
rm -rf "${corpus:?}/$kept"
mv "$work-merged" "$corpus/$kept"
echo "kept corpus $corpus/$kept: $(ls "$corpus/$kept" | wc -l) inputs"
faulty=$(find "$faults" -type f | wc -l)
echo "faults found: $faulty (in $faults)"
