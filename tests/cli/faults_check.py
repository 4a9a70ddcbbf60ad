#!/usr/bin/env python3
"""Runs tessivane under the faults its surroundings can bring: closed standard streams, an address
space that runs out, a file that shrinks while it is read, a file size limit, outputs that name one file, an output folder removed before
the commit, and a batch whose child is killed, whose program is gone or which is itself stopped.
Each ends with the error it names and a status of its own, and leaves no partial or temporary file;
a batch's reports pass through it without being held."""
import json
import os
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

program, examples = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
tile = os.path.join(examples, "tile.lwo")
OK, USAGE, FILE_ERROR, WARNED, OUT_OF_MEMORY, CHILD_SIGNALLED = 0, 2, 3, 5, 9, 10


def chunk(name, body):
    return name + struct.pack(">I", len(body)) + body + (b"\0" if len(body) % 2 else b"")


def vx(index):
    return struct.pack(">H", index) if index < 0xFF00 else struct.pack(">I", 0xFF000000 | index)


def grid_object(side):
    """side x side quads with a surface tag and a weight on every point: a medium object."""
    points = b"".join(struct.pack(">fff", x, 0.0, z) for z in range(side + 1) for x in range(side + 1))
    polygons = bytearray(b"FACE")
    for z in range(side):
        for x in range(side):
            corner = z * (side + 1) + x
            polygons += struct.pack(">H", 4) + vx(corner) + vx(corner + 1) + vx(corner + side + 2) + vx(corner + side + 1)
    tags = b"SURF" + b"".join(vx(polygon) + struct.pack(">H", 0) for polygon in range(side * side))
    weights = b"WGHT" + struct.pack(">H", 1) + b"Weight\0\0" + b"".join(
        vx(point) + struct.pack(">f", point % 7 / 7) for point in range((side + 1) ** 2))
    body = b"LWO2" + chunk(b"TAGS", b"Default\0") + chunk(b"LAYR", struct.pack(">HHfff", 0, 0, 0, 0, 0) + b"\0\0")
    body += chunk(b"PNTS", points) + chunk(b"VMAP", weights) + chunk(b"POLS", bytes(polygons)) + chunk(b"PTAG", tags)
    return b"FORM" + struct.pack(">I", len(body)) + body


def run(args, stdin=subprocess.DEVNULL, before=None, timeout=60):
    return subprocess.run([program, *args], stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          preexec_fn=before, timeout=timeout)


def temporaries(folder):
    return sorted(name for name in os.listdir(folder) if name.startswith(".tsv-"))


def wait_for(condition, seconds=20):
    deadline = time.monotonic() + seconds
    while not condition():
        assert time.monotonic() < deadline, "waited in vain"
        time.sleep(0.002)


def reads(path):
    return run(["info", path]).returncode == OK


def closed_streams(work):
    """The streams a program is started without are no file's: -v's times cannot land in the output."""
    for closed, args in (((2,), ["-v"]), ((2,), ["--json", "-v"]), ((0, 1, 2), ["-v"]), ((1,), ["--json"])):
        out = os.path.join(work, "closed.lwo")
        done = run(["run", tile, *args, "--select", "pol:all", "Clear_SketchCol", "-o", out],
                   before=lambda: [os.close(stream) for stream in closed])
        assert done.returncode == OK, (closed, args, done.returncode)
        assert reads(out), (closed, args, "the output does not read")
        os.remove(out)


