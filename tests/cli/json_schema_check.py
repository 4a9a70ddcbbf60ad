#!/usr/bin/env python3
"""Runs every subcommand of tessivane with --json, on success and on each kind of failure, and
checks what it prints against the project's JSON Schema: one JSON object on standard output whose
status is the exit status, every field keeping one type wherever it appears."""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import jsonschema

program, examples, schema_path = sys.argv[1:4]
schema = json.load(open(schema_path, encoding="utf-8"))
validator = jsonschema.Draft202012Validator(schema)
folder = tempfile.mkdtemp(prefix="tessivane-json-")

# a tile whose NORM map and SURF value are named in code page 932 and whose colour map's name
# holds a control sequence: the same lengths as the names they replace, so the chunks keep their sizes
tile = open(f"{examples}/tile.lwo", "rb").read()
names = {b"Normals\0": "法線abc".encode("cp932") + b"\0", b"Stone\0": "石xyz".encode("cp932") + b"\0",
         b"Paint\0": b"\x1b[2Jx\0"}
for old, new in names.items():
    assert len(old) == len(new) and old in tile, old
    tile = tile.replace(old, new)
cp932 = os.path.join(folder, "cp932.lwo")
open(cp932, "wb").write(tile)
rig, tile_path = f"{examples}/rig.lwo", f"{examples}/tile.lwo"
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lwo2_fixture import surfaced_object  # noqa: E402  surfaces, images, a hidden layer with a parent
surfaced = os.path.join(folder, "surfaced.lwo")
open(surfaced, "wb").write(surfaced_object())
out_dir = os.path.join(folder, "out")
os.mkdir(out_dir)

# A Windows build under Wine gets its arguments through Wine's reading of the Unix command line in
# a locale that is not installed, which does not carry non-ASCII text: names typed in UTF-8 are
# tried on the Linux build only (the in-process tests try them on both).
emulated = program.endswith("-emulated.sh")

runs = [
    # (arguments, expected exit status)
    (["list"], 0),
    (["list", "--module", "/nonexistent/Tessivane.p"], 3),
    (["list", "extra"], 2),
    (["info", tile_path], 0),
    (["info", rig, "--polygons", "--points"], 0),
    (["info", cp932, "--polygons"], 0),
    (["info", f"{examples}/missing.lwo"], 3),
    (["info", f"{examples}/make_examples.cpp"], 3),
    (["info", rig, tile_path, f"{examples}/missing.lwo"], 3),
    (["info", surfaced, "--polygons", "--values", "RGB:Paint"], 0),
    (["info", tile_path, "--values", "NORM:Normals"], 0),
    (["info", tile_path, "--values", "NORM:Nope"], 8),
    (["info", tile_path, rig], 0),
    (["info"], 2),
    (["info", rig, "--bogus"], 2),
    (["run", tile_path, "--select", "pol:surf=Moss", "--answer", "#1", "Clear_NORM", "--answer", "Glow",
      "CpyVC_RGBAMap", "--select", "pol:all", "Copy_VertCol", "FixMirrorEdgeWgt"], 5),
    (["run", rig, "--select", "pol:type=BONE", "Set_PTagBoneUp=X", "--layer", "2", "--select", "pol:0-3",
      "Copy_PTag=7"], 0),
    *([] if emulated else [(["run", cp932, "--select", "pol:surf=石xyz", "--answer", "法線abc", "Clear_NORM"], 0)]),
    (["run", tile_path, "--select", "pol:0", "Set_NORM"], 4),
    (["run", tile_path, "Clear_SketchCol"], 7),
    (["run", tile_path, "--select", "pol:surf=moss", "Clear_SketchCol"], 7),
    (["run", tile_path, "--select", "pol:surf=moss", "--allow-empty", "Clear_SketchCol"], 0),
    (["run", tile_path, "--select", "pol:all", "--answer", "#2", "Clear_NORM"], 8),
    (["run", rig, "--layer", "name=Skin", "--select", "pol:0-3", "Copy_PTag=abc", "--raw-arguments"], 0),
    (["version"], 0),
    (["run", f"{examples}/missing.lwo", "Clear_SketchCol"], 3),
    (["run", tile_path, "Clear_Everything"], 2),
    (["run", tile_path, "--select", "pol:3-1", "Clear_SketchCol"], 2),
    (["run", tile_path, "--select", "pol:99", "Clear_SketchCol"], 8),
    (["run", tile_path, "Copy_PTag=foo"], 2),
    (["run", tile_path, "Clear_SketchCol", "--module", "/nonexistent/Tessivane.p"], 3),
    (["run", tile_path, rig, "--select", "pol:all", "Clear_SketchCol", "--out-dir", out_dir, "--base", examples], 0),
    (["run", cp932, "--select", "pol:all", "Clear_SketchCol", "--out-dir", out_dir, "--base", folder], 0),
    (["run", tile_path, f"{examples}/missing.lwo", "--select", "pol:all", "FixMirrorEdgeWgt", "--out-dir",
      out_dir, "--base", examples], 3),
    (["paint"], 2),
    (["help", "Set_NROM"], 2),
    (["version", "extra"], 2),
    (["view", tile_path], 2),
]


