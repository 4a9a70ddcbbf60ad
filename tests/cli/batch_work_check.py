#!/usr/bin/env python3
"""Batch work as a pipeline TD does it, through the built program: a selection that selects nothing is
never silent, what one file lacks fails that file alone, layers by range and name, --out-dir that keeps
the inputs' folders, argument texts as the module takes them, info that shows what a TD checks, and
a batch that tells each failure and sums up. Optional: the LWO2 files of Debian's assimp-testmodels."""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

import jsonschema

from lwo2_fixture import surfaced_object

program, examples, schema_path = (os.path.abspath(arg) for arg in sys.argv[1:4])
validator = jsonschema.Draft202012Validator(json.load(open(schema_path, encoding="utf-8")))
folder = tempfile.mkdtemp(prefix="tessivane-batch-work-")
tile, rig = f"{examples}/tile.lwo", f"{examples}/rig.lwo"
surfaced = os.path.join(folder, "surfaced.lwo")
open(surfaced, "wb").write(surfaced_object())
NOTHING_SELECTED, FILE_LACKS, USAGE, FILE_ERROR = 7, 8, 2, 3


def run(args, cwd=None):
    return subprocess.run([program, *args], capture_output=True, text=True, stdin=subprocess.DEVNULL, cwd=cwd)


def run_json(args, cwd=None):
    done = run([*args, "--json"], cwd)
    document = json.loads(done.stdout)
    errors = [f"{list(e.path)}: {e.message}" for e in validator.iter_errors(document)]
    assert not errors, (args, errors)
    assert document["status"] == done.returncode, (args, document["status"], done.returncode)
    return document


def check(cases, what):
    """Each case: arguments, exit status, texts its standard output holds, texts its standard error holds."""
    for args, status, shown, told in cases:
        done = run(args)
        assert done.returncode == status, (what, args, done.returncode, done.stdout, done.stderr)
        for text in shown:
            assert text in done.stdout, (what, args, text, done.stdout)
        for text in told:
            assert text in done.stderr, (what, args, text, done.stderr)
        if args[0] != "help":  # help prints its text whatever --json says
            run_json(args)  # the same run as JSON follows the schema and has the same status


out = os.path.join(folder, "out.lwo")

# 1. nothing silent: a selection that selects nothing fails its file unless --allow-empty
check([
    (["run", tile, "Clear_SketchCol", "--answer", "Smooth", "Set_NORM", "-o", out], NOTHING_SELECTED,
     ["Clear_SketchCol ran with nothing selected: no --select came before it", f"nothing written to {out}"], []),
    (["run", tile, "--select", "pol:surf=Nope", "Clear_SketchCol"], NOTHING_SELECTED,
     ['--select pol:surf=Nope selected nothing: the SURF values of the foreground layers are "Stone", "Moss"'], []),
    (["run", tile, "--select", "pol:surf=moss", "Clear_SketchCol"], NOTHING_SELECTED,
     ['(did you mean "Moss"?)'], ["tessivane: --select pol:surf=moss selected nothing"]),
    (["run", rig, "--select", "pol:type=PTCH", "Clear_SketchCol"], NOTHING_SELECTED,
     ["--select pol:type=PTCH selected nothing on the foreground layers"], []),
    (["run", tile, "--select", "pol:surf=Nope", "--allow-empty", "Clear_SketchCol"], 0,
     ["selected nothing", "(--allow-empty)", "Clear_SketchCol: result 0"], []),
    (["run", tile, "--select", "none", "Clear_SketchCol"], 0, ["Clear_SketchCol: result 0"], []),  # explicit
    (["run", tile, "--answer", "Paint", "CpyVC_RGBMap"], 0, ["CpyVC_RGBMap: result 0"], []),  # works on no element
], "nothing selected")
assert not os.path.exists(out)
empty = run_json(["run", tile, "--select", "pol:surf=moss", "--allow-empty", "Clear_SketchCol"])["files"][0]
assert empty["emptySelections"] == [{"selector": "pol:surf=moss", "command": None, "tagType": "SURF",
                                     "tagValues": ["Stone", "Moss"], "didYouMean": "Moss", "allowed": True,
                                     "afterSteps": 0}], empty
