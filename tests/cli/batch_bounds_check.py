#!/usr/bin/env python3
"""A batch stays within what it was given: a killed child's temporary files are removed only where
they are the batch's own, whatever its file names hold; a stopped child does not hold the parent
that is told to end; and limits on descriptors and processes slow the batch instead of failing files.
Inputs that are FIFOs hold each child at its read, its output already open."""
import os
import pwd
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

program, examples = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
tile = os.path.join(examples, "tile.lwo")
OK, CHILD_SIGNALLED = 0, 10
EDIT = ["--select", "pol:all", "Clear_SketchCol"]


def children(parent):
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == parent and fields[0] != "Z":
            found.append(int(pid))
    return found


def temporaries(folder):
    return sorted(os.path.join(place, name) for place, _, names in os.walk(folder) for name in names
                  if name.startswith(".tsv-"))


def wait_for(condition, seconds=20):
    deadline = time.monotonic() + seconds
    while not condition():
        assert time.monotonic() < deadline, "waited in vain"
        time.sleep(0.002)


def held_batch(work, folder, count=1, jobs=1, before=None):
    """A batch of count FIFOs in folder (under work/in) and a file after them, each child of a FIFO
    held with its output's temporary file made."""
    base, out = os.path.join(work, "in"), os.path.join(work, "out")
    os.makedirs(folder, exist_ok=True)
    inputs = [os.path.join(folder, f"held{index}.lwo") for index in range(count)]
    for name in inputs:
        os.mkfifo(name)
    shutil.copy(tile, os.path.join(base, "plain.lwo"))
    inputs.append(os.path.join(base, "plain.lwo"))
    batch = subprocess.Popen([program, "run", *inputs, *EDIT, "--out-dir", out, "--base", base, "-j", str(jobs)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=before)
    wait_for(lambda: len(children(batch.pid)) == min(count, jobs) and len(temporaries(out)) == min(count, jobs))
    return batch, out


def tamper_link(temporary, work):
    os.link(temporary, os.path.join(work, "kept"))


def tamper_symlink(temporary, work):
    os.replace(temporary, os.path.join(work, "moved"))
    os.symlink(os.path.join(work, "victims", "precious.txt"), temporary)


def tamper_owner(temporary, work):
    os.chown(temporary, 12345, 12345)


def killed_child_removes_only_its_own(work):
    """A folder whose name holds newlines that spell another file: the killed child's temporary file
    goes and nothing else; a temporary file made into something else is kept and named."""
    victims = os.path.join(work, "victims")
    os.makedirs(victims)
    precious = os.path.join(victims, "precious.txt")
    with open(precious, "w") as note:
        note.write("keep me")
    folder = os.path.join(work, "in", "p\n" + precious + "\n")
    tamperings = [None, tamper_link, tamper_symlink] + ([tamper_owner] if os.geteuid() == 0 else [])
    for tamper in tamperings:
        batch, out = held_batch(work, folder)
        [temporary] = temporaries(out)
        if tamper:
            tamper(temporary, work)
        os.kill(children(batch.pid)[0], signal.SIGKILL)
        _, errors = batch.communicate(timeout=30)
        assert batch.returncode == CHILD_SIGNALLED, (batch.returncode, errors)
        assert os.path.exists(precious), f"{tamper}: the batch removed {precious}"
        with open(precious) as note:
            assert note.read() == "keep me"
        if tamper:
            shown = temporary.replace("\n", "\\n").encode()
            assert os.path.lexists(temporary), f"{tamper}: removed {temporary}"
            assert b"warning: kept " + shown + b": " in errors, (tamper, errors)
        else:
            assert temporaries(out) == [], temporaries(out)
            assert b"warning: kept" not in errors, errors
        shutil.rmtree(os.path.join(work, "in"))
        shutil.rmtree(out)
        for name in ("kept", "moved"):
            if os.path.exists(os.path.join(work, name)):
                os.remove(os.path.join(work, name))


def stopped_child_does_not_hold_parent(work):
    """One child of two stopped: SIGTERM ends the parent; children that ignore SIGTERM (started so)
    are killed after a short grace; either way their temporary files go and no child runs on."""
    for ending, ignored in ((signal.SIGTERM, None), (signal.SIGINT, signal.SIGTERM)):
        before = (lambda: signal.signal(ignored, signal.SIG_IGN)) if ignored else None
        batch, out = held_batch(work, os.path.join(work, "in", "f"), count=2, jobs=2, before=before)
        started = children(batch.pid)
        os.kill(started[0], signal.SIGSTOP)
        batch.send_signal(ending)
        try:
            batch.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            for pid in started:
                os.kill(pid, signal.SIGKILL)
            batch.kill()
            batch.communicate()
            raise AssertionError(f"the parent did not end on signal {ending} with a child stopped")
        assert batch.returncode == -ending, batch.returncode
        for pid in started:
            assert not os.path.exists(f"/proc/{pid}"), f"child {pid} runs on after its parent"
        assert temporaries(out) == [], temporaries(out)
        shutil.rmtree(os.path.join(work, "in"))
        shutil.rmtree(out)


def limited_batch(work, limit, value, files, run_as=None):
    """Runs -j 8 over files copies of the tile with the resource limit at value, as run_as if given."""
    inputs = []
    for index in range(files):
        inputs.append(os.path.join(work, "in", f"{index:02}.lwo"))
        os.makedirs(os.path.dirname(inputs[-1]), exist_ok=True)
        shutil.copy(tile, inputs[-1])
    out = os.path.join(work, "out")
    if run_as:
        for place, _, names in os.walk(work):
            for name in [place] + [os.path.join(place, entry) for entry in names]:
                os.chown(name, run_as.pw_uid, run_as.pw_gid)

    def before():
        if run_as:
            os.setgroups([])
            os.setgid(run_as.pw_gid)
            os.setuid(run_as.pw_uid)
        resource.setrlimit(limit, (value, value))

    # LeakSanitizer looks for leaks at exit from a task of its own, which a process limit leaves no room
    # for: under the sanitizers the leak check is left to the other tests for the process limit alone
    environment = dict(os.environ)
    if limit == resource.RLIMIT_NPROC:
        environment["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", ""), "detect_leaks=0"]))
    batch = subprocess.run([program, "run", *inputs, *EDIT, "--out-dir", out, "--base", os.path.join(work, "in"),
                            "-j", "8"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=before, timeout=120,
                           env=environment)
    assert batch.returncode == OK, (limit, batch.returncode, batch.stderr.decode())
    assert f"summary: {files} files, {files} done, 0 failed, {files} written".encode() in batch.stdout, batch.stdout
    assert batch.stderr.count(b"warning: ") == 1 and b"at once" in batch.stderr, batch.stderr
    assert sorted(os.listdir(out)) == sorted(os.path.basename(name) for name in inputs)


def limits_slow_the_batch(work):
    limited_batch(work, resource.RLIMIT_NOFILE, 16, 40)
    shutil.rmtree(work)
    os.makedirs(work)
    if os.geteuid() != 0:
        print("skipped the process limit: it binds the user it runs as, which is not made here without root")
        return
    if not shutil.which("useradd"):
        print("skipped the process limit: no useradd to make an unprivileged user to run it as")
        return
    name = f"tsvbatch{os.getpid() % 100000}"
    subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", name], check=True)
    try:
        os.chmod(work, 0o755)
        limited_batch(work, resource.RLIMIT_NPROC, 4, 40, pwd.getpwnam(name))
    finally:
        subprocess.run(["userdel", name], check=False)


for check in (killed_child_removes_only_its_own, stopped_child_does_not_hold_parent, limits_slow_the_batch):
    with tempfile.TemporaryDirectory() as folder:
        check(os.path.realpath(folder))
    print(check.__name__, "passed")
