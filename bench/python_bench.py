#!/usr/bin/env python3
"""The Python package against the program, each figure a ratio of two timings taken in the same run:

- the reference grid's Set_NORM session, as a script of the package against `tessivane run`,
  alternating: the session from `import tessivane` to its close, and the script's whole process
  with the interpreter's own start, each against the program's whole process;
- `positions` of the grid's million-point layer: the time to get the view against the time to copy
  it, and what getting it allocates (nothing of the points' size: no copy);
- 400 files through `tessivane.batch.run_many` on a Dask LocalCluster of 1, 2 and 4 worker
  processes (one thread each), and against `tessivane run ... --out-dir -j 4`: copies of the
  sample tile, whose work is all the batch's own, and of a grid of 22,500 quads.

    python_bench.py BUILD_FOLDER    (scripts/bench.sh runs it on its Release build)
"""

import json
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import tracemalloc

build = pathlib.Path(sys.argv[1]).resolve()
root = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(build / "python"))
os.environ["PYTHONPATH"] = str(build / "python")

import numpy as np  # noqa: E402

import tessivane as tv  # noqa: E402

PROGRAM = str(build / "tessivane")
NORMALS = ["--select", "pol:all", "--answer", "Smooth", "Set_NORM"]
BATCH = ["--select", "pol:all", "FixMirrorEdgeWgt", "--answer", "Smooth", "Set_NORM"]
ROUNDS = 15
FILES = 400


def seconds(command: list[str]) -> float:
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def grid_session(work: pathlib.Path, grid: pathlib.Path) -> dict:
    """The session from `import tessivane` to its close, as the script times itself, and the whole
    process with the interpreter's own start, each against the program's whole process."""
    script = (
        "import time\n"
        "start = time.perf_counter()\n"
        "import sys, tessivane as tv\n"
        "with tv.Session() as s:\n"
        "    obj = s.open(sys.argv[1])\n"
        f"    obj.steps({NORMALS!r})\n"
        "    obj.write(sys.argv[2])\n"
        "    del obj\n"
        "print(time.perf_counter() - start)\n"
    )
    python_out, cli_out = work / "python.lwo", work / "cli.lwo"
    python, session, cli = [], [], []
    for _ in range(ROUNDS):
        cli.append(seconds([PROGRAM, "run", str(grid), *NORMALS, "-o", str(cli_out)]))
        start = time.perf_counter()
        ran = subprocess.run([sys.executable, "-c", script, str(grid), str(python_out)], check=True,
                             capture_output=True, text=True)
        python.append(time.perf_counter() - start)
        session.append(float(ran.stdout))
    if python_out.read_bytes() != cli_out.read_bytes():
        raise SystemExit("the package and the program wrote different bytes")
    # the same binary's time swings up to 2x from run to run on a shared machine (the system's cost
    # of the fresh memory both sides fill): the medians, and the fastest rounds, which that spares
    result = {"rounds": ROUNDS}
    for estimate, of in (("median", statistics.median), ("fastest", min)):
        cli_s = of(cli)
        result[estimate] = {"cli_s": cli_s, "session_s": of(session), "python_s": of(python),
                            "ratio": of(session) / cli_s, "process_ratio": of(python) / cli_s}
    return result


def positions_view(grid: pathlib.Path) -> dict:
    with tv.Session() as session:
        points = session.open(grid).layer(1).points
        first = points.positions
        count = 1000
        start = time.perf_counter()
        for _ in range(count):
            view = points.positions
        view_s = (time.perf_counter() - start) / count
        start = time.perf_counter()
        for _ in range(10):
            copied = np.array(view)
        copy_s = (time.perf_counter() - start) / 10
        tracemalloc.start()
        view = points.positions
        allocated, _ = tracemalloc.get_traced_memory()
        tracemalloc.stop()
        if not (np.shares_memory(first, view) and not view.flags.owndata and np.array_equal(copied, view)):
            raise SystemExit("positions is not a view of the scene's points")
        return {"points": len(view), "view_us": view_s * 1e6, "copy_us": copy_s * 1e6, "ratio": view_s / copy_s,
                "view_allocated_bytes": allocated, "points_bytes": view.nbytes}


