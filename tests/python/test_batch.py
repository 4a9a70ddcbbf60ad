"""Many files through a process pool and a Dask cluster give what `tessivane run ... --out-dir` gives."""

import json
import subprocess
import sys
import multiprocessing
from concurrent.futures import ProcessPoolExecutor

import pytest

import tessivane as tv
from conftest import EXAMPLES, run_cli

STEPS = ["--select", "pol:all", "--answer", "Smooth", "Set_NORM"]


def _pool():
    return ProcessPoolExecutor(2, mp_context=multiprocessing.get_context("forkserver"))


def _dask():
    from distributed import Client, LocalCluster

    cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None)
    return Client(cluster), cluster


@pytest.mark.parametrize("kind", ["pool", "dask"])
def test_run_many_gives_the_programs_reports_and_files(tmp_path, kind):
    paths = [str(path) for path in sorted(EXAMPLES.glob("*.lwo"))] + [str(EXAMPLES / "missing.lwo")]
    # the outputs named as the program names them: their folders from --base, and a suffix
    steps = ["--base", str(EXAMPLES.parent), "--suffix", "-smooth", *STEPS]
    cli_dir, py_dir = tmp_path / "cli", tmp_path / "py"
    expected = json.loads(run_cli("run", *paths, *steps, "--out-dir", str(cli_dir), "--json").stdout)["files"]
    seen = []
    if kind == "pool":
        with _pool() as pool:
            reports = tv.batch.run_many(paths, steps, out_dir=str(py_dir), executor=pool,
                                        progress=lambda done, total: seen.append((done, total)))
    else:
        client, cluster = _dask()
        with cluster, client:
            reports = tv.batch.run_many(paths, steps, out_dir=str(py_dir), executor=client,
                                        progress=lambda done, total: seen.append((done, total)))
    for report in reports:
        if report["output"]:
            report["output"] = report["output"].replace(str(py_dir), str(cli_dir))
    assert reports == expected
    assert seen[-1] == (len(paths), len(paths))
    written = sorted(path.relative_to(cli_dir) for path in cli_dir.rglob("*.lwo"))
    assert written and written == sorted(path.relative_to(py_dir) for path in py_dir.rglob("*.lwo"))
    assert all(str(path).startswith("examples/") and path.stem.endswith("-smooth") for path in written)
    for path in written:
        assert (py_dir / path).read_bytes() == (cli_dir / path).read_bytes()


def test_run_file_leaves_the_processs_own_descriptors_alone(tmp_path):
    # a batch child tells its parent of its temporary files on descriptor 3; run in a process of
    # its own, as run_file does, that descriptor is the process's own and must not be written to
    held = tmp_path / "held-on-3"
    script = (
        "import os, sys, tessivane as tv\n"
        "os.dup2(os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC), 3)\n"
        "report = tv.batch.run_file(sys.argv[2], sys.argv[4:], out_dir=sys.argv[3])\n"
        "print(report['status'], report['written'])\n"
    )
    result = subprocess.run(
        [sys.executable, "-c", script, str(held), str(EXAMPLES / "tile.lwo"), str(tmp_path / "out"),
         "--base", str(EXAMPLES), *STEPS],
        capture_output=True, text=True, check=False)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["0", "True"]
    assert (tmp_path / "out" / "tile.lwo").exists()
    assert held.read_bytes() == b""
