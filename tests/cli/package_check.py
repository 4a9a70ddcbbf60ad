#!/usr/bin/env python3
"""Makes the release packages of the build with CPack into a folder of their own, unpacks each into
a fresh folder and runs the program from there, as a user who downloaded it would: it finds the
module beside it or in ../lib/tessivane, reads and writes an object, and its files are stripped.

package_check.py CPACK BUILD OBJDUMP EXAMPLES VERSION [EMULATOR...]: the Linux packages (tar.gz and
.deb) from a Linux build, the Windows zip from a cross build, whose program runs under EMULATOR."""
import glob
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

cpack, build, objdump, examples, version = sys.argv[1:6]
emulator = sys.argv[6:]
windows = bool(emulator)
work = tempfile.mkdtemp(prefix="tessivane-package-")


def stripped(path):
    sections = subprocess.run([objdump, "-h", path], capture_output=True, text=True, check=True).stdout
    assert ".debug_info" not in sections, f"{path} is not stripped"


def runs_from(program, module, folder):
    """The unpacked program finds its module, and reads and writes an object in the folder."""
    def run(*args):
        return subprocess.run(emulator + [program, *args], capture_output=True, text=True, check=True).stdout
    shown = run("version")
    assert shown.startswith(f"tessivane {version}\n"), shown
    # the module as the program found it: the unpacked one, written with the system's own separator
    line = shown.splitlines()[1]
    assert line.startswith("module ") and line.endswith(" file version 0.1.5.0"), shown
    found = line[len("module "):-len(" file version 0.1.5.0")]
    if windows:
        folder_name = os.path.basename(os.path.dirname(module))
        assert found.endswith(f"\\{folder_name}\\Tessivane.p") and "/" not in found, shown
    else:
        assert os.path.realpath(found) == os.path.realpath(module), shown
    out = os.path.join(folder, "fixed.lwo")
    report = run("run", os.path.join(examples, "tile.lwo"), "--select", "pol:all", "FixMirrorEdgeWgt", "-o", out)
    assert 'changed map WGHT "Edge Weight": 16 set' in report, report
    info = run("info", out)
    assert info.startswith(f"{out}: 1 layer, 9 points, 4 polygons\n"), info


def unpacked(archive):
    folder = tempfile.mkdtemp(prefix="unpacked-", dir=work)
    if archive.endswith(".zip"):
        with zipfile.ZipFile(archive) as packed:
            packed.extractall(folder)
    elif archive.endswith(".tar.gz"):
        with tarfile.open(archive) as packed:
            packed.extractall(folder)
    else:
        subprocess.run(["dpkg-deb", "-x", archive, folder], check=True)
    return folder


def licensed(path):
    """The licence, with three.js's notice, which every page holds."""
    with open(path, "rb") as file:
        text = file.read().decode("utf-8")
    assert "MIT License" in text and "Copyright (c) 2026 the Tessivane authors" in text, text[:200]
    assert "three.js authors" in text, f"{path} lacks the notice of three.js"
    return text


def holds(root, names):
    for name in names:
        assert os.path.isfile(os.path.join(root, name)), f"{name} is not in the package: {os.listdir(root)}"


try:
    subprocess.run([cpack, "--config", os.path.join(build, "CPackConfig.cmake"), "-B", work],
                   check=True, capture_output=True)
    if windows:
        name = f"tessivane-{version}-windows-x64"
        root = os.path.join(unpacked(os.path.join(work, name + ".zip")), name)
        holds(root, ["Tessivane.p", "tessivane.exe", "tessivane.schema.json", "README.txt", "LICENSE.txt"])
        # Notepad's text: CRLF on every line, and the Japanese section beside the English one
        for text in ["README.txt", "LICENSE.txt"]:
            with open(os.path.join(root, text), "rb") as file:
                data = file.read()
            assert data.count(b"\n") > 10 and data.count(b"\n") == data.count(b"\r\n"), f"{text} has no CRLF"
        readme = open(os.path.join(root, "README.txt"), "rb").read().decode("utf-8")
        assert "Adding the plug-in to the modeller" in readme and "モデラーにプラグインを追加する" in readme, readme
        licensed(os.path.join(root, "LICENSE.txt"))
        for binary in ["Tessivane.p", "tessivane.exe"]:
            stripped(os.path.join(root, binary))
        runs_from(os.path.join(root, "tessivane.exe"), os.path.join(root, "Tessivane.p"), root)
    else:
        name = f"tessivane-{version}-linux-x86_64"
        files = ["bin/tessivane", "lib/tessivane/Tessivane.p", "share/tessivane/tessivane.schema.json",
                 "share/doc/tessivane/LICENSE",
                 "share/man/man1/tessivane.1.gz", "share/bash-completion/completions/tessivane"]
        debs = glob.glob(os.path.join(work, f"tessivane_{version}_*.deb"))
        assert len(debs) == 1, os.listdir(work)
        depends = subprocess.run(["dpkg-deb", "-f", debs[0], "Depends"], capture_output=True, text=True,
                                 check=True).stdout
        assert "libc6" in depends and "libstdc++6" in depends, depends
        for root in [os.path.join(unpacked(os.path.join(work, name + ".tar.gz")), name),
                     os.path.join(unpacked(debs[0]), "usr")]:
            holds(root, files)
            licensed(os.path.join(root, "share/doc/tessivane/LICENSE"))
            for binary in ["bin/tessivane", "lib/tessivane/Tessivane.p"]:
                stripped(os.path.join(root, binary))
            runs_from(os.path.join(root, "bin", "tessivane"), os.path.join(root, "lib", "tessivane", "Tessivane.p"),
                      root)
            page = subprocess.run(["gzip", "-dc", os.path.join(root, "share/man/man1/tessivane.1.gz")],
                                  capture_output=True, text=True, check=True).stdout
            assert ".SH NAME" in page and "info FILE" in page, page[:400]
finally:
    shutil.rmtree(work)
print("the packages unpack and run")