def batches(work: pathlib.Path, source: pathlib.Path) -> dict:
    """400 copies of one file through Dask with 1, 2 and 4 workers, and through the program's -j 4."""
    from distributed import Client, LocalCluster

    inputs = []
    for i in range(FILES):
        copy = work / f"{source.stem}-{i}.lwo"
        shutil.copyfile(source, copy)
        inputs.append(str(copy))
    out = work / "out"
    out.mkdir()
    steps = ["--base", str(work), *BATCH]  # the inputs' folder, whose folders --out-dir keeps
    times = {}
    for workers in (1, 2, 4):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
                Client(cluster) as client:
            client.wait_for_workers(workers)
            tv.batch.run_many(inputs[:workers], steps, out_dir=str(out), executor=client)  # workers warm
            start = time.perf_counter()
            reports = tv.batch.run_many(inputs, steps, out_dir=str(out), executor=client)
            times[workers] = time.perf_counter() - start
            if any(report["status"] != 0 for report in reports):
                raise SystemExit("a file of the batch failed")
    cli_s = seconds([PROGRAM, "run", *inputs, *steps, "--out-dir", str(out), "-j", "4"])
    return {"files": FILES, "file_bytes": source.stat().st_size, **{f"dask{w}_s": t for w, t in times.items()},
            "cli_j4_s": cli_s, "dask2_over_dask1": times[2] / times[1], "dask4_over_dask1": times[4] / times[1],
            "dask4_over_cli_j4": times[4] / cli_s}


def main() -> None:
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        grid = work / "reference.lwo"
        subprocess.run([str(build / "bench" / "make_reference_grid"), str(grid)], check=True)
        results = {"grid_session": grid_session(work, grid), "positions_view": positions_view(grid)}
        # the sample tile (4 quads: the batch's own cost) and a grid of 22,500 quads, a mesh of an asset's size
        middle = work / "grid150.lwo"
        subprocess.run([str(build / "bench" / "make_reference_grid"), str(middle), "150"], check=True)
        for name, source in (("tile", root / "examples" / "tile.lwo"), ("grid150", middle)):
            (work / name).mkdir()
            results[f"batch_{name}"] = batches(work / name, source)
    print(json.dumps(results, indent=2))
    session, view = results["grid_session"], results["positions_view"]
    for estimate in ("median", "fastest"):
        times = session[estimate]
        print(f"\nSet_NORM on the reference grid, {estimate} of {session['rounds']} rounds: the Python session"
              f" {times['session_s']:.2f} s, its whole process {times['python_s']:.2f} s, the program"
              f" {times['cli_s']:.2f} s; ratio {times['ratio']:.3f}, whole processes {times['process_ratio']:.3f}")
    print(f"positions of {view['points']:,} points: {view['view_us']:.1f} µs against {view['copy_us']:.0f} µs to copy"
          f" (ratio {view['ratio']:.5f}); {view['view_allocated_bytes']} bytes allocated for"
          f" {view['points_bytes']:,} bytes of points")
    for name in ("tile", "grid150"):
        batch = results[f"batch_{name}"]
        print(f"{batch['files']} files of {batch['file_bytes']:,} bytes ({name}): Dask 1 worker {batch['dask1_s']:.2f} s,"
              f" 2 {batch['dask2_s']:.2f} s, 4 {batch['dask4_s']:.2f} s, the program -j 4 {batch['cli_j4_s']:.2f} s;"
              f" 2/1 {batch['dask2_over_dask1']:.2f}, 4/1 {batch['dask4_over_dask1']:.2f},"
              f" 4 against -j 4 {batch['dask4_over_cli_j4']:.2f}")


if __name__ == "__main__":
    main()
