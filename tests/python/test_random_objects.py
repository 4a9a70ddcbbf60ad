"""Random small objects, read, edited and written from Python, come back as the program writes them."""

import json
import pathlib
import struct
import tempfile

import numpy as np
from hypothesis import given, settings
from hypothesis import strategies as st

import tessivane as tv
from conftest import run_cli

SURFACES = ["Skin", "Moss", "Bark"]


def _chunk(tag: bytes, body: bytes) -> bytes:
    return tag + struct.pack(">I", len(body)) + body + b"\0" * (len(body) % 2)


def _text(text: str) -> bytes:
    data = text.encode() + b"\0"
    return data + b"\0" * (len(data) % 2)


def _lwo2(layers) -> bytes:
    """An LWO2 file of layers, each (positions, polygons as point lists, surface per polygon, weights)."""
    body = b"LWO2" + _chunk(b"TAGS", b"".join(_text(name) for name in SURFACES))
    for number, (positions, polygons, surfaces, weights) in enumerate(layers):
        body += _chunk(b"LAYR", struct.pack(">HH3f", number, 0, 0, 0, 0) + _text(f"layer{number}"))
        body += _chunk(b"PNTS", b"".join(struct.pack(">3f", *point) for point in positions))
        body += _chunk(b"VMAP", b"WGHT" + struct.pack(">H", 1) + _text("Weight") +
                       b"".join(struct.pack(">Hf", point, value) for point, value in weights))
        body += _chunk(b"POLS", b"FACE" + b"".join(struct.pack(f">H{len(corners)}H", len(corners), *corners)
                                                  for corners in polygons))
        body += _chunk(b"PTAG", b"SURF" + b"".join(struct.pack(">HH", polygon, surface)
                                                  for polygon, surface in enumerate(surfaces)))
    return b"FORM" + struct.pack(">I", len(body)) + body


coordinate = st.floats(-100, 100, width=32, allow_nan=False)


@st.composite
def layers(draw):
    count = draw(st.integers(3, 12))
    positions = draw(st.lists(st.tuples(coordinate, coordinate, coordinate), min_size=count, max_size=count))
    # polygons of three or four distinct points of the layer
    polygons = draw(st.lists(st.lists(st.integers(0, count - 1), min_size=3, max_size=4, unique=True),
                             min_size=1, max_size=8))
    surfaces = draw(st.lists(st.integers(0, len(SURFACES) - 1), min_size=len(polygons), max_size=len(polygons)))
    weighted = draw(st.lists(st.integers(0, count - 1), unique=True, max_size=count))
    weights = [(point, draw(st.floats(0, 1, width=32))) for point in sorted(weighted)]
    return positions, polygons, surfaces, weights


@st.composite
def edits(draw, obj):
    """New weights on some of the object's points and new surfaces on some of its polygons."""
    points = np.arange(len(obj.point_layers), dtype=np.uint32)
    polygons = np.arange(len(obj.polygon_layers), dtype=np.uint32)
    chosen_points = draw(st.lists(st.sampled_from(points.tolist()), unique=True, min_size=1))
    chosen_polygons = draw(st.lists(st.sampled_from(polygons.tolist()), unique=True, min_size=1))
    values = draw(st.lists(st.floats(0, 1, width=32), min_size=len(chosen_points), max_size=len(chosen_points)))
    surfaces = draw(st.lists(st.sampled_from(SURFACES + ["New"]), min_size=len(chosen_polygons),
                             max_size=len(chosen_polygons)))
    return (np.array(chosen_points, dtype=np.uint32), np.array(values, dtype=np.float32),
            np.array(chosen_polygons, dtype=np.uint32), surfaces)


@settings(max_examples=25, deadline=None)
@given(objects=st.lists(layers(), min_size=1, max_size=2), data=st.data())
def test_an_edited_object_is_written_as_the_program_writes_it(objects, data):
    with tempfile.TemporaryDirectory() as folder:
        _edit_write_and_compare(pathlib.Path(folder), objects, data)


def _edit_write_and_compare(tmp_path, objects, data):
    source, edited, normals = tmp_path / "in.lwo", tmp_path / "edited.lwo", tmp_path / "normals.lwo"
    source.write_bytes(_lwo2(objects))
    # smooth normals on every polygon of the last layer (the command takes one), as a new map named at its panel
    normals_steps = ["--layer", str(len(objects)), "--select", "pol:all", "--answer", "Smooth", "Set_NORM"]
    with tv.Session() as session:
        obj = session.open(source)
        points, values, polygons, surfaces = data.draw(edits(obj))
        with obj.edit() as e:
            e.set_point_values(("WGHT", "Weight"), points, values)
            e.set_polygon_tags("SURF", polygons, surfaces)
        obj.write(edited)
        try:
            obj.steps(normals_steps)
            obj.write(normals)
        except tv.TessivaneError as error:
            failure = error
        else:
            failure = None
        # read back, the object holds what the edit set
        again = session.open(edited)
        written_points, written_values = again.vmaps["WGHT", "Weight"].point_values()
        kept = dict(zip(written_points.tolist(), written_values.tolist()))
        assert [kept[p] for p in points.tolist()] == values.tolist()
        tags = np.concatenate([again.layer(n).polygons.tag("SURF") for n in again.layers])
        ids = np.concatenate([again.layer(n).polygons.ids() for n in again.layers])
        assert dict(zip(ids.tolist(), tags.tolist())) | dict(zip(polygons.tolist(), surfaces)) == dict(
            zip(ids.tolist(), tags.tolist()))
    # the program writes the edited file as it is, and takes the same steps on it to the same bytes
    rewritten, cli_normals = tmp_path / "rewritten.lwo", tmp_path / "cli-normals.lwo"
    assert run_cli("run", str(edited), "-o", str(rewritten)).returncode == 0
    assert rewritten.read_bytes() == edited.read_bytes()
    ran = run_cli("run", str(edited), *normals_steps, "--json", "-o", str(cli_normals))
    if failure is None:
        assert ran.returncode == 0, ran.stderr
        assert cli_normals.read_bytes() == normals.read_bytes()
    else:
        assert (ran.returncode, json.loads(ran.stdout)["error"]) == (failure.status, str(failure))
        assert not cli_normals.exists() and not normals.exists()
