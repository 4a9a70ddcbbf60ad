#!/usr/bin/env python3
"""Files given as a list (--files-from), through the built program: 10,000 paths run in one batch
with one summary and every output written, as no command line could carry them; lists from standard
input, NUL-separated or with CRLF and a byte order mark; and the collision, -o and standard input
checks as for files given on the command line."""
import os
import shutil
import subprocess
import sys
import tempfile

program, examples = sys.argv[1], sys.argv[2]
USAGE, FILE_ERROR = 2, 3
folder = tempfile.mkdtemp(prefix="tessivane-file-lists-")
STEPS = ["--select", "pol:type=BONE", "Set_PTagBoneUp=Z"]


def run(args, given=b""):
    return subprocess.run([program, *args], input=given, capture_output=True, cwd=folder)


def write(name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as file:
        file.write(data)
    return name


# 10,000 links to one small sample, in folders of 1,000 so that no folder is huge
COUNT = 10_000
names = []
for index in range(COUNT):
    name = f"many/{index // 1000}/rig-{index}.lwo"
    os.makedirs(os.path.join(folder, os.path.dirname(name)), exist_ok=True)
    os.symlink(f"{examples}/rig.lwo", os.path.join(folder, name))
    names.append(name)
listing = write("many.txt", "".join(name + "\n" for name in names).encode())
done = run(["run", "--files-from", listing, *STEPS, "--out-dir", "out", "-q"])
assert done.returncode == 0, (done.returncode, done.stderr[-2000:])
assert done.stdout.count(b"wrote out/many/") == COUNT, done.stdout[-2000:]
assert done.stdout.endswith(f"summary: {COUNT} files, {COUNT} done, 0 failed, {COUNT} written\n".encode()), \
    done.stdout[-500:]
missing = [name for name in names if not os.path.isfile(os.path.join(folder, "out", name))]
assert not missing, missing[:5]

# info reads the same list from standard input, NUL-separated; the first file on the command line
# comes first
tile = f"{examples}/tile.lwo"
given = b"".join(name.encode() + b"\0" for name in names[:3])
done = run(["info", tile, "--files-from", "-", "--null", "-j", "2"], given)
assert done.returncode == 0, done.stderr
reports = [line for line in done.stdout.decode().splitlines() if ": 2 layers" in line or ": 1 layer" in line]
assert [line.split(":")[0] for line in reports] == [tile, *names[:3]], done.stdout
assert b"summary: 4 files, 4 done, 0 failed" in done.stdout, done.stdout

# a list written on Windows: a byte order mark, CRLF, a blank line, a name outside ASCII
os.symlink(f"{examples}/rig.lwo", os.path.join(folder, "表.lwo"))
crlf = write("crlf.txt", "\ufeff表.lwo\r\n\r\n".encode() + names[0].encode() + b"\r\n")
done = run(["info", "--files-from", crlf])
assert done.returncode == 0, done.stderr
assert "表.lwo: 2 layers".encode() in done.stdout and f"{names[0]}: 2 layers".encode() in done.stdout, done.stdout

# the checks of files on the command line hold for listed ones
twice = write("twice.txt", f"{names[0]}\n./{names[0]}\n".encode())
empty = write("empty.txt", b"\n")
cases = [
    (["run", "--files-from", twice, *STEPS, "--out-dir", "out2"], USAGE, b"would both be written to"),
    (["run", "--files-from", twice, *STEPS, "-o", "one.lwo"], USAGE, b"-o names one output"),
    (["run", "--files-from", empty, *STEPS, "--out-dir", "out2"], USAGE, b"run needs an object file: empty.txt lists none"),
    (["info", "--files-from", empty], USAGE, b"info needs an object file: empty.txt lists none"),
    (["info", "--files-from", "absent.txt"], FILE_ERROR, b"absent.txt: cannot read the list of files: "),
    (["info", "-", "--files-from", "-"], USAGE, b"standard input cannot hold both the list of files"),
    (["run", "--files-from"], USAGE, b"--files-from needs a value"),
    (["info", "--files-from", ""], USAGE, b"--files-from needs a file that lists paths, or - for standard input"),
]
for args, status, told in cases:
    done = run(args)
    assert done.returncode == status, (args, done.returncode, done.stderr)
    assert told in done.stderr, (args, told, done.stderr)
assert not os.path.exists(os.path.join(folder, "out2")) and not os.path.exists(os.path.join(folder, "one.lwo"))

# on this system the shell expands wildcards: the program takes a * as it is, with or without --no-glob
for extra in ([], ["--no-glob"]):
    done = run(["info", "many/0/*.lwo", *extra])
    assert done.returncode == FILE_ERROR and b"many/0/*.lwo: cannot open the file" in done.stderr, done.stderr
shutil.rmtree(folder)
print("file lists: ok")
