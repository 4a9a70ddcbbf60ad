#!/usr/bin/env python3
"""Every output of the program, byte for byte, against a record of the outputs the code gave before:
on the sample objects of examples/ and the object files of Debian's assimp-testmodels, the reports of
info and run as text and JSON with their standard error and exit status, the objects written, the
pages, and batches with their output folders, index page and summary. The record
(tests/fixtures/golden_outputs.json) holds the size and SHA-256 of each output, not the outputs.
Each invocation runs in a fresh folder with its inputs copied in under fixed relative names, so the
paths in the reports are the same everywhere; the outputs hold no times and no temporary names, and
only the module's path (list, version) is put as a fixed text.

usage: golden_outputs_check.py PROGRAM EXAMPLES RECORD [--record] [--keep DIR]
  --record    runs the table and writes RECORD from what PROGRAM gives
  --keep DIR  keeps each invocation's folder and streams in DIR/NNNN (for diff -r against another
              program's)"""
import argparse
import concurrent.futures
import glob
import hashlib
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

MODELS = "/usr/share/assimp/models"
SAMPLES = ("rig.lwo", "tile.lwo")
SHOWN_LINES, SHOWN_WIDTH, SHOWN_CASES = 8, 160, 10
COMMANDS = ("Clear_APSL", "Clear_NORM", "Clear_SketchCol", "Copy_PTag", "Sel_BoneWGHT", "Set_NORM", "Copy_VertCol",
            "CpyVC_RGBMap", "CpyVC_RGBAMap", "FixMirrorEdgeWgt", "Set_PTagBoneUp")
SUBCOMMANDS = ("list", "info", "run", "view", "help", "version")
ABOUT = ("the size and SHA-256 of each output of each invocation of tests/cli/golden_outputs_check.py, "
         "which writes this with --record")

# the steps of scripts/demo_session.sh, each list on the sample it takes
SAMPLE_STEPS = {
    "rig.lwo": [
        ["--select", "pol:type=BONE", "Set_PTagBoneUp=Z", "--select", "none", "--select", "pol:1", "Sel_BoneWGHT",
         "--layer", "2", "--select", "pol:0-3", "Copy_PTag=7"],
    ],
    "tile.lwo": [
        ["--select", "pol:surf=Moss", "--answer", "Normals", "Clear_NORM", "--answer", "Paint", "CpyVC_RGBMap",
         "--select", "pol:all", "Copy_VertCol", "FixMirrorEdgeWgt", "--answer", "Smooth", "Set_NORM"],
        ["--select", "pol:all", "Set_NORM"],
        ["--select", "pol:all", "--answer", "vert_normal", "Clear_NORM"],
        ["--select", "pol:0", "Copy_PTag=7", "--select", "pol:all", "Clear_SketchCol", "--keep-going"],
    ],
}
# steps every object takes: the edits on the first layer (FixMirrorEdgeWgt warns where the object has
# no edge weights), tags copied over every layer, and an answer that only an object with a normal map
# has an entry for (the others lack it: status 8)
EVERY_OBJECT_STEPS = [
    ["--select", "pol:all", "--answer", "Smooth", "Set_NORM", "--select", "none", "--select", "pol:0",
     "--answer", "Smooth", "Clear_NORM", "--select", "pol:all", "Copy_PTag=7", "Clear_SketchCol",
     "FixMirrorEdgeWgt", "--keep-going"],
    ["--layer", "all", "--select", "pol:all", "Copy_PTag=3", "Clear_SketchCol"],
    ["--layer", "all", "--select", "pol:all", "--answer", "#1", "Clear_NORM"],
]
BATCH_STEPS = ["--select", "pol:all", "--answer", "Smooth", "Set_NORM", "Copy_PTag=7", "Clear_SketchCol",
               "FixMirrorEdgeWgt", "--keep-going"]


def digest(data):
    return {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}


def read(path):
    with open(path, "rb") as file:
        return file.read()


def find_inputs(examples):
    """The objects by the name they are copied in under, so that every report names the same paths."""
    found = {name: read(os.path.join(examples, name)) for name in SAMPLES}
    for path in sorted(glob.glob(f"{MODELS}/**/*.lwo", recursive=True)):
        found[os.path.relpath(path, MODELS)] = read(path)
    return found


def is_lwo2(data):
    return data[:4] == b"FORM" and data[8:12] == b"LWO2"


def case(args, inputs, folders=(), names_module=False):
    return {"args": args, "inputs": inputs, "folders": folders, "namesModule": names_module}


