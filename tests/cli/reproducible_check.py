#!/usr/bin/env python3
"""Builds the release twice from one commit, the second time from a copy of the source elsewhere and
in a build folder of another path, without the compiler cache, and compares the program, the module
and the packages byte for byte: the Linux build, and the Windows cross build where its compiler is
installed. Only the targets the packages hold are built.

reproducible_check.py CMAKE CPACK SOURCE VERSION [TOOLCHAIN]"""
import os
import shutil
import subprocess
import sys
import tempfile

cmake, cpack, source, version = sys.argv[1:5]
toolchain = sys.argv[5] if len(sys.argv) > 5 else None
work = tempfile.mkdtemp(prefix="tessivane-twice-")
jobs = str(os.cpu_count() or 2)
# the commit's own time stands for every time stamp; nothing comes from a cache
environment = dict(os.environ, CCACHE_DISABLE="1")
commit_time = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"], capture_output=True, text=True)
environment["SOURCE_DATE_EPOCH"] = commit_time.stdout.strip() or "1767225600"


def source_copy():
    """The source's files (those git tracks or would) in a folder of another path and length; three.js
    is linked, not copied."""
    copy = os.path.join(work, "another-checkout-of-the-source")
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True, check=True).stdout
    for name in filter(None, listed.decode().split("\0")):
        if os.path.isfile(os.path.join(source, name)):
            os.makedirs(os.path.dirname(os.path.join(copy, name)), exist_ok=True)
            shutil.copy2(os.path.join(source, name), os.path.join(copy, name))
    os.symlink(os.path.join(source, "viewer", "node_modules"), os.path.join(copy, "viewer", "node_modules"))
    return copy


def built(tree, folder, options, targets):
    """The release files of one build: what the packages hold, by name, as bytes."""
    build = os.path.join(work, folder)
    run = lambda *args: subprocess.run(args, env=environment, check=True, capture_output=True)
    run(cmake, "-S", tree, "-B", build, "-DTESSIVANE_TESTS=OFF", "-DCMAKE_BUILD_TYPE=RelWithDebInfo", *options)
    run(cmake, "--build", build, "-j", jobs, "--target", *targets)
    packages = os.path.join(build, "packages")
    run(cpack, "--config", os.path.join(build, "CPackConfig.cmake"), "-B", packages)
    files = {}
    for where, names in [(build, ["tessivane", "tessivane.exe", "Tessivane.p"]), (packages, os.listdir(packages))]:
        for name in names:
            path = os.path.join(where, name)
            if os.path.isfile(path):
                with open(path, "rb") as file:
                    files[name] = file.read()
    return files


def same_twice(name, options, targets, expected):
    first = built(source, f"{name}-a", options, targets)
    second = built(copied, f"{name}-second-build", options, targets)
    assert sorted(first) == sorted(second), (sorted(first), sorted(second))
    assert set(expected) <= set(first), f"{name}: {sorted(first)} lacks some of {expected}"
    for file in sorted(first):
        a, b = first[file], second[file]
        if a != b:
            at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
            raise AssertionError(f"{name}: {file} differs between the two builds, first at byte {at}")
    print(f"{name}: {', '.join(sorted(first))} the same in both builds")


try:
    copied = source_copy()
    same_twice("linux", [], ["tessivane", "Tessivane", "man_page"],
               ["tessivane", "Tessivane.p", f"tessivane-{version}-linux-x86_64.tar.gz", f"tessivane_{version}_amd64.deb"])
    if toolchain and shutil.which("x86_64-w64-mingw32-g++-posix"):
        same_twice("windows", [f"-DCMAKE_TOOLCHAIN_FILE={toolchain}"], ["tessivane", "Tessivane"],
                   ["tessivane.exe", "Tessivane.p", f"tessivane-{version}-windows-x64.zip"])
finally:
    shutil.rmtree(work)