unselected = run_json(["run", tile, "Clear_SketchCol"])["files"][0]
assert unselected["status"] == NOTHING_SELECTED and unselected["steps"] == [], unselected
assert unselected["emptySelections"][0]["command"] == "Clear_SketchCol", unselected

# 2. and 3. what the file lacks fails the file (status 8); what is wrong whatever the file is a usage error
check([
    (["run", tile, "--select", "pol:all", "--answer", "#2", "Clear_NORM"], FILE_LACKS,
     ["failed, an answer did not fit its panel"], ['answer entry #2 is past the 1 entry of panel "Erase NORM"']),
    (["run", tile, "--layer", "1,2", "Clear_SketchCol"], FILE_LACKS, [], ["the object has no layer 2 (its layers: 1)"]),
    (["run", rig, "--layer", "name=Bones", "Clear_SketchCol"], FILE_LACKS, [],
     ['the object has no layer named "Bones" (its layer names: "Skeleton", "Skin")']),
    (["run", tile, "--select", "pol:7", "Clear_SketchCol"], FILE_LACKS, [], ["polygon index 7 is past the last one"]),
    (["info", tile, "--values", "TXUV:UV"], FILE_LACKS, [], ["the object has no vertex map TXUV:UV (its maps: RGB:Paint"]),
    (["run", tile, "--layer", "1-", "Clear_SketchCol"], USAGE, [], ["--layer takes all, layer numbers"]),
    (["run", tile, "--select", "pol:x", "Clear_SketchCol"], USAGE, [], ['"pol:x" is no selection']),
    (["run", tile, "Clear_Everything"], USAGE, [], ["the module has no command Clear_Everything"]),
    # layers: all, a range, a list and a name
    (["run", rig, "--layer", "all", "--select", "pol:all", "Clear_SketchCol"], 0,
     ["layers 1, 2, mode polygons: 15 of 15 polygons"], []),
    (["run", rig, "--layer", "1-2", "--select", "pol:all", "Clear_SketchCol"], 0, ["layers 1, 2, mode polygons"], []),
    (["run", rig, "--layer", "2-9", "--select", "pol:all", "Clear_SketchCol"], 0, ["layer 2, mode polygons"], []),
    (["run", rig, "--layer", "name=Skin", "--select", "pol:all", "Clear_SketchCol"], 0,
     ["layer 2, mode polygons: 12 of 12 polygons", "changed tag COLR: 3 removed"], []),
], "per-file conditions and layers")

# 4. the tree kept: folders under --base (or the current folder), made as needed, with a suffix
tree = os.path.join(folder, "tree")
for part in ("chars/anna", "chars/bo"):
    os.makedirs(os.path.join(tree, part))
    shutil.copy(tile, os.path.join(tree, part, "head.lwo"))
shutil.copy(rig, os.path.join(tree, "chars", "rig"))
heads = ["chars/anna/head.lwo", "chars/bo/head.lwo", "chars/rig"]
made = os.path.join(folder, "made", "deeper")
done = run(["run", *heads, "--select", "pol:all", "Clear_SketchCol", "--out-dir", made, "--suffix", "-clean"], cwd=tree)
assert done.returncode == 0, done.stderr
written = sorted(os.path.relpath(path, made) for path in glob.glob(f"{made}/**/*", recursive=True)
                 if os.path.isfile(path))
