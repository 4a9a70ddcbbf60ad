#!/usr/bin/env python3
"""Prints the README's benchmark tables (Markdown) from the JSON of one run of tessivane_bench."""
import json
import sys

# benchmark name, what it does, the anchors: (counter prefix, what the anchor is)
COMPARISONS = [
    ("readAgainstAssimp", "read the file", [("assimp", "Assimp `ReadFile`, no post-processing")]),
    ("setNormAgainstOpenMesh", "`Set_NORM` over every quad, host calls included", [
        ("openmesh", "OpenMesh `update_normals()`: face, vertex and halfedge (corner) normals"),
        ("openmesh_points", "OpenMesh face and vertex normals only"),
    ]),
    ("readWriteAgainstCopy", "read + write the file", [("copy", "copying the file's bytes to a new file")]),
]
SIZES = [("ns_1e4", "10^4"), ("ns_1e5", "10^5"), ("ns_1e6", "10^6")]


def milliseconds(run):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["real_time"] * scale


def main(path):
    with open(path) as file:
        runs = [run for run in json.load(file)["benchmarks"] if run.get("run_type", "iteration") == "iteration"]
    by_name = {run["run_name"].split("/")[0]: run for run in runs if not run.get("error_occurred")}

    print("| work, on the 1000 × 1000 reference grid (144 MB) | ours | held against | its time | ours / its |")
    print("|---|---|---|---|---|")
    for name, work, anchors in COMPARISONS:
        run = by_name.get(name)
        if not run:
            continue
        for prefix, anchor in anchors:
            print(f"| {work} | {milliseconds(run):.0f} ms | {anchor} | {run[prefix + '_ms']:.0f} ms "
                  f"| {run['pct_of_' + prefix] / 100:.2f} × |")
    print()

    print("| work, over every polygon | " + " | ".join(f"ns per quad at {size}" for _, size in SIZES)
          + " | 10^6 / 10^4 per quad |")
    print("|---|" + "---|" * (len(SIZES) + 1))
    for run in runs:
        name = run["run_name"]
        if not name.startswith("perQuad/") or run.get("error_occurred"):
            continue
        cells = " | ".join(f"{run[counter]:.0f}" for counter, _ in SIZES)
        print(f"| {name.split('/')[1]} | {cells} | {run['pct_of_1e4'] / 100:.2f} × |")
    errors = [run["run_name"] + ": " + run.get("error_message", "") for run in runs if run.get("error_occurred")]
    for error in errors:
        print(f"\nfailed: {error}")
    return 1 if errors else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: bench_table.py RUN.json")
    sys.exit(main(sys.argv[1]))
