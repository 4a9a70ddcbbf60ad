#!/usr/bin/env bash
# Makes the README's benchmark figures: builds Release with the benchmarks, runs the benchmark
# program (its arguments are passed on, e.g. --benchmark_filter=perQuad) and prints its tables,
# then measures the peak memory of Set_NORM over the reference file from the command line, and
# holds the Python package against the program (bench/python_bench.py) and times the page's paint
# of many-cornered polygons against quads (bench/page_paint_bench.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTESSIVANE_BENCH=ON -DTESSIVANE_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build-bench/bench/tessivane_bench --benchmark_out="$work/run.json" --benchmark_out_format=json "$@"
echo
python3 scripts/bench_table.py "$work/run.json"

build-bench/bench/make_reference_grid "$work/reference.lwo"
command=(build-bench/tessivane run "$work/reference.lwo" --select pol:all --answer Smooth Set_NORM -o "$work/out.lwo")
/usr/bin/time -v "${command[@]}" >/dev/null 2>"$work/time.txt" || { cat "$work/time.txt"; exit 1; }
peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$work/time.txt")
file_bytes=$(stat -c %s "$work/reference.lwo")
echo
echo "tessivane run REF --select pol:all --answer Smooth Set_NORM -o OUT (GNU time -v):"
awk -v kb="$peak_kb" -v bytes="$file_bytes" -v wall="$wall" 'BEGIN {
  printf "  peak memory %.0f MB, %.2f × the file (%.0f MB); wall clock %s\n", kb * 1024 / 1e6, kb * 1024 / bytes, bytes / 1e6, wall
}'

echo
/usr/bin/python3 bench/python_bench.py build-bench

echo
node bench/page_paint_bench.mjs build-bench