assert written == ["chars/anna/head-clean.lwo", "chars/bo/head-clean.lwo", "chars/rig-clean"], written
assert "summary: 3 files, 3 done, 0 failed, 3 written\n" in done.stdout, done.stdout
# the same from elsewhere with --base; an input outside the base, or two inputs on one output, write nothing
again = os.path.join(folder, "again")
check([
    (["run", *[os.path.join(tree, head) for head in heads], "--select", "pol:all", "Clear_SketchCol",
      "--out-dir", again, "--base", tree], 0, ["summary: 3 files, 3 done, 0 failed, 3 written"], []),
], "--base")
assert os.path.isfile(os.path.join(again, "chars", "bo", "head.lwo"))
shutil.rmtree(again)
check([
    (["run", os.path.join(tree, heads[0]), tile, "--select", "pol:all", "Clear_SketchCol", "--out-dir", again,
      "--base", tree], USAGE, [], [f"{tile} lies outside --base {tree}"]),
    (["run", os.path.join(tree, heads[0]), os.path.join(tree, "chars/anna/../anna/head.lwo"), "Clear_SketchCol",
      "--out-dir", again, "--base", tree], USAGE, [], ["two inputs would both be written to"]),
], "refused trees")
assert not os.path.exists(again)
# an output that would replace another input is refused before anything is written
pair = os.path.join(folder, "pair")
os.makedirs(os.path.join(pair, "out"))
shutil.copy(tile, os.path.join(pair, "a.lwo"))
shutil.copy(rig, os.path.join(pair, "a_x.lwo"))
shutil.copy(surfaced, os.path.join(pair, "out", "x.lwo"))
shutil.copy(tile, os.path.join(pair, "x.lwo"))
pages = os.path.join(pair, "pages")
os.makedirs(pages)
shutil.copy(rig, os.path.join(pages, "index.html"))
before = {name: open(os.path.join(pair, name), "rb").read() for name in ("a.lwo", "a_x.lwo", "out/x.lwo", "x.lwo")}
for args, told in (
        (["a.lwo", "a_x.lwo", "--suffix", "_x", "--out-dir", ".", "-j", "1"], "./a_x.lwo would replace the input a_x.lwo"),
        (["x.lwo", "out/x.lwo", "--out-dir", "out"], "out/x.lwo would replace the input out/x.lwo"),
        (["a.lwo", "pages/index.html", "--view-dir", "pages"], "pages/index.html would replace the input pages/index.html"),
):
    done = run(["run", *args, "--select", "pol:all", "Clear_SketchCol"], cwd=pair)
    assert done.returncode == USAGE and f"tessivane: {told}\n" in done.stderr, (args, done.returncode, done.stderr)
    assert done.stdout == "", (args, done.stdout)
assert {name: open(os.path.join(pair, name), "rb").read() for name in before} == before
assert sorted(os.listdir(pair)) == ["a.lwo", "a_x.lwo", "out", "pages", "x.lwo"] and os.listdir(pages) == ["index.html"]
assert sorted(os.listdir(os.path.join(pair, "out"))) == ["x.lwo"]
# an output over its own input is still the input's own, as -o over it is
done = run(["run", "a.lwo", "x.lwo", "--select", "pol:all", "Clear_SketchCol", "--out-dir", "."], cwd=pair)
assert done.returncode == 0 and "summary: 2 files, 2 done, 0 failed, 2 written\n" in done.stdout, done.stderr

# 5. argument texts as the module takes them, with --raw-arguments
check([
    (["run", rig, "--layer", "2", "--select", "pol:0-3", "Copy_PTag=abc"], USAGE, [], ["Copy_PTag takes a number"]),
    (["run", rig, "--layer", "2", "--select", "pol:0-3", "Copy_PTag=abc", "--raw-arguments"], 0,
     ["Copy_PTag=abc: result 0", "changed tag COLR: 1 removed"], []),
    (["run", rig, "--select", "pol:type=BONE", "Set_PTagBoneUp=x", "--raw-arguments"], 0, ['info: "Set +Y to BNUP."'],
     []),
    (["run", rig, "--select", "pol:type=BONE", "--raw-arguments", "Set_PTagBoneUp=X"], 0, ['info: "Set +X to BNUP."'],
     []),
    (["help", "Copy_PTag"], 0, ['so "abc", "0" and "8" copy all three'], []),
    (["help", "Set_PTagBoneUp"], 0, ['and every other text ("x", "X ", "-Z", "abc") as +Y'], []),
], "raw arguments")
# "abc" copies what 7 copies
same = [run(["run", rig, "--layer", "2", "--select", "pol:0-3", argument, "--raw-arguments"]).stdout.split("\n", 1)[1]
        for argument in ("Copy_PTag=abc", "Copy_PTag=7")]