def types_of(value, path, seen):
    """Records the JSON type of every field by its name, wherever it appears."""
    kind = {dict: "object", list: "array", str: "string", bool: "boolean", int: "number", float: "number",
            type(None): "null"}[type(value)]
    if kind != "null":
        seen.setdefault(path, set()).add(kind)
    if isinstance(value, dict):
        for key, item in value.items():
            types_of(item, key, seen)
    elif isinstance(value, list):
        for item in value:
            types_of(item, f"{path}[]", seen)


seen = {}
for args, status in runs:
    done = subprocess.run([program, *args, "--json"], capture_output=True, stdin=subprocess.DEVNULL)
    assert done.returncode == status, (args, done.returncode, done.stderr)
    document = json.loads(done.stdout.decode("utf-8"))  # one object, valid UTF-8
    errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
    assert not errors, (args, [f"{list(e.path)}: {e.message}" for e in errors])
    assert document["status"] == status, (args, document["status"])
    assert status == 0 or document["error"] or any(f["status"] for f in document.get("files", [])), args
    for file in document.get("files", []):
        assert file["status"] <= document["status"], (args, file)
    types_of(document, "", seen)

mixed = {path: kinds for path, kinds in seen.items() if len(kinds) > 1}
assert not mixed, mixed

# names from code page 932 are decoded, with their bytes and their encoding beside them; a control
# sequence is escaped
info = json.loads(subprocess.run([program, "info", cp932, "--json"], capture_output=True).stdout)
maps = {m["name"]: m for m in info["files"][0]["vmaps"]}
assert maps["法線abc"]["nameBytes"] == "法線abc".encode("cp932").hex(), maps
assert maps["法線abc"]["nameEncoding"] == "cp932", maps
assert "\x1b[2Jx" in maps and "nameBytes" not in maps["\x1b[2Jx"] and "nameEncoding" not in maps["\x1b[2Jx"], maps
surf = {v["text"]: v for t in info["files"][0]["tags"] if t["type"] == "SURF" for v in t["values"]}
assert surf["石xyz"]["textEncoding"] == "cp932" and "textEncoding" not in surf["Moss"], surf
if not emulated:
    run = json.loads(subprocess.run([program, "run", cp932, "--select", "pol:all", "--answer", "法線abc", "Clear_NORM",
                                     "--json"], capture_output=True).stdout)
    [step] = run["files"][0]["steps"]
    assert step["messages"][0]["line2"] == "法線abc" and step["changes"][0]["removed"] == 16, step
    assert step["changes"][0]["mapEncoding"] == "cp932", step
shutil.rmtree(folder)
print(f"{len(runs)} JSON reports follow the schema, each field with one type")
