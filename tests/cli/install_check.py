#!/usr/bin/env python3
"""Installs the build with `cmake --install` into a folder of its own and runs the installed
program: it finds the installed module by itself, and the bash completion and the JSON schema are
in place."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

cmake, build, examples = sys.argv[1:4]
prefix = tempfile.mkdtemp(prefix="tessivane-install-")
subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True, capture_output=True)
program = os.path.join(prefix, "bin", "tessivane")
module = os.path.join(prefix, "lib", "tessivane", "Tessivane.p")
assert os.access(program, os.X_OK) and os.path.isfile(module), os.listdir(prefix)
assert os.path.isfile(os.path.join(prefix, "share", "bash-completion", "completions", "tessivane"))
# the schema of the program's JSON, beside its other data
schema = json.load(open(os.path.join(prefix, "share", "tessivane", "tessivane.schema.json"), encoding="utf-8"))
assert schema["$schema"].startswith("https://json-schema.org/"), schema.get("$schema")

version = subprocess.run([program, "version"], capture_output=True, text=True, check=True).stdout
assert "file version 0.1.5.0" in version and "lib/tessivane/Tessivane.p" in version, version
listing = subprocess.run([program, "list"], capture_output=True, text=True, check=True).stdout
assert "Set_PTagBoneUp" in listing, listing
run = subprocess.run([program, "run", f"{examples}/tile.lwo", "--select", "pol:all", "FixMirrorEdgeWgt"],
                     capture_output=True, text=True, check=True).stdout
assert "changed map WGHT \"Edge Weight\": 16 set" in run, run
shutil.rmtree(prefix)
print("the installed program finds its module")
