"""The Tessivane modeller and the module's commands from Python.

A :class:`Session` loads ``Tessivane.p`` once per process; each file opened in it is an
:class:`Object` in a scene of its own. Attributes of layers are read-only numpy views; methods give
copies; every change goes through a command or an :meth:`Object.edit`, and can be undone.
"""

import importlib
from typing import TYPE_CHECKING

from ._tessivane import (
    Edit,
    Layer,
    Object,
    Points,
    Polygons,
    Session,
    ViewBase,
    VMap,
    code,
    default_module,
)
from .errors import FileError, FileLacks, NoAnswerError, NothingSelected, StepFailed, TessivaneError, UsageError
from .steps import Change, Step

if TYPE_CHECKING:
    from . import batch


def __getattr__(name: str) -> object:
    # the batch functions, and the executors' machinery they bring in, load when first asked for:
    # a script of one object does not wait for them
    if name == "batch":
        return importlib.import_module(".batch", __name__)
    raise AttributeError(f"module 'tessivane' has no attribute {name!r}")


__all__ = [
    "Change",
    "Edit",
    "FileError",
    "FileLacks",
    "Layer",
    "NoAnswerError",
    "NothingSelected",
    "Object",
    "Points",
    "Polygons",
    "Session",
    "Step",
    "StepFailed",
    "TessivaneError",
    "UsageError",
    "VMap",
    "ViewBase",
    "batch",
    "code",
    "default_module",
]
