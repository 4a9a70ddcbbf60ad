"""The exceptions of tessivane, one per exit status of the program.

Every one can be pickled, so that a failure in a worker process reaches the caller whole.
"""

from __future__ import annotations

from typing import Any

__all__ = ["FileError", "FileLacks", "NoAnswerError", "NothingSelected", "StepFailed", "TessivaneError", "UsageError"]


class TessivaneError(Exception):
    """A failure of the session, with the exit status the program would give for it."""

    status: int = 1

    def __str__(self) -> str:
        return str(self.args[0]) if self.args else ""


class UsageError(TessivaneError, ValueError):
    """A fault of the script, whatever the file: an unknown command or option, a malformed layer,
    selection or answer, an answer left unused, or bad input to the API such as a layer the
    object does not have (exit status 2)."""

    status = 2


class FileError(TessivaneError, OSError):
    """An object or the module that cannot be read, or an output that cannot be written
    (exit status 3); ``errno`` is the system's number where it gave one."""

    status = 3

    def __init__(self, errno: int | None, message: str, filename: str | None = None) -> None:
        super().__init__(errno, message, filename)
        self.message = message

    def __reduce__(self) -> tuple[Any, ...]:
        return (type(self), (self.errno, self.message, self.filename))

    def __str__(self) -> str:
        return self.message


class StepFailed(TessivaneError):
    """A step that failed: its command returned non-zero (status 1), warned (status 5), or had a
    panel cancelled or unanswered (status 4). ``step`` is its object of the JSON report."""

    def __init__(self, message: str, step: dict[str, Any] | None, status: int) -> None:
        super().__init__(message, step, status)
        self.step = step
        self.status = status


class NoAnswerError(StepFailed):
    """A panel that had no answer (exit status 4): give one with ``answers=``."""

    def __init__(self, message: str, step: dict[str, Any] | None = None, status: int = 4) -> None:
        super().__init__(message, step, status)


class NothingSelected(StepFailed):
    """A ``--select`` that matched nothing, or a command run with no selection before it (exit
    status 7): select first, or give ``--allow-empty`` to run on past it."""

    def __init__(self, message: str, step: dict[str, Any] | None = None, status: int = 7) -> None:
        super().__init__(message, step, status)


class FileLacks(StepFailed, LookupError):
    """The file lacks what the steps name: a layer, an index, the entry an answer names, a map
    (exit status 8); another file may have it."""

    def __init__(self, message: str, step: dict[str, Any] | None = None, status: int = 8) -> None:
        super().__init__(message, step, status)
