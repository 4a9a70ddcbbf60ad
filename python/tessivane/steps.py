"""What a step did: the records a run returns."""

from __future__ import annotations

from dataclasses import dataclass, field
from typing import Any

__all__ = ["Change", "Step"]


@dataclass(frozen=True)
class Change:
    """What a step changed of one polygon tag type or one vertex map, as the report's
    "changed" lines say it."""

    what: str  #: "tag" or "map"
    type: str  #: the tag type or map type, as SURF or WGHT
    map: str | None  #: the map's name; None for a tag
    created: bool  #: the step made the map
    set: int  #: values added or replaced
    removed: int  #: values removed


@dataclass(frozen=True)
class Step:
    """One command step: its result and failure, what it changed, and its object of the JSON
    report of ``tessivane run --json`` (the same schema)."""

    step: str  #: the step as given: Name or Name=ARG
    status: int  #: the exit status its failure gives, 0 when it went through
    result: int  #: what the command returned
    failure: str  #: why it failed, "" when it went through
    changes: list[Change] = field(default_factory=list)
    json: dict[str, Any] = field(default_factory=dict)

    @property
    def ok(self) -> bool:
        """Whether the step went through."""
        return self.status == 0
