"""The session as a script uses it: views, edits, undo, errors, and one session per process."""

import gc
import multiprocessing
import pickle

import numpy as np
import pytest

import tessivane as tv
from conftest import EXAMPLES, run_cli

RIG = str(EXAMPLES / "rig.lwo")


def test_views_are_read_only_zero_copy_and_keep_their_object(session):
    skin = session.open(RIG).layer(2)
    positions, selected = skin.points.positions, skin.polygons.selected
    assert positions.shape == (16, 3) and positions.dtype == np.float32
    assert not positions.flags.owndata and positions.base.object is not None
    assert np.shares_memory(positions, skin.points.positions)  # a second look copies nothing either
    for view in (positions, selected, skin.polygons.types, skin.polygons.flags, skin.polygons.corner_counts):
        with pytest.raises(ValueError):
            view.flags.writeable = True
        with pytest.raises(ValueError):
            view[...] = 0
    before = positions.copy()
    del skin
    gc.collect()
    assert np.array_equal(positions, before)
    # layer membership, by the object's numbers that ids() gives
    obj = positions.base.object
    for index, number in enumerate(obj.layers):
        layer = obj.layer(number)
        assert (obj.point_layers[layer.points.ids()] == index).all()
        assert (obj.polygon_layers[layer.polygons.ids()] == index).all()
    assert len(obj.point_layers) == sum(len(obj.layer(n).points) for n in obj.layers)
    for view in (obj.point_layers, obj.polygon_layers):
        assert not view.flags.owndata and view.base.object is obj
        with pytest.raises(ValueError):
            view.flags.writeable = True
    # the selection view follows the selection
    layer = positions.base.object.layer(2)
    layer.polygons.select(np.arange(3))
    assert selected.sum() == 3
    layer.polygons.deselect([0])
    assert np.flatnonzero(selected).tolist() == [1, 2]
    points_selected = layer.points.selected
    layer.points.select([0, 2])
    layer.points.deselect(np.arange(len(points_selected)) == 2)
    assert np.flatnonzero(points_selected).tolist() == [0]


def test_the_example_session_undoes_to_the_input_bytes(session, tmp_path):
    obj = session.open(RIG)
    skin = obj.layer(2)
    surf = skin.polygons.tag("SURF")
    pts, w = obj.vmaps["WGHT", "Upper"].point_values(layer=2)
    obj.foreground = [1]
    obj.select("pol:type=BONE")
    assert obj.run("Set_PTagBoneUp", "Z").changes[0].type == "BNUP"
    obj.foreground = [2]
    skin.polygons.select(surf == "Skin")
    normals = obj.run("Set_NORM", answers=["Smooth"])
    assert normals.json["changes"] == [
        {"what": "map", "type": "NORM", "map": "Smooth", "created": True, "set": 48, "removed": 0}
    ]
    with obj.edit() as e:
        e.set_point_values(("WGHT", "Upper"), pts, np.clip(w * 1.1, 0, 1))
    assert np.allclose(obj.vmaps["WGHT", "Upper"].point_values(layer=2)[1], np.clip(w * 1.1, 0, 1))
    obj.undo()
    obj.undo()
    assert ("NORM", "Smooth") not in obj.vmaps
    obj.write(tmp_path / "up.lwo")
    expected = tmp_path / "cli.lwo"
    run_cli("run", RIG, "--layer", "1", "--select", "pol:type=BONE", "Set_PTagBoneUp=Z", "-o", str(expected))
    assert (tmp_path / "up.lwo").read_bytes() == expected.read_bytes()
    obj.undo()
    obj.write(tmp_path / "start.lwo")
    assert (tmp_path / "start.lwo").read_bytes() == (EXAMPLES / "rig.lwo").read_bytes()
    with pytest.raises(tv.UsageError, match="nothing to undo"):
        obj.undo()
    with pytest.raises(tv.UsageError, match="page=True"):
        obj.write_view(tmp_path / "page.html")
    # the object is the one the steps run on: a list of further files is refused, not left unread
    with pytest.raises(tv.UsageError, match="take no files"):
        obj.steps(["--files-from", str(tmp_path / "list.txt"), "Set_PTagBoneUp=Z"])


def test_the_page_is_the_programs(session, tmp_path):
    obj = session.open(RIG, page=True)
    obj.foreground = [1]
    obj.select("pol:type=BONE")
    obj.run("Set_PTagBoneUp", "Z")
    obj.write_view(tmp_path / "page.html")
    run_cli("run", RIG, "--layer", "1", "--select", "pol:type=BONE", "Set_PTagBoneUp=Z", "--view",
            str(tmp_path / "cli.html"))
    assert (tmp_path / "page.html").read_bytes() == (tmp_path / "cli.html").read_bytes()


