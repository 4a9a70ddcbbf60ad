"""Many files, on one machine or many: each file in a fresh session, as ``tessivane run FILES...
--out-dir DIR`` runs each in a process of its own, so that files never share a loaded module.

``steps`` are the program's own words, the arguments of ``tessivane run`` between the file and the
output, for example ``["--select", "pol:all", "--answer", "Smooth", "Set_NORM"]``.
"""

from __future__ import annotations

import json
import os
import threading
from collections.abc import Callable, Iterable, Sequence
from concurrent.futures import Executor
from typing import Any

from . import _tessivane
from .errors import UsageError

__all__ = ["Report", "run_file", "run_many"]

#: a task's report, as the file's object of ``tessivane run --json``
Report = dict[str, Any]

# a worker that runs several threads still runs one file at a time: the module is the process's
_one_at_a_time = threading.Lock()


def run_file(path: str, steps: Sequence[str], out_dir: str | None = None, module: str | None = None) -> Report:
    """Runs the steps on one file in a fresh session and writes it into ``out_dir`` as
    ``tessivane run ... --out-dir`` does: its folders from ``--base`` (the current folder unless
    the steps give one) kept, and ``--suffix`` added to its name; nothing is written without
    ``out_dir``. Returns its report as a plain dict, whose ``status`` is
    the program's exit status for the file. The output is written by rename, so a task that is
    retried leaves nothing half-written."""
    if isinstance(steps, str):
        raise TypeError("steps is a list of the program's words, not one text")
    module = module or _tessivane.default_module()
    with _one_at_a_time:
        status, report, error = _tessivane.run_batch_file(os.fspath(path), list(steps), out_dir or "", module)
    if not report.strip():
        raise UsageError(error.strip() or f"tessivane run {path} gave no report (status {status})")
    result: Report = json.loads(report)
    return result


def _is_dask_client(executor: object) -> bool:
    return type(executor).__module__.startswith("distributed") and hasattr(executor, "gather")


def run_many(
    paths: Iterable[str],
    steps: Sequence[str],
    out_dir: str | None = None,
    executor: Any = None,
    progress: Callable[[int, int], None] | None = None,
    module: str | None = None,
) -> list[Report]:
    """Runs :func:`run_file` on every path and returns the reports in the order of the paths.

    ``executor`` is a :class:`concurrent.futures.Executor` (a process pool with the forkserver or
    spawn start method: a forked child of a process with a session is refused) or a
    :class:`dask.distributed.Client`; without one the files run here, one after another.
    ``progress(done, total)`` is called as each file finishes."""
    paths = [os.fspath(path) for path in paths]
    steps = list(steps)
    module = module or _tessivane.default_module()
    total = len(paths)
    reports: list[Report | None] = [None] * total

    def finished(index: int, report: Report) -> None:
        reports[index] = report
        if progress is not None:
            progress(sum(r is not None for r in reports), total)

    if executor is None:
        for index, path in enumerate(paths):
            finished(index, run_file(path, steps, out_dir, module))
    elif _is_dask_client(executor):
        from distributed import as_completed

        # pure=False: two tasks of the same arguments are two runs, never merged into one
        futures = executor.map(run_file, paths, steps=steps, out_dir=out_dir, module=module, pure=False)
        index_of = {future.key: index for index, future in enumerate(futures)}
        for future in as_completed(futures):
            finished(index_of[future.key], future.result())
    elif isinstance(executor, Executor):
        from concurrent.futures import as_completed as executor_completed

        submitted = {executor.submit(run_file, path, steps, out_dir, module): index for index, path in enumerate(paths)}
        for future in executor_completed(submitted):
            finished(submitted[future], future.result())
    else:
        raise TypeError("executor is a concurrent.futures.Executor or a dask.distributed.Client")
    return [report for report in reports if report is not None]
