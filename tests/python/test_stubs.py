"""What stubtest cannot see of the extension: the binding's functions carry their signatures only in
their docstrings, so the stubs' parameters are held against those; and every public name is documented."""

import ast
import inspect
import pathlib

import pytest

import tessivane as tv
from tessivane import _tessivane

STUBS = ast.parse((pathlib.Path(_tessivane.__file__).parent / "_tessivane.pyi").read_text())


def _split_top_level(text: str) -> list[str]:
    parts, depth, start = [], 0, 0
    for at, char in enumerate(text):
        depth += char in "([{" and 1 or char in ")]}" and -1 or 0
        if char == "," and depth == 0:
            parts.append(text[start:at].strip())
            start = at + 1
    last = text[start:].strip()
    return parts + [last] if last else parts


def _binding_parameters(function) -> list[str]:
    """`name`, `name=` for one with a default, `*` and `*args` as the binding's signature line gives them."""
    line = function.__doc__.splitlines()[0]
    inside = line[line.index("(") + 1:line.rindex(") ->")]
    return [part.split(":")[0].strip() + ("=" if " = " in part else "") for part in _split_top_level(inside)]


def _stub_parameters(node: ast.FunctionDef) -> list[str]:
    args = node.args
    positional = args.posonlyargs + args.args
    defaults = [None] * (len(positional) - len(args.defaults)) + args.defaults
    names = [arg.arg + ("=" if default is not None else "") for arg, default in zip(positional, defaults)]
    if args.vararg:
        names.append("*" + args.vararg.arg)
    elif args.kwonlyargs:
        names.append("*")
    names += [arg.arg + ("=" if default is not None else "") for arg, default in zip(args.kwonlyargs, args.kw_defaults)]
    return names


def _stub_functions():
    for node in STUBS.body:
        if isinstance(node, ast.FunctionDef):
            yield node.name, getattr(_tessivane, node.name), node
        elif isinstance(node, ast.ClassDef) and not node.name.startswith("_"):
            for member in node.body:
                decorators = {ast.unparse(d) for d in getattr(member, "decorator_list", [])}
                if isinstance(member, ast.FunctionDef) and not decorators and member.name != "__reduce__":
                    yield f"{node.name}.{member.name}", getattr(getattr(_tessivane, node.name), member.name), member


@pytest.mark.parametrize("name, function, node", list(_stub_functions()), ids=lambda value: value
                         if isinstance(value, str) else "")
def test_stub_parameters_are_the_bindings(name, function, node):
    assert _stub_parameters(node) == _binding_parameters(function), name


def test_every_public_name_has_a_docstring():
    undocumented = []
    for name in tv.__all__:
        value = getattr(tv, name)
        if not inspect.getdoc(value):
            undocumented.append(name)
        if inspect.isclass(value) and value.__module__.startswith("tessivane"):
            for member, attribute in vars(value).items():
                if not member.startswith("_") and not inspect.getdoc(attribute):
                    undocumented.append(f"{name}.{member}")
    for name in tv.batch.__all__:
        if not inspect.getdoc(getattr(tv.batch, name)) and name != "Report":
            undocumented.append(f"batch.{name}")
    assert undocumented == []
