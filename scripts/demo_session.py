#!/usr/bin/env python3
"""The Python half of scripts/demo.sh: a short session of the package of the build folder given
(default: build) on examples/rig.lwo, with its results written to that folder's demo/."""
import pathlib
import sys

root = pathlib.Path(__file__).resolve().parent.parent
build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
sys.path.insert(0, str(build / "python"))

import numpy as np  # noqa: E402
import tessivane as tv  # noqa: E402

with tv.Session() as session:
    print(">>> obj = session.open('examples/rig.lwo')")
    obj = session.open(str(root / "examples" / "rig.lwo"))
    skin = obj.layer(2)
    print(">>> skin.points.positions[:3]   # a read-only view of the scene's array")
    print(skin.points.positions[:3])
    surf = skin.polygons.tag("SURF")
    print(">>> np.unique(skin.polygons.tag('SURF'), return_counts=True)")
    print(np.unique(surf, return_counts=True))
    obj.foreground = [2]
    skin.polygons.select(surf == "Skin")
    step = obj.run("Set_NORM", answers=["Smooth"])
    print(">>> obj.run('Set_NORM', answers=['Smooth']).changes")
    print(step.changes)
    obj.write(build / "demo" / "rig-normals.lwo")
    print(f">>> obj.write('{build.name}/demo/rig-normals.lwo')")
