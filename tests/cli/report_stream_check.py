#!/usr/bin/env python3
"""Runs tessivane with its standard output on /dev/full, as on a full disk, and on a pipe whose reader
has gone: a report that cannot be written is an error with its own exit status and the system's
reason on standard error, and a run that failed otherwise keeps its own status; an object or a page
that cannot be written there is a write error, never a silent end by SIGPIPE."""
import os
import subprocess
import sys

program, examples = sys.argv[1], sys.argv[2]
tile = f"{examples}/tile.lwo"
FILE_ERROR, REPORT_UNWRITTEN, COMMAND_WARNED = 3, 6, 5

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

# a reader that has gone: the object or the page is a write error; the report ends quietly, as
# standard tools do when their reader leaves (| head), with the report's status
fix = ["--select", "pol:all", "FixMirrorEdgeWgt"]
gone = [
    (["info", tile], REPORT_UNWRITTEN, None),
    (["info", tile, "--polygons"], REPORT_UNWRITTEN, None),
    (["run", tile, *fix, "--json"], REPORT_UNWRITTEN, None),
    (["run", tile, *fix, "-o", "-"], FILE_ERROR, "cannot write the object to standard output: Broken pipe"),
    (["view", tile, "-o", "-"], FILE_ERROR, "cannot write the page to standard output: Broken pipe"),
    (["run", tile, *fix, "--view", "-"], FILE_ERROR, "cannot write the page to standard output: Broken pipe"),
]
for args, status, error in gone:
    reader, writer = os.pipe()
    os.close(reader)
    run = subprocess.run([program, *args], stdout=writer, stderr=subprocess.PIPE, text=True, stdin=subprocess.DEVNULL)
    os.close(writer)
    assert run.returncode == status, (args, run.returncode, run.stderr)
    if error is None:
        assert run.stderr == "", (args, run.stderr)
        continue
    assert f"tessivane: {error}\n" in run.stderr, (args, run.stderr)
    assert run.stderr.count("cannot write") == 1, (args, run.stderr)  # told once, where it failed
    if args[0] == "run" and ("-o" in args or "--view" in args):
        assert "changed map WGHT" in run.stderr, (args, run.stderr)  # the report went to standard error

# a reader that leaves after the first bytes, as "| head -c 10" does: the page outgrows the pipe
head = subprocess.Popen(["head", "-c", "10"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
run = subprocess.run([program, "view", tile, "-o", "-"], stdout=head.stdin, stderr=subprocess.PIPE, text=True)
head.stdin.close()
head.wait()
assert run.returncode == FILE_ERROR, (run.returncode, run.stderr)
assert "cannot write the page to standard output: Broken pipe" in run.stderr, run.stderr
print("a report, an object or a page that cannot be written is an error of its own")
