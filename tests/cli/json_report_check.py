#!/usr/bin/env python3
"""Runs tessivane on the samples with and without --json: the JSON report must parse and hold
everything the text report shows, step by step, and its status must be the exit status."""
import json
import subprocess
import sys

program, examples = sys.argv[1], sys.argv[2]

sessions = [
    # panels answered from the script, messages with and without a second line, tags and maps changed
    [f"{examples}/tile.lwo", "--select", "pol:surf=Moss", "--answer", "#1", "Clear_NORM",
     "--answer", "Paint", "CpyVC_RGBMap", "--select", "pol:all", "Copy_VertCol", "FixMirrorEdgeWgt"],
    [f"{examples}/rig.lwo", "--select", "pol:type=BONE", "Set_PTagBoneUp=X", "--select", "none",
     "--select", "pol:1", "Sel_BoneWGHT", "--layer", "2", "--select", "pol:0-3", "Copy_PTag=7"],
    # a panel left without an answer stops the run
    [f"{examples}/tile.lwo", "--select", "pol:0", "Clear_SketchCol", "Set_NORM"],
    # a step that warned fails, and --keep-going runs on
    [f"{examples}/tile.lwo", "--select", "pol:0", "Copy_PTag=7", "Clear_SketchCol", "--keep-going"],
]


def change_text(change):
    what = f"tag {change['type']}" if change["what"] == "tag" else f"map {change['type']} \"{change['map']}\""
    parts = (["created"] if change.get("created") else []) + \
            ([f"{change['set']} set"] if change["set"] else []) + \
            ([f"{change['removed']} removed"] if change["removed"] else [])
    return what + "".join((", " if i else ": ") + part for i, part in enumerate(parts))


def count(number, noun):
    return f"{number} {noun}" + ("" if number == 1 else "s")


def check(args):
    text = subprocess.run([program, "run", *args], capture_output=True, text=True, stdin=subprocess.DEVNULL)
    as_json = subprocess.run([program, "run", *args, "--json"], capture_output=True, text=True,
                             stdin=subprocess.DEVNULL)
    assert text.returncode == as_json.returncode, (text.returncode, as_json.returncode)
    document = json.loads(as_json.stdout)
    assert document["status"] == as_json.returncode, (document["status"], as_json.returncode)
    [report] = document["files"]
    assert report["status"] == as_json.returncode, (report["status"], as_json.returncode)
    lines = text.stdout.splitlines()
    assert report["steps"], args

    # every line of the text report, in order, follows from the JSON report
    expected = []
    for step in report["steps"]:
        given = step["command"] + (f"={step['argument']}" if step["argument"] is not None else "")
        if step["failure"] is None:
            expected.append(f"{given}: result {step['result']}")
        else:
            expected.append(f"{given}: failed, {step['failure']} (result {step['result']})")
        layers = step["foreground"]
        expected.append(("  layer " if len(layers) == 1 else "  layers ") + ", ".join(map(str, layers)) +
                        f", mode {step['mode']}: {step['selectedPolygons']} of {count(step['foregroundPolygons'], 'polygon')}"
                        f" and {step['selectedPoints']} of {count(step['foregroundPoints'], 'point')} selected")
        if step["source"] is not None:
            source = step["source"]
            expected.append(f"  source: {source['element']} {source['index']}, the last selected (on layer {source['layer']})")
        for panel in step["panels"]:
            assert panel["title"] in text.stdout and panel["outcome"] in text.stdout, panel
            expected.append(None)  # the panel's own line, checked above
        for message in step["messages"]:
            second = f" / \"{message['line2']}\"" if message["line2"] is not None else ""
            expected.append(f"  {message['kind']}: \"{message['line1']}\"{second}")
        expected += [f"  changed {change_text(change)}" for change in step["changes"]] or ["  changed nothing"]
    expected.append(None)  # what became of the output
    assert len(lines) == len(expected), (lines, expected)
    for line, want in zip(lines, expected):
        assert want is None or line == want, (line, want)
    if not report["written"]:
        assert lines[-1].startswith("nothing written"), lines[-1]
    # why the run stopped is the program's error, on standard error beside either report
    for run in (text, as_json):
        assert (report["error"] is not None) == (f"tessivane: {report['error']}\n" in run.stderr), run.stderr
    return report


reports = [check(args) for args in sessions]
assert reports[0]["error"] is None and reports[1]["error"] is None
assert reports[0]["status"] == 0 and reports[1]["status"] == 0, reports
assert "panel \"Set NORM\" of Set_NORM needs an answer" in reports[2]["error"], reports[2]["error"]
assert reports[3]["error"] is None and reports[3]["status"] == 5, reports[3]
assert [step["status"] for step in reports[3]["steps"]] == [5, 0], reports[3]
print("the JSON reports parse and hold the text reports")