def program_cases():
    """What the program tells of itself and of the module's commands, and how it refuses what it lacks."""
    cases = [case(["list"], (), names_module=True), case(["list", "--json"], (), names_module=True),
             case(["version"], (), names_module=True), case(["version", "--json"], (), names_module=True),
             case(["--help"], ()), case(["help"], ())]
    cases += [case(["help", topic], ()) for topic in (*SUBCOMMANDS, *COMMANDS)]
    return cases + [case(["run"], ()), case(["frobnicate"], ()), case(["run", "missing.lwo", "-o", "out.lwo"], ())]


def vertex_maps(program, objects, names, scratch):
    """Each object's vertex maps as TYPE:NAME, as the program's info --json gives them."""
    folder = tempfile.mkdtemp(dir=scratch)
    place_inputs(folder, objects, names)
    done = subprocess.run([program, "info", *names, "--json"], cwd=folder, capture_output=True,
                          stdin=subprocess.DEVNULL, env=program_environment())
    shutil.rmtree(folder)
    try:
        files = json.loads(done.stdout)["files"]
    except (ValueError, KeyError):
        return {}  # the cases of the maps are then missing, and info --json differs
    return {file["input"]: [f"{vmap['type']}:{vmap['name']}" for vmap in file.get("vmaps", [])] for file in files}


def object_cases(name, maps, steps):
    """What a TD asks of one object file the program reads."""
    inputs = (name,)
    values = [arg for vmap in maps for arg in ("--values", vmap)]
    cases = [case(["info", name], inputs), case(["info", name, "--json"], inputs),
             case(["info", name, "--polygons", "--points"], inputs),
             case(["info", name, "--polygons", "--points", *values, "--json"], inputs)]
    cases += [case(["info", name, "--values", vmap], inputs) for vmap in maps]
    cases += [case(["run", name, "-o", "out.lwo"], inputs), case(["view", name, "-o", "page.html"], inputs)]
    for taken in steps:
        # the report of what would change, the JSON with the object written, the object on standard
        # output with the report on standard error, and the page of the run
        cases += [case(["run", name, *taken, *outputs], inputs)
                  for outputs in ([], ["--json", "-o", "out.lwo"], ["-o", "-"], ["--view", "page.html"])]
    return cases


def refused_cases(name):
    """An object file the program refuses: its error and status in each subcommand."""
    inputs = (name,)
    return [case(["info", name], inputs), case(["info", name, "--json"], inputs),
            case(["run", name, "-o", "out.lwo"], inputs), case(["run", name, *BATCH_STEPS, "--json"], inputs),
            case(["view", name, "-o", "page.html"], inputs)]


def batch_cases(names):
    """Many files at once: one per page name (two pages of one name are refused, a case of its own)."""
    by_page = {}
    for name in names:
        by_page.setdefault(os.path.basename(name), []).append(name)
    batch = tuple(group[0] for group in by_page.values())
    cases = [case(["info", *batch, "-j", "2"], batch), case(["info", *batch, "-j", "2", "--json"], batch)]
    for report in ([], ["--json"]):
        # --view-dir writes into a folder that is there; --out-dir makes its own
        cases.append(case(["run", *batch, *BATCH_STEPS, "--out-dir", "out", "--view-dir", "pages", "-j", "2",
                           *report], batch, ("pages",)))
    for group in (group for group in by_page.values() if len(group) > 1):
        cases.append(case(["run", *group, *BATCH_STEPS, "--view-dir", "pages"], tuple(group), ("pages",)))
    return cases


def table(program, objects, scratch):
    read_ones = [name for name, data in objects.items() if is_lwo2(data)]
    maps = vertex_maps(program, objects, read_ones, scratch)
    cases = program_cases()
    for name, data in objects.items():
        if not is_lwo2(data):
            cases += refused_cases(name)
            continue
        cases += object_cases(name, maps.get(name, []), SAMPLE_STEPS.get(name, EVERY_OBJECT_STEPS))
    return cases + batch_cases(list(objects))


def program_environment():
    # a variable of the program's own (a batch's child channel, the progress delay) changes what it does
    return {key: value for key, value in os.environ.items() if not key.startswith("TESSIVANE_")}


def place_inputs(folder, objects, names):
    for name in names:
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(objects[name])


