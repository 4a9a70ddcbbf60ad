#!/usr/bin/env python3
"""Runs tessivane on a real pseudo-terminal: the panel asked there (which step opened it, the
default marked, a number past the presets asked again, cancel in any case), and the progress line
on standard error, which appears on a terminal and never in a pipe. TESSIVANE_PROGRESS_DELAY_MS=0
shows the line from the start, so that nothing here waits on time."""
import atexit
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile

program, examples = sys.argv[1], sys.argv[2]
tile = f"{examples}/tile.lwo"
folder = tempfile.mkdtemp(prefix="tessivane-terminal-")
atexit.register(shutil.rmtree, folder, True)
LIMIT = 30  # seconds without any output before the check gives up on a hung program


def read_more(master, seen, done):
    """Reads the terminal until done(seen) holds, or the program closes it."""
    while not done(seen):
        ready, _, _ = select.select([master], [], [], LIMIT)
        assert ready, f"nothing more on the terminal, which showed {seen!r}"
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the program closed the terminal
            return seen
        if not chunk:
            return seen
        seen += chunk.decode("utf-8", "replace")
    return seen


def on_terminal(args, typed=(), stderr_on_terminal=True, env=None):
    """Starts the program with standard input (and standard error) on a pty, types each line of
    `typed` once the prompt shows, and returns the exit status, what the terminal showed and what
    standard output and standard error got outside the terminal."""
    master, slave = os.openpty()
    out = tempfile.TemporaryFile()
    err = tempfile.TemporaryFile()
    child = subprocess.Popen([program, *args], stdin=slave, stdout=out,
                             stderr=slave if stderr_on_terminal else err,
                             env={**os.environ, **(env or {})}, close_fds=True)
    os.close(slave)
    seen = ""
    for asked, line in enumerate(typed, 1):
        # each line once the program has prompted for it; the terminal echoes what is typed
        seen = read_more(master, seen, lambda text: text.count("> ") >= asked)
        os.write(master, (line + "\n").encode())
    seen = read_more(master, seen, lambda text: False)  # to the end
    status = child.wait(timeout=LIMIT)
    os.close(master)
    out.seek(0)
    err.seek(0)
    return status, seen, out.read().decode(), err.read().decode()


# the panel: step and command named, the default marked, a number past the presets asked again
status, seen, out, _ = on_terminal(["run", tile, "--select", "pol:surf=Moss", "Clear_NORM", "Clear_SketchCol"],
                                   ["7", "CANCEL"])
assert 'Clear_NORM (step 1 of 2) opened panel "Erase NORM"' in seen, seen
assert '    1  Normals  (default)' in seen, seen
assert "no preset 7: the presets are numbered 1 to 1 (=7 types 7 into the field)" in seen, seen
assert status == 4, (status, seen, out)
assert 'Clear_NORM: failed, had its panel "Erase NORM" cancelled at the terminal (result 0)' in out, out
assert "Clear_SketchCol" not in out, out  # the run stopped there
assert 'tessivane: Clear_NORM had its panel "Erase NORM" cancelled at the terminal' in seen, seen

status, seen, out, _ = on_terminal(["run", tile, "--select", "pol:surf=Moss", "Clear_NORM"], ["1"])
assert status == 0, (status, seen, out)
assert 'text "Normals"' not in out and 'entry #1 from the terminal, accepted with "Normals"' in out, out

# the progress line: each phase on the terminal, rewritten in place
result = os.path.join(folder, "out.lwo")
run = ["run", tile, "--select", "pol:all", "FixMirrorEdgeWgt", "-o", result]
now = {"TESSIVANE_PROGRESS_DELAY_MS": "0"}
status, seen, out, _ = on_terminal(run, env=now)
assert status == 0, (status, seen, out)
for phase in (f"\rtessivane: reading {tile}", "\rtessivane: step 1 of 1: FixMirrorEdgeWgt",
              f"\rtessivane: writing {result}"):
    assert phase in seen, (phase, seen)
assert seen.endswith("\r"), repr(seen)  # the line leaves the terminal before the report
assert "tessivane: " not in out, out

# many files: the line tells which file the batch waits for, and leaves before each report
rig = f"{examples}/rig.lwo"
batch = ["run", tile, rig, "--select", "pol:all", "Clear_SketchCol", "--out-dir", folder, "--base", examples, "-j", "2"]
status, seen, out, _ = on_terminal(batch, env=now)
assert status == 0, (status, seen, out)
assert f"\rtessivane: file 1 of 2: {tile}" in seen and f"\rtessivane: file 2 of 2: {rig}" in seen, repr(seen)
assert seen.endswith("\r") and f"== {tile}" in out and f"== {rig}" in out, (repr(seen), out)
status, seen, _, _ = on_terminal(batch + ["-q"], env=now)
assert status == 0 and seen == "", (status, repr(seen))

# a panel asked while the line shows takes it off the terminal first
status, seen, out, _ = on_terminal(["run", tile, "--select", "pol:all", "Clear_NORM"], ["1"], env=now)
assert status == 0, (status, seen, out)
assert re.search(r"\rtessivane: step 1 of 1: Clear_NORM *\r +\r\r?\nClear_NORM \(step 1 of 1\) opened panel", seen), repr(seen)

# -q silences it; in a pipe it never shows; -v gives each phase's time, in a pipe too
status, seen, _, _ = on_terminal(run + ["-q"], env=now)
assert status == 0 and seen == "", (status, repr(seen))
status, _, out, err = on_terminal(run, stderr_on_terminal=False, env=now)
assert status == 0 and err == "", (status, repr(err))
status, _, out, err = on_terminal(run + ["-v"], stderr_on_terminal=False, env=now)
lines = err.splitlines()
assert status == 0 and len(lines) == 3, (status, lines)
for line, phase in zip(lines, ("reading", "step 1 of 1: FixMirrorEdgeWgt", "writing")):
    assert line.startswith(f"tessivane: {phase}") and line.endswith(" s"), (line, phase)
print("the terminal panel and the progress line show on a terminal as they should")