def out_of_memory(work):
    """Under a falling address space limit, each command gives its result or "out of memory while":
    never a crash, never a temporary file or a partial output."""
    lowest = None
    for limit_mb in range(8, 200, 4):
        limit = limit_mb << 20
        done = run(["--version"], before=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
        if b"AddressSanitizer" in done.stderr:
            print("out of memory: skipped, the sanitizers reserve more than any limit")
            return
        if done.returncode == OK:
            lowest = limit_mb
            break
    assert lowest is not None, "the program does not start in 200 MB"
    grid = os.path.join(work, "grid.lwo")
    with open(grid, "wb") as out:
        out.write(grid_object(300))
    second = os.path.join(work, "second.lwo")
    shutil.copy(grid, second)
    page, out = os.path.join(work, "grid.html"), os.path.join(work, "out.lwo")
    commands = (
        (["info", grid, "--points", "--polygons", "--json"], None),
        (["view", grid, "-o", page], page),
        (["run", grid, "--select", "pol:all", "--answer", "Smooth", "Set_NORM", "Copy_PTag=3", "-o", out,
          "--view", page], out),
        (["run", grid, second, "--select", "pol:all", "--answer", "Smooth", "Set_NORM", "--out-dir",
          os.path.join(work, "batch")], None),
    )
    os.makedirs(os.path.join(work, "batch"))
    seen = {}
    for args, written in commands:
        for limit_mb in range(lowest + 300, lowest - 1, -10):
            limit = limit_mb << 20
            for path in (page, out):
                if os.path.exists(path):
                    os.remove(path)
            done = run(args, before=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
            error = done.stderr.decode(errors="replace")
            case = (args[0], limit_mb, done.returncode, error[-300:])
            seen.setdefault(args[0], set()).add(done.returncode)
            assert done.returncode in (OK, WARNED, OUT_OF_MEMORY), case
            if done.returncode == OUT_OF_MEMORY:
                assert "out of memory" in error, case
                if written:
                    assert not os.path.exists(written), case
            if done.returncode == WARNED:
                assert "gave the error" in error or "warned" in error, case
            if "--json" in args:
                assert json.loads(done.stdout)["status"] == done.returncode, case
            assert temporaries(work) == [] and temporaries(os.path.join(work, "batch")) == [], case
    print("out of memory: from", lowest, "MB, statuses", seen)
    for command, statuses in seen.items():
        assert OK in statuses and OUT_OF_MEMORY in statuses, (command, statuses)


def file_size_limit(work):
    """An output past ulimit -f is a write error with its reason, not SIGXFSZ."""
    grid = os.path.join(work, "limited.lwo")
    with open(grid, "wb") as out:
        out.write(grid_object(60))
    limit = 40_000
    for args, target in ((["run", grid, "-o"], "out.lwo"), (["view", grid, "-o"], "page.html")):
        path = os.path.join(work, target)
        done = run([*args, path], before=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
        assert done.returncode == FILE_ERROR, (args, done.returncode, done.stderr)
        assert b"File too large" in done.stderr, done.stderr
        assert not os.path.exists(path) and temporaries(work) == [], os.listdir(work)


def one_file_named_twice(work):
    """Two outputs, or an output and the input, that name one file are refused before anything runs,
    whether the file exists or not."""
    os.chdir(work)
    os.makedirs("dir")
    os.symlink("nothing-yet.lwo", "dangling.lwo")
    cases = (
        ["run", tile, "--view", "./both.lwo", "-o", "both.lwo"],
        ["run", tile, "--view", os.path.join(work, "both.lwo"), "-o", "both.lwo"],
        ["run", tile, "--view", "dir/../both.lwo", "-o", "both.lwo"],
        ["run", tile, "--view", "dangling.lwo", "-o", "nothing-yet.lwo"],
        ["view", tile, "-o", os.path.relpath(tile)],
        ["run", tile, "-o", "a.lwo", "-o", "b.lwo"],
        ["run", tile, "--view", "a.html", "--view", "b.html"],
        ["view", tile, "-o", "a.html", "-o", "b.html"],
    )
    for args in cases:
        before = sorted(os.listdir("."))
        done = run(args)
        assert done.returncode == USAGE, (args, done.returncode, done.stderr)
        assert b"would replace" in done.stderr or b"is given twice" in done.stderr, (args, done.stderr)
        assert sorted(os.listdir(".")) == before, (args, os.listdir("."))


def removed_folder(work):
    """A commit that fails tells the system's reason, in the text and in the JSON: the folder of the
    output is removed while the program waits for its input."""
    with open(tile, "rb") as given:
        object_bytes = given.read()
    for json_wanted in (False, True):
        folder = os.path.join(work, "removed")
        os.makedirs(folder)
        running = subprocess.Popen([program, "run", "-", "-o", os.path.join(folder, "out.lwo")]
                                   + (["--json"] if json_wanted else []),
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        wait_for(lambda: temporaries(folder))
        shutil.rmtree(folder)
        out, err = running.communicate(object_bytes, timeout=30)
        reason = b"cannot put the written file in place: No such file or directory"
        assert running.returncode == FILE_ERROR and reason in err, (running.returncode, err)
        if json_wanted:
            assert reason.decode() in json.loads(out)["error"], out


def children(parent):
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            with open(f"/proc/{pid}/cmdline", "rb") as line:
                args = line.read().split(b"\0")
        except OSError:
            continue
        if int(fields[1]) == parent and fields[0] != "Z":
            found.append((int(pid), args))
    return found


def batch_under_faults(work):
    """A batch's child killed by a signal is named by it, ranks above another file's warning and
    leaves no temporary file; a parent stopped stops its children first; a child that cannot be
    started says why. Inputs that are FIFOs hold each child at its read, its output already open."""
    with open(tile, "rb") as given:
        object_bytes = given.read()
    inputs, out = os.path.join(work, "in"), os.path.join(work, "out")
    os.makedirs(inputs)
    os.makedirs(out)
    held = os.path.join(inputs, "held.lwo")
    os.mkfifo(held)
    warned = os.path.join(inputs, "warned.lwo")
    shutil.copy(tile, warned)

    def release():
        with open(held, "wb") as fifo:
            fifo.write(object_bytes)

    # the held child killed: "killed by signal 9", status 10 over the other's 5, its file removed
    for json_wanted in (False, True):
        batch = subprocess.Popen([program, "run", warned, held, "--select", "pol:all", "--answer", "nothere", "Clear_NORM",
                                  "--out-dir", out, "--base", inputs]
                                 + (["--json"] if json_wanted else []),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        wait_for(lambda: any(b"held.lwo" in b" ".join(args) for _, args in children(batch.pid)) and temporaries(out))
        child = next(pid for pid, args in children(batch.pid) if b"held.lwo" in b" ".join(args))
        os.kill(child, signal.SIGKILL)
        report, errors = batch.communicate(timeout=30)
        assert batch.returncode == CHILD_SIGNALLED, (batch.returncode, errors)
        assert f"tessivane: {held}: killed by signal 9 (Killed)".encode() in errors, errors
        assert temporaries(out) == [], os.listdir(out)
        if json_wanted:
            files = json.loads(report)["files"]
            assert [file["status"] for file in files] == [WARNED, CHILD_SIGNALLED], files
            assert "killed by signal 9" in files[1]["error"], files

    # the parent stopped: its children end with it and take their temporary files along
    batch = subprocess.Popen([program, "run", held, warned, "--select", "pol:all", "Clear_SketchCol", "--out-dir", out,
                              "--base", inputs, "-j", "2"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    wait_for(lambda: any(b"held.lwo" in b" ".join(args) for _, args in children(batch.pid)) and temporaries(out))
    started = [pid for pid, _ in children(batch.pid)]
    batch.send_signal(signal.SIGTERM)
    batch.communicate(timeout=30)
    assert batch.returncode == -signal.SIGTERM, batch.returncode
    for pid in started:
        assert not os.path.exists(f"/proc/{pid}"), f"child {pid} runs on after its parent"
    assert temporaries(out) == [] and not os.path.exists(os.path.join(out, "held.lwo")), os.listdir(out)

    # the program gone before the second file: the spawn's reason
    copy = os.path.join(work, "tessivane-copy")
    shutil.copy(program, copy)
    batch = subprocess.Popen([copy, "--module", os.path.join(os.path.dirname(program), "Tessivane.p"), "info", held,
                              warned, "-j", "1"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    wait_for(lambda: children(batch.pid))
    os.remove(copy)
    release()
    report, errors = batch.communicate(timeout=30)
    assert batch.returncode == FILE_ERROR, (batch.returncode, errors)
    assert f"cannot start {copy}: No such file or directory".encode() in errors, errors


def shrinking_file(work):
    """A file that shrinks while it is read is a file error with its reason, never a bus error: it
    is cut as soon as the reader has it mapped."""
    whole = grid_object(600)
    path = os.path.join(work, "shrinking.lwo")
    cut = 0
    for attempt in range(5):
        with open(path, "wb") as out:
            out.write(whole)
        reading = subprocess.Popen([program, "info", path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        def mapped():
            try:
                with open(f"/proc/{reading.pid}/maps") as maps:
                    return path in maps.read()
            except OSError:
                return True  # ended already
        wait_for(mapped)
        os.truncate(path, len(whole) // 3)
        _, errors = reading.communicate(timeout=30)
        assert reading.returncode in (OK, FILE_ERROR), (attempt, reading.returncode, errors)
        if reading.returncode == FILE_ERROR:
            assert f"tessivane: {path}: cannot read the file: it shrank while being read".encode() in errors, errors
            cut += 1
    assert cut > 0, "the file was never cut while it was read"


def peak_kib(args, out):
    """The peak resident memory of the program itself, not of the children it waits for: its own
    high-water mark, read until it ends (a rusage would count the pages of this test that its
    fork or spawn shared before the exec)."""
    peak = 0
    with open(out, "wb") as report:
        running = subprocess.Popen([program, *args], stdout=report, stderr=subprocess.DEVNULL)
        while running.poll() is None:
            try:
                with open(f"/proc/{running.pid}/status") as status:
                    for line in status:
                        if line.startswith("VmHWM:"):
                            peak = max(peak, int(line.split()[1]))
            except OSError:
                pass
            time.sleep(0.002)
    assert running.returncode == OK, (args, running.returncode)
    assert peak > 0, "the program ended before its memory was read"
    return peak


def batch_streams_reports(work):
    """A batch's JSON holds each file's report only as long as it takes to copy it: six large
    reports peak below one read in-process."""
    grid = os.path.join(work, "0.lwo")
    with open(grid, "wb") as out:
        out.write(grid_object(300))
    inputs = [grid]
    for copy in range(1, 6):
        inputs.append(os.path.join(work, f"{copy}.lwo"))
        shutil.copy(grid, inputs[-1])
    report = os.path.join(work, "report.json")
    one = peak_kib(["info", grid, "--json", "--points", "--polygons"], report)
    single = os.path.getsize(report)
    batch = peak_kib(["info", *inputs, "--json", "--points", "--polygons", "-j", "2"], report)
    with open(report) as document:
        files = json.load(document)["files"]
    assert [file["input"] for file in files] == inputs and all(file["status"] == OK for file in files), files
    assert os.path.getsize(report) > 5 * single, "the reports are not all there"
    assert batch < one, f"six reports of {single} bytes peaked at {batch} KiB, one read at {one} KiB"


for check in (closed_streams, out_of_memory, file_size_limit, one_file_named_twice, removed_folder,
              batch_under_faults, batch_streams_reports, shrinking_file):
    with tempfile.TemporaryDirectory() as folder:
        check(os.path.realpath(folder))
        os.chdir("/")
    print(check.__name__, "passed")
