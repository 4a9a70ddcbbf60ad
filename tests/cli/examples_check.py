#!/usr/bin/env python3
"""Makes the sample objects afresh and compares them byte for byte with those in examples/, which
the README's session and the program tests read."""
import pathlib
import subprocess
import sys
import tempfile

make_examples, examples = sys.argv[1], pathlib.Path(sys.argv[2])
with tempfile.TemporaryDirectory() as folder:
    subprocess.run([make_examples, folder], check=True)
    stale = [name for name in ("rig.lwo", "tile.lwo")
             if (pathlib.Path(folder) / name).read_bytes() != (examples / name).read_bytes()]
if stale:
    print(f"examples/ is stale ({', '.join(stale)}): run build/make_examples examples")
    sys.exit(1)
print("examples/ holds what make_examples makes")
