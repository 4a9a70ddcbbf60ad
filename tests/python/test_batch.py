"""Many files through a process pool and a Dask cluster give what `tessivane run ... --out-dir` gives."""

import json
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
