"""Same file, same steps: the package and the program write the same bytes and the same report."""

import glob
import json

import pytest

import tessivane as tv
from conftest import EXAMPLES, run_cli

FILES = sorted(str(path) for path in EXAMPLES.glob("*.lwo")) + sorted(
    path for path in glob.glob("/usr/share/assimp/models/LWO/LWO2/**/*.lwo", recursive=True)
)

# every command of the module, with the colour map chosen by one step copied by a later one
SESSIONS = [
    ["--select", "pol:all", "--answer", "Smooth", "Set_NORM"],
    ["--select", "pol:all", "--answer", "#1", "Clear_NORM", "Clear_APSL", "Clear_SketchCol"],
    ["--select", "pol:surf=Moss", "--answer", "Normals", "Clear_NORM", "--answer", "Paint", "CpyVC_RGBMap",
     "--select", "pol:all", "Copy_VertCol", "FixMirrorEdgeWgt", "--answer", "Smooth", "Set_NORM"],
    ["--select", "pol:all", "Copy_PTag", "Sel_BoneWGHT", "FixMirrorEdgeWgt", "Set_PTagBoneUp=Z"],
]


@pytest.mark.parametrize("words", SESSIONS, ids=["normals", "clear", "colours", "tags"])
def test_every_file_gives_the_programs_bytes_and_report(tmp_path, words):
    with tv.Session() as session:
        for number, path in enumerate(FILES):
            cli_out, py_out = tmp_path / f"cli{number}.lwo", tmp_path / f"py{number}.lwo"
            ran = run_cli("run", path, *words, "--keep-going", "--json", "-o", str(cli_out))
            expected = json.loads(ran.stdout)
            try:
                obj = session.open(path)
                obj.steps(words, check=False)
                obj.write(py_out)
            except tv.TessivaneError as error:
                assert error.status == ran.returncode, path
                assert str(error) == expected["error"], path
                assert not py_out.exists()
                continue
            report = obj.report
            cli_report = expected["files"][0]
            assert report["output"] == str(py_out)
            report["output"] = cli_report["output"]
            assert report == cli_report, path
            assert py_out.read_bytes() == cli_out.read_bytes(), path
