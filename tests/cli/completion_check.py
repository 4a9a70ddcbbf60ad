#!/usr/bin/env python3
"""Completes tessivane command lines in bash with the project's completion script, the built
program on the PATH: subcommands, options, option values and the module's command names."""
import os
import re
import shlex
import subprocess
import sys

script, program = sys.argv[1], sys.argv[2]
env = dict(os.environ, PATH=os.path.dirname(os.path.abspath(program)) + os.pathsep + os.environ["PATH"])


def bash_words(line):
    """The words bash hands a completion: split at blanks, and at a colon or an equals sign, each of
    which is a word of its own (COMP_WORDBREAKS)."""
    words = []
    for blank_word in line.split(" "):
        words += [part for part in re.split(r"([:=])", blank_word) if part] or [""]
    if re.search(r"[:=]$", line):
        words.append("")
    return words


def complete(line):
    """What bash offers for the last word of line (an empty last word when line ends in a space)."""
    words = bash_words(line)
    shell = f"""
source {script}
COMP_WORDS=({" ".join(shlex.quote(word) for word in words)})
COMP_CWORD={len(words) - 1}
COMP_LINE={shlex.quote(line)}
COMP_POINT={len(line)}
_tessivane
printf '%s\\n' "${{COMPREPLY[@]}}"
"""
    done = subprocess.run(["bash", "-c", shell], capture_output=True, text=True, env=env, check=True)
    return sorted(word for word in done.stdout.split("\n") if word)


cases = [
    ("tessivane ", ["help", "info", "list", "run", "version", "view"]),
    ("tessivane r", ["run"]),
    ("tessivane --", ["--help", "--module", "--output-encoding", "--version"]),
    ("tessivane run tile.lwo Set_", ["Set_NORM", "Set_PTagBoneUp"]),
    ("tessivane run tile.lwo Cp", ["CpyVC_RGBAMap", "CpyVC_RGBMap"]),
    ("tessivane run tile.lwo --se", ["--select"]),
    ("tessivane run tile.lwo --mode p", ["points", "polygons"]),
    ("tessivane run tile.lwo --select pnt", ["pnt:all"]),
    # bash puts the reply in place of the part after the colon or equals sign
    ("tessivane run tile.lwo --select pol:t", ["type=BONE"]),
    ("tessivane run tile.lwo --select pol:", ["all", "part=", "surf=", "type=BONE"]),
    ("tessivane run tile.lwo --select pol:type=", ["BONE"]),
    ("tessivane run tile.lwo --layer a", ["all"]),
    ("tessivane run tile.lwo --allow", ["--allow-empty"]),
    ("tessivane version --", ["--help", "--json"]),
    ("tessivane info --p", ["--points", "--polygons"]),
    ("tessivane info --n", ["--no-glob", "--null"]),
    ("tessivane run --files-from ", []),  # a file name, which bash completes itself
    ("tessivane help Clear_", ["Clear_APSL", "Clear_NORM", "Clear_SketchCol"]),
    ("tessivane help ver", ["version"]),
    ("tessivane run tile.lwo -o ", []),  # file names, which bash completes itself
]
for line, expected in cases:
    got = complete(line)
    assert got == expected, (line, got, expected)
print(f"{len(cases)} command lines complete as expected")
