#!/usr/bin/env python3
"""Runs tessivane with its standard output on /dev/full, as on a full disk: a report that cannot be
written is an error with its own exit status and the system's reason on standard error, and a run
that failed otherwise keeps its own status."""
import subprocess
import sys

program, examples = sys.argv[1], sys.argv[2]
tile = f"{examples}/tile.lwo"
REPORT_UNWRITTEN, COMMAND_WARNED = 6, 5

cases = [
    (["info", tile], REPORT_UNWRITTEN),
    (["list"], REPORT_UNWRITTEN),
    (["--help"], REPORT_UNWRITTEN),
    (["run", tile, "--select", "pol:all", "FixMirrorEdgeWgt"], REPORT_UNWRITTEN),
    (["run", tile, "--select", "pol:all", "FixMirrorEdgeWgt", "--json"], REPORT_UNWRITTEN),
    (["run", tile, "--select", "pol:0", "Copy_PTag=7"], COMMAND_WARNED),
]
with open("/dev/full", "w") as full:
    for args, status in cases:
        run = subprocess.run([program, *args], stdout=full, stderr=subprocess.PIPE, text=True,
                             stdin=subprocess.DEVNULL)
        assert run.returncode == status, (args, run.returncode, run.stderr)
        assert "tessivane: cannot write the report to standard output: No space left on device\n" in run.stderr, \
            (args, run.stderr)
print("a report that cannot be written is an error of its own")