def written_files(folder, objects, inputs):
    """Every file in the folder but the inputs as they were copied in."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            relative = os.path.relpath(path, folder)
            data = read(path)
            if relative not in inputs or data != objects[relative]:
                found[relative] = data
    return dict(sorted(found.items()))


def run_case(program, objects, taken, place):
    """Runs one invocation in a folder of its own; gives its status and every output's bytes."""
    folder = os.path.join(place, "work")
    os.makedirs(folder)
    place_inputs(folder, objects, taken["inputs"])
    for made in taken["folders"]:
        os.makedirs(os.path.join(folder, made))
    done = subprocess.run([program, *taken["args"]], cwd=folder, capture_output=True, stdin=subprocess.DEVNULL,
                          env=program_environment())
    outputs = {"stdout": done.stdout, "stderr": done.stderr}
    if taken["namesModule"]:
        outputs = {stream: without_program_folder(data, program) for stream, data in outputs.items()}
    return done.returncode, outputs, written_files(folder, objects, taken["inputs"])


def without_program_folder(data, program):
    # list and version name the module they loaded by its absolute path, beside the program: the build
    # folder of whoever runs the check, and the one part of any output that differs between machines
    for folder in {os.path.dirname(program), os.path.dirname(os.path.realpath(program))}:
        data = data.replace(os.fsencode(folder + os.sep), b"PROGRAM_FOLDER/")
    return data


def keep_streams(place, taken, status, outputs):
    with open(os.path.join(place, "invocation"), "w", encoding="utf-8") as file:
        file.write(f"tessivane {key_of(taken)}\n")
    for stream, data in outputs.items():
        with open(os.path.join(place, stream), "wb") as file:
            file.write(data)
    with open(os.path.join(place, "status"), "w") as file:
        file.write(f"{status}\n")


def shown(data):
    """The first lines of a text output, for a human to hold against the earlier program's."""
    if b"\0" in data:
        return ""
    try:
        lines = data.decode("utf-8").splitlines()
    except UnicodeDecodeError:
        return ""
    if not lines:
        return "    (empty)\n"
    text = "".join(f"    | {line[:SHOWN_WIDTH]}{' ...' if len(line) > SHOWN_WIDTH else ''}\n"
                   for line in lines[:SHOWN_LINES])
    return text + (f"    ({len(lines) - SHOWN_LINES} more lines)\n" if len(lines) > SHOWN_LINES else "")


def differences(recorded, status, outputs, files):
    """What differs from the record, one text per output."""
    found = []
    if recorded["status"] != status:
        found.append(f"exit status {status}, recorded {recorded['status']}\n")
    given = {**outputs, **{f"file {name}": data for name, data in files.items()}}
    expected = {"stdout": recorded["stdout"], "stderr": recorded["stderr"],
                **{f"file {name}": entry for name, entry in recorded["files"].items()}}
    for what, data in given.items():
        entry = expected.get(what)
        if entry is None:
            found.append(f"{what} written now, not recorded; its first lines:\n{shown(data)}")
        elif entry != digest(data):
            found.append(f"{what} differs: {len(data)} bytes, recorded {entry['size']} bytes "
                         f"(sha256 {entry['sha256'][:16]}...); its first lines now:\n{shown(data)}")
    found += [f"{what} recorded, not written now\n" for what in expected if what not in given]
    return found


def check_case(program, objects, taken, place, recorded, keep):
    """Runs one case; gives its record and, against the earlier record when there is one, what differs.
    The pages are large: the folder goes as soon as its outputs are summed up, unless kept."""
    os.makedirs(place)
    status, outputs, files = run_case(program, objects, taken, place)
    if keep:
        keep_streams(place, taken, status, outputs)
    else:
        shutil.rmtree(place)
    record = {"status": status, **{stream: digest(data) for stream, data in outputs.items()},
              "files": {name: digest(data) for name, data in files.items()}}
    return record, ([] if recorded is None else differences(recorded, status, outputs, files))


def key_of(taken):
    return shlex.join(taken["args"])


def run_table(program, objects, cases, scratch, record, keep):
    """Every case through a pool of threads (each waits on a process of its own); the results in table order."""
    workers = max(2, len(os.sched_getaffinity(0)))
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        # the batches run longest: first, so that they overlap the rest
        order = sorted(range(len(cases)), key=lambda index: len(cases[index]["inputs"]) == 1)
        futures = {index: pool.submit(check_case, program, objects, cases[index],
                                      os.path.join(scratch, f"{index:04d}"), record.get(key_of(cases[index])), keep)
                   for index in order}
        return [futures[index].result() for index in range(len(cases))]


