"""The package as the build put it together, the program beside it, and the files to run them on."""

import os
import pathlib
import subprocess

import pytest

EXAMPLES = pathlib.Path(os.environ["TESSIVANE_EXAMPLES"])
PROGRAM = os.environ["TESSIVANE_PROGRAM"]


def run_cli(*args: str) -> subprocess.CompletedProcess[bytes]:
    """The built program, as a user runs it."""
    return subprocess.run([PROGRAM, *args], capture_output=True, check=False)


@pytest.fixture
def session():
    import tessivane as tv

    with tv.Session() as opened:
        yield opened
