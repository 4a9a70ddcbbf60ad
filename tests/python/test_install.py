"""The package as a user gets it: the README's session, and the wheel installed into a virtual environment."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

import tessivane as tv
from conftest import EXAMPLES

SOURCE = EXAMPLES.parent
PACKAGE = pathlib.Path(tv.__file__).parent


def _without_package_path() -> dict[str, str]:
    """The environment a user's script has: the package from where it is installed, nothing else."""
    return {name: value for name, value in os.environ.items() if name not in ("PYTHONPATH", "TESSIVANE_MODULE")}


def test_the_readme_session_runs_as_written(tmp_path):
    readme = (SOURCE / "README.md").read_text()
    section = readme[readme.index("## Python: `import tessivane`"):]
    script = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    # the README's paths are the project's root: its examples, and build/demo for the outputs
    (tmp_path / "examples").symlink_to(EXAMPLES)
    (tmp_path / "build" / "demo").mkdir(parents=True)
    ran = subprocess.run([sys.executable, "-c", script], cwd=tmp_path, capture_output=True, text=True,
                         env={**os.environ, "PYTHONPATH": str(PACKAGE.parent)}, check=False)
    assert ran.returncode == 0, ran.stderr
    written = tmp_path / "build" / "demo"
    assert (written / "rig-up.lwo").stat().st_size > 0
    assert "Set_PTagBoneUp" in (written / "rig-up.html").read_text()


def test_the_demo_session_runs(tmp_path):
    # a build folder of its own, so that its demo/ is not the one the program's demo writes
    build = tmp_path / "build"
    (build / "demo").mkdir(parents=True)
    (build / "python").symlink_to(PACKAGE.parent)
    ran = subprocess.run([sys.executable, str(SOURCE / "scripts" / "demo_session.py"), str(build)],
                         capture_output=True, text=True, check=False)
    assert ran.returncode == 0, ran.stderr
    assert "created=True, set=48" in ran.stdout
    assert (build / "demo" / "rig-normals.lwo").stat().st_size > 0


def test_the_wheel_installs_into_a_virtual_environment_and_finds_its_module(tmp_path):
    project = tmp_path / "project"
    shutil.copytree(PACKAGE.parent, project, ignore=shutil.ignore_patterns("CMakeFiles", "*.cmake", "Makefile",
                                                                           "build", "*.egg-info", "__pycache__"))
    subprocess.run([sys.executable, "-m", "build", "--wheel", "--no-isolation", "--outdir", str(tmp_path / "dist"),
                    str(project)], capture_output=True, check=True)
    wheel = next((tmp_path / "dist").glob("tessivane-*.whl"))
    # numpy is the system's: the environment sees Debian's packages, and pip fetches nothing
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = str(venv / "bin" / "python")
    subprocess.run([python, "-m", "pip", "install", "--no-index", "--no-deps", "-q", str(wheel)],
                   capture_output=True, cwd=tmp_path, env=_without_package_path(), check=True)
    script = (
        "import pathlib, sys, tessivane as tv\n"
        "print(pathlib.Path(tv.__file__).parent == pathlib.Path(tv.default_module()).parent)\n"
        "with tv.Session() as s:\n"
        "    print(s.open(sys.argv[1]).layer(2).points.positions.shape)\n"
    )
    ran = subprocess.run([python, "-c", script, str(EXAMPLES / "rig.lwo")], cwd=tmp_path, capture_output=True,
                         text=True, env=_without_package_path(), check=False)
    assert ran.returncode == 0, ran.stderr
    assert ran.stdout.split("\n")[:2] == ["True", "(16, 3)"]
    assert str(venv) in subprocess.run([python, "-c", "import tessivane; print(tessivane.__file__)"], cwd=tmp_path,
                                       capture_output=True, text=True, env=_without_package_path()).stdout


def test_a_python_without_debians_packages_first_on_path_is_passed_over(tmp_path):
    # a python3 of the user's own (pyenv, a bare virtual environment) with none of the packages
    foreign = tmp_path / "foreign"
    subprocess.run([sys.executable, "-m", "venv", "--without-pip", str(foreign)], check=True)
    path = f"{foreign / 'bin'}{os.pathsep}{os.environ['PATH']}"
    lacking = subprocess.run(["python3", "-c", "import numpy"], env={**os.environ, "PATH": path},
                             capture_output=True, check=False)
    assert lacking.returncode != 0, "the foreign python3 was meant to lack numpy"
    # the build still takes the system's Python, for its checks and for the extension
    build = tmp_path / "build"
    configured = subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(build)], env={**os.environ, "PATH": path},
                                capture_output=True, text=True, check=False)
    assert configured.returncode == 0, configured.stderr
    cache = (build / "CMakeCache.txt").read_text()
    assert "Python3_EXECUTABLE:FILEPATH=/usr/bin/python3\n" in cache
    assert "PYTHON_EXECUTABLE:FILEPATH=/usr/bin/python3\n" in cache