assert same[0] == same[1], same

# 6. info for a TD, in text and JSON
check([
    (["info", surfaced], 0,
     ['  SURF: 12 values ("Tile 1" 2, "Tile 2" 1', '"Tile 8" 1 and 4 more)',
      '  RGB "Paint": dimension 3, 2 point values',
      "    box (0, 0, 0) to (12, 1, 0), pivot (0, 0, 0), no parent\n",
      "    box (0, 0, 0) to (1, 1, 0), pivot (1, 2, 3), parent layer 1, hidden\n",
      'surfaces:\n  "Tile 1", colour (1, 0.5, 0.25), smoothing 90 degrees, images clip 1 "images/earth.jpg"\n',
      'images:\n  clip 1: still "images/earth.jpg"\n'], []),
    (["info", surfaced, "--polygons", "--values", "RGB:Paint"], 0,
     ["  layer 2 pol:0 FACE, 3 corners (pnt:0 1 2), SURF \"Tile 1\"\n",
      'values of RGB "Paint":\n  layer 1 pnt:0 (1, 0, 0)\n  layer 1 pnt:1 (0, 1, 0)\n'], []),
    (["info", tile, "--values", "NORM:Normals"], 0, ["  layer 1 pol:3 pnt:8 (0, 0, 1)\n"], []),
], "info")
[info] = run_json(["info", surfaced, "--polygons", "--values", "RGB :Paint"])["files"]
[surf] = [tag for tag in info["tags"] if tag["type"] == "SURF"]
assert surf["distinct"] == 12 and len(surf["values"]) == 12, surf  # JSON never cuts
[paint] = info["vmaps"]
assert paint["type"] == "RGB" and paint["typeRaw"] == "RGB ", paint
assert info["layers"][1]["parent"] == 1 and info["layers"][1]["hidden"] and info["layers"][1]["pivot"] == [1, 2, 3]
assert info["layers"][0]["boundingBox"] == {"min": [0, 0, 0], "max": [12, 1, 0]}, info["layers"][0]
first = info["surfaces"][0]
assert first["name"] == "Tile 1" and first["colour"] == [1, 0.5, 0.25] and first["imageClips"] == [1], first
assert abs(first["smoothingAngle"] - 90) < 1e-4 and info["surfaces"][1]["smoothingAngle"] is None, info["surfaces"]
assert info["images"] == [{"clip": 1, "kind": "still", "file": "images/earth.jpg"}], info["images"]
assert info["polygonList"][12]["pointIndices"] == [0, 1, 2], info["polygonList"][12]
assert info["mapValues"]["values"] == [{"layer": 1, "polygon": None, "point": 0, "components": [1, 0, 0]},
                                       {"layer": 1, "polygon": None, "point": 1, "components": [0, 1, 0]}], info["mapValues"]

# 7. a batch that reads well: each failure's reason in the report, a summary, advice for a batch
broken = os.path.join(folder, "broken.lwo")
open(broken, "wb").write(b"FORM but not an object")
batch_out = os.path.join(folder, "batch")
args = ["run", tile, broken, rig, "--select", "pol:all", "--answer", "#1", "Clear_NORM", "--out-dir", batch_out,
        "--base", "/"]
done = run(args)
assert done.returncode == FILE_LACKS, (done.returncode, done.stderr)
assert f"== {broken}\nfailed with status 3: {broken}: " in done.stdout, done.stdout
assert 'failed with status 8: answer entry #1 is past the 0 entries of panel "Erase NORM"' in done.stdout, done.stdout
assert "summary: 3 files, 1 done, 2 failed (1 with status 3, 1 with status 8), 1 written\n" in done.stdout, done.stdout
document = run_json(args)
assert document["totals"] == {"inputs": 3, "done": 1, "failed": 2, "outputsWritten": 1,
                              "failedByStatus": [{"status": 3, "count": 1}, {"status": 8, "count": 1}]}, document
