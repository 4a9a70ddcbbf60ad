#!/usr/bin/env python3
"""Runs the demo session against a build folder and compares what it prints with the session the
README shows, where the build folder is build/."""
import difflib
import subprocess
import sys

root, build = sys.argv[1], sys.argv[2]
printed = subprocess.run([f"{root}/scripts/demo_session.sh", build], capture_output=True, text=True, check=True).stdout
printed = printed.replace(build + "/", "build/")
readme = open(f"{root}/README.md", encoding="utf-8").read()
start = readme.index("```text\n$ tessivane list") + len("```text\n")
shown = readme[start:readme.index("```", start)]
if printed.rstrip("\n") != shown.rstrip("\n"):
    sys.stdout.writelines(difflib.unified_diff(shown.splitlines(True), printed.splitlines(True), "README", "printed"))
    sys.exit(1)
print("the README shows what the demo session prints")