def write_record(path, objects, cases, results):
    lines = ["{", f'  "about": {json.dumps(ABOUT)},', '  "inputs": {']
    lines += [f"    {json.dumps(name)}: {json.dumps(digest(data))}," for name, data in objects.items()]
    lines[-1] = lines[-1].rstrip(",")
    lines += ["  },", '  "cases": {']
    lines += [f"    {json.dumps(key_of(taken))}: {json.dumps(result)}," for taken, (result, _) in zip(cases, results)]
    lines[-1] = lines[-1].rstrip(",")
    lines += ["  }", "}"]
    with open(path, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")


def changed_inputs(recorded, objects):
    """Inputs that differ from those recorded: another assimp-testmodels gives other outputs."""
    return [f"input {name} is not the one recorded ({len(data)} bytes, recorded {recorded[name]['size']})\n"
            for name, data in objects.items() if name in recorded and recorded[name] != digest(data)]


def shown_invocation(taken):
    """The invocation as a human reads it: a batch's files cut short."""
    args, inputs = taken["args"], taken["inputs"]
    if len(inputs) <= 2:
        return f"`{key_of(taken)}`"
    first = args.index(inputs[0])
    return (f"a batch: `{shlex.join(args[:first + 2])} ... ({len(inputs)} files) "
            f"{shlex.join(args[first + len(inputs):])}`")


def table_against_record(record, cases, objects):
    """Cases recorded and not run now, or run now and not recorded. Without the recorded inputs here
    (no assimp-testmodels) the table is smaller and its batches are others: those are skipped."""
    run_now = {key_of(taken) for taken in cases}
    unrun = [key for key in record["cases"] if key not in run_now]
    unrecorded = [taken for taken in cases if key_of(taken) not in record["cases"]]
    absent = [name for name in record["inputs"] if name not in objects]
    if absent:
        print(f"golden outputs: {len(absent)} recorded inputs are absent here (package assimp-testmodels): "
              f"{len(unrun)} recorded invocations skipped, {len(unrecorded)} unrecorded ones not compared")
        return []
    return ([f"`{key}`: recorded, not run now\n" for key in unrun]
            + [f"{shown_invocation(taken)}: run now, not recorded\n" for taken in unrecorded])


def problems_found(record, objects, cases, results):
    problems = changed_inputs(record["inputs"], objects)
    problems += [f"{shown_invocation(taken)}:\n" + "".join(f"  {text}" for text in found)
                 for taken, (_, found) in zip(cases, results) if found]
    return problems + table_against_record(record, cases, objects)


def report(problems, arguments, checked):
    for text in problems[:SHOWN_CASES]:
        sys.stdout.write(text)
    if len(problems) > SHOWN_CASES:
        print(f"... and {len(problems) - SHOWN_CASES} more")
    print(f"golden outputs: {len(problems)} differences from {arguments.record_path} ({checked} invocations).\n"
          "To see each difference line by line, run this check with --keep DIR once with this program and\n"
          "once with one built from the code before the change, and diff -r the two folders. When the\n"
          "change is meant, record anew with this program and commit the record with the change:\n"
          f"  {sys.executable} {sys.argv[0]} {arguments.program} {arguments.examples} {arguments.record_path} --record")


def arguments_given():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("program")
    parser.add_argument("examples")
    parser.add_argument("record_path")
    parser.add_argument("--record", action="store_true")
    parser.add_argument("--keep")
    return parser.parse_args()


def scratch_folder(keep):
    if not keep:
        return tempfile.mkdtemp(prefix="tessivane-golden-")
    if os.path.exists(keep) and os.listdir(keep):
        sys.exit(f"--keep {keep}: the folder must be new or empty")
    os.makedirs(keep, exist_ok=True)
    return keep


def main():
    arguments = arguments_given()
    program = os.path.abspath(arguments.program)
    objects = find_inputs(arguments.examples)
    if arguments.record and len(objects) == len(SAMPLES):
        sys.exit(f"no objects in {MODELS} (package assimp-testmodels): the record needs them")
    record = {"inputs": {}, "cases": {}}
    if not arguments.record:
        with open(arguments.record_path, encoding="utf-8") as file:
            record = json.load(file)
    scratch = scratch_folder(arguments.keep)
    cases = table(program, objects, scratch)
    results = run_table(program, objects, cases, scratch, record["cases"], bool(arguments.keep))
    if not arguments.keep:
        shutil.rmtree(scratch)
    if arguments.record:
        write_record(arguments.record_path, objects, cases, results)
        print(f"golden outputs: {len(cases)} invocations on {len(objects)} files recorded in {arguments.record_path}")
        return
    problems = problems_found(record, objects, cases, results)
    if problems:
        report(problems, arguments, len(cases))
        sys.exit(1)
    print(f"golden outputs: {len(cases)} invocations on {len(objects)} files give what was recorded")


main()
