#!/usr/bin/env python3
"""Completes tessivane command lines in bash with the project's completion script, the built
program on the PATH: subcommands, options, option values and the module's command names."""
import os
import subprocess
import sys

script, program = sys.argv[1], sys.argv[2]
env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(program)) + os.pathsep + os.environ["PATH"])


def complete(line):
    """What bash offers for the last word of line (an empty last word when line ends in a space)."""
    words = line.split(" ")
    shell = f"""
source {script}
COMP_WORDS=({" ".join(repr(word) for word in words)})
COMP_CWORD={len(words) - 1}
_tessivane
printf '%s\\n' "${{COMPREPLY[@]}}"
"""
    done = subprocess.run(["bash", "-c", shell], capture_output=True, text=True, env=env, check=True)
    return sorted(word for word in done.stdout.split("\n") if word)


cases = [
    ("tessivane ", ["help", "info", "list", "run", "version", "view"]),
    ("tessivane r", ["run"]),
    ("tessivane --", ["--help", "--module", "--version"]),
    ("tessivane run tile.lwo Set_", ["Set_NORM", "Set_PTagBoneUp"]),
    ("tessivane run tile.lwo Cp", ["CpyVC_RGBAMap", "CpyVC_RGBMap"]),
    ("tessivane run tile.lwo --se", ["--select"]),
    ("tessivane run tile.lwo --mode p", ["points", "polygons"]),
    ("tessivane run tile.lwo --select pnt", ["pnt:all"]),
    ("tessivane info --p", ["--points", "--polygons"]),
    ("tessivane help Clear_", ["Clear_APSL", "Clear_NORM", "Clear_SketchCol"]),
    ("tessivane help ver", ["version"]),
    ("tessivane run tile.lwo -o ", []),  # file names, which bash completes itself
]
for line, expected in cases:
    got = complete(line)
    assert got == expected, (line, got, expected)
print(f"{len(cases)} command lines complete as expected")