assert [file["error"] is None for file in document["files"]] == [True, False, False], document["files"]
# the reports pass a piece at a time: one far longer than a pipe holds is still counted as written
long_steps = ["run", tile, rig, "--select", "pol:all", *["Clear_SketchCol"] * 400, "--out-dir", batch_out + "-long",
              "--base", "/"]
assert "summary: 2 files, 2 done, 0 failed, 2 written\n" in run(long_steps).stdout
document = run_json(long_steps)
assert len(json.dumps(document["files"][0])) > 65536 and document["totals"]["outputsWritten"] == 2, document["totals"]
advice = run(["run", tile, rig, "--select", "pol:all", "Set_NORM"])
assert "(a batch answers panels from --answer only)" in advice.stderr and "run from a terminal" not in advice.stderr, \
    advice.stderr
scene = os.path.join(folder, "shot.lws")
open(scene, "w").write("LWSC\n3\n")
check([
    (["info", scene], FILE_ERROR, [], [f"{scene} is a scene file (.lws), not an object"]),
    (["help", "help"], 0, ["(list, info, run,\nview, help, version)"], []),
    (["version", "--json"], 0, ['"moduleFileVersion":'], []),
], "smaller")

# the LWO2 files of assimp-testmodels, in their folders; an answer that fits some files writes those
models = next((path for path in glob.glob("/usr/share/assimp*/models*/LWO") if os.path.isdir(path)), None)
if models:
    inputs = sorted(os.path.relpath(path, models) for path in glob.glob(f"{models}/LWO*/**/*", recursive=True)
                    if os.path.isfile(path) and (path.endswith(".lwo") or path.endswith("formatDetection")))
    assert "LWO2/formatDetection" in inputs and "LWOB/formatDetection" in inputs, inputs
    kept = os.path.join(folder, "assimp")
    done = run(["run", *inputs, "--select", "pol:all", "--answer", "#1", "Clear_NORM", "--out-dir", kept, "-q",
                "--json"], cwd=models)
    document = json.loads(done.stdout)
    assert not list(validator.iter_errors(document))
    for file in document["files"]:
        target = os.path.join(kept, file["input"])
        assert os.path.isfile(target) == file["written"] == (file["status"] == 0), file
        if file["status"] not in (0, FILE_ERROR):
            assert file["status"] == FILE_LACKS and "past the 0 entries" in file["error"], file
    totals = document["totals"]
    assert 0 < totals["outputsWritten"] < totals["inputs"] == len(inputs), totals
    # LWO2/formatDetection and LWOB/formatDetection no longer collide
    assert document["status"] == FILE_LACKS and not document["error"], document["error"]
    print(f"{len(inputs)} files of assimp-testmodels: {totals['outputsWritten']} written in their folders")
    # Set_NORM warns on the multi-layer file and stops before its panel: that file's answer went
    # unused for the file's own reason, with the warning's status
    lwo2 = os.path.join(models, "LWO2")
    document = run_json(["run", f"{lwo2}/hierarchy.lwo", f"{lwo2}/boxuv.lwo", "--base", lwo2, "--layer", "all", "--select", "pol:all",
                         "--answer", "Smooth", "Set_NORM", "--out-dir", os.path.join(folder, "od")])
    hierarchy, boxuv = document["files"]
    assert hierarchy["status"] == 5 and boxuv["status"] == 0 and document["status"] == 5, document
    assert hierarchy["error"].startswith("--answer Smooth given for Set_NORM went unused: it warned"), hierarchy
    assert hierarchy["steps"][0]["failure"].startswith("warned"), hierarchy["steps"][0]
shutil.rmtree(folder)
print("batch work: nothing silent, failures per file, the tree kept, info for a TD")
