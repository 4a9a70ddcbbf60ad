#!/usr/bin/env python3
"""Runs tessivane on objects given on standard input: an endless device, a long pipe of what is no
object, and a regular file are read as any file is, the FORM checked from the first bytes and never
read past, so that a bad input is refused at once, and a good one read whole."""
import os
import resource
import subprocess
import sys
import tempfile
import time

program, examples = sys.argv[1], sys.argv[2]
tile = f"{examples}/tile.lwo"
FILE_ERROR = 3


def run(args, stdin, timeout=20):
    started = time.monotonic()
    done = subprocess.run([program, *args], stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=timeout)
    return done, time.monotonic() - started


# an endless device: refused on its first bytes, before memory grows
for args in (["info", "-"], ["run", "-", "--select", "pol:all", "FixMirrorEdgeWgt"]):
    with open("/dev/zero", "rb") as zero:
        done, took = run(args, zero, timeout=10)
    assert done.returncode == FILE_ERROR, (args, done.returncode, done.stderr)
    assert b"tessivane: -: offset 0: not LWO2: no IFF FORM header\n" in done.stderr, (args, done.stderr)
peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
assert peak_kib < 200_000, f"reading /dev/zero peaked at {peak_kib} KiB"

# 200 MB in a pipe: the error comes without reading them all, which the writer sees
writer = subprocess.Popen(["head", "-c", "200000000", "/dev/zero"], stdout=subprocess.PIPE)
done, took = run(["info", "-"], writer.stdout)
writer.stdout.close()
writer.wait()
assert done.returncode == FILE_ERROR, (done.returncode, done.stderr)
assert b"no IFF FORM header" in done.stderr, done.stderr
assert writer.returncode != 0, "the whole 200 MB were read before the error"

with tempfile.TemporaryDirectory() as folder:
    # a regular file that is no object, and one that holds more than its FORM
    zeros = os.path.join(folder, "zeros")
    with open(zeros, "wb") as out:
        out.truncate(200_000_000)
    longer = os.path.join(folder, "longer.lwo")
    with open(tile, "rb") as original, open(longer, "wb") as out:
        out.write(original.read() + b"\0" * 1000)
    for path, error in ((zeros, b"no IFF FORM header"), (longer, b"1000 bytes after the end of the FORM")):
        for args in (["info", "-"], ["run", "-", "--select", "pol:all", "FixMirrorEdgeWgt"]):
            with open(path, "rb") as given:
                done, took = run(args, given)
            assert done.returncode == FILE_ERROR, (path, args, done.returncode, done.stderr)
            assert error in done.stderr, (path, args, done.stderr)
            assert took < 5, (path, args, took)

    # a good object, on a file and on a pipe, and the rest of a file another reader began
    with open(tile, "rb") as given:
        done, _ = run(["info", "-"], given)
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith(b"-: 1 layer, 9 points, 4 polygons\n"), done.stdout
    with open(tile, "rb") as original:
        tile_bytes = original.read()
    done = subprocess.run([program, "info", "-"], input=tile_bytes, capture_output=True)
    assert done.returncode == 0 and done.stdout.startswith(b"-: 1 layer"), (done.returncode, done.stderr)
    prefixed = os.path.join(folder, "prefixed")
    with open(prefixed, "wb") as out:
        out.write(b"skip" + tile_bytes)
    with open(prefixed, "rb") as given:
        os.lseek(given.fileno(), 4, os.SEEK_SET)
        done, _ = run(["info", "-"], given)
    assert done.returncode == 0 and done.stdout.startswith(b"-: 1 layer"), (done.returncode, done.stderr)
print("standard input is read as any file is")