def test_a_type_code_is_named_with_or_without_its_padding(session):
    assert tv.code("RGB") == tv.code("RGB ") == 0x52474220
    obj = session.open(RIG)
    with obj.edit() as e:
        e.set_point_values(("RGB", "Paint"), [0, 1], np.ones((2, 3)))
    # the maps stay keyed by their four bytes
    assert obj.vmaps["RGB ", "Paint"].type == "RGB "
    assert obj.vmaps["RGB ", "Paint"].dimension == 3
    for text in ("", "WGHTS", "WG\tH"):
        with pytest.raises(tv.UsageError, match="is no type code: a code is four letters"):
            tv.code(text)


def test_an_edit_that_raises_leaves_the_object_as_it_was(session, tmp_path):
    obj = session.open(RIG)
    pts, w = obj.vmaps["WGHT", "Upper"].point_values()
    with pytest.raises(RuntimeError):
        with obj.edit() as e:
            e.set_point_values(("WGHT", "Upper"), pts, w * 0)
            e.set_polygon_tags("SURF", obj.layer(2).polygons.ids(), ["Cloth"] * 12)
            raise RuntimeError("changed my mind")
    assert obj.undo_depth == 0
    assert np.array_equal(obj.vmaps["WGHT", "Upper"].point_values()[1], w)
    obj.write(tmp_path / "same.lwo")
    assert (tmp_path / "same.lwo").read_bytes() == (EXAMPLES / "rig.lwo").read_bytes()


@pytest.mark.parametrize(
    "call, error, message",
    [
        (lambda o: o.layer(7), tv.UsageError, r"no layer 7 \(its layers: 1, 2\)"),
        (lambda o: o.layer(2).polygons.select(np.ones(5, bool)), tv.UsageError, "needs 12 values"),
        (lambda o: o.vmaps[("WGHT",)], KeyError, ""),
        (lambda o: o.edit().set_point_values(("WGHT", "Upper"), [999], [1.0]), tv.UsageError, "no point 999"),
        (lambda o: o.edit().set_polygon_tags("SURF", [999], ["Skin"]), tv.UsageError, "no polygon 999"),
        (lambda o: o.edit().set_point_values("WGHT", [0], [1.0]), TypeError, "type and name"),
        (lambda o: o.run("Set_NROM"), tv.UsageError, "did you mean Set_NORM"),
        (lambda o: o.steps(["--select", "pol:all", "--answer", "#9", "Set_NORM"]), tv.FileLacks, "past the"),
        (lambda o: o.run("Set_NORM", answers=["Smooth"]), tv.NothingSelected, "nothing selected"),
        (lambda o: o.steps(["--select", "pol:all", "Set_NORM"]), tv.NoAnswerError, "needs an answer"),
        (lambda o: o.write("/nonexistent/folder/x.lwo"), tv.FileError, "/nonexistent/folder/x.lwo"),
    ],
)
def test_bad_input_is_an_exception_that_pickles(session, call, error, message):
    obj = session.open(RIG)
    with pytest.raises(error, match=message) as raised:
        call(obj)
    if isinstance(raised.value, tv.TessivaneError):
        again = pickle.loads(pickle.dumps(raised.value))
        assert type(again) is type(raised.value) and str(again) == str(raised.value)
        assert again.status == raised.value.status


def test_a_failed_step_carries_its_report_and_changes_nothing(session):
    obj = session.open(RIG)
    with pytest.raises(tv.StepFailed) as raised:
        obj.steps(["--select", "pol:all", "--answer", "Smooth", "Set_NORM", "FixMirrorEdgeWgt"])
    failed = pickle.loads(pickle.dumps(raised.value))
    assert failed.status == 5 and failed.step["command"] == "FixMirrorEdgeWgt" and failed.step["failure"]
    assert obj.undo_depth == 0 and obj.report["steps"] == [] and ("NORM", "Smooth") not in obj.vmaps


def test_a_missing_file_is_an_os_error_with_the_systems_reason(session):
    with pytest.raises(OSError) as raised:
        session.open("/nonexistent.lwo")
    assert raised.value.errno == 2 and "No such file" in str(raised.value)


def test_sessions_objects_and_views_are_not_pickled(session):
    obj = session.open(RIG)
    for thing in (session, obj, obj.layer(1), obj.layer(1).points):
        with pytest.raises(TypeError, match="send the file's path"):
            pickle.dumps(thing)


def test_one_session_per_process(session):
    with pytest.raises(tv.UsageError, match="already open"):
        tv.Session()


def _open_in_child(queue):
    try:
        tv.Session()
        queue.put("opened")
    except tv.UsageError as error:
        queue.put(str(error))


def test_a_forked_child_is_refused(session):
    context = multiprocessing.get_context("fork")
    queue = context.Queue()
    child = context.Process(target=_open_in_child, args=(queue,))
    child.start()
    child.join()
    assert "forked from process" in queue.get(timeout=10)
