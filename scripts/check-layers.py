#!/usr/bin/python3
"""Fails when an include runs from a lower folder to a higher one, or when folders include each other.

The folders, lowest first: each may include its own files and those of the folders below it.
A folder not in the list (a new one) may include anything, as long as no two folders end up
including each other, directly or round a longer loop.
"""
import pathlib
import re
import sys

LAYERS = ["platform/power", "platform", "forms", "scheduler", "program"]
TOP = [".", "tests", "bench", "tools"]  # stand above every layer
SOURCES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)

root = pathlib.Path(__file__).resolve().parent.parent


def folder_of(path: pathlib.Path) -> str:
    """The layer or top folder that holds `path` (relative to the root)."""
    text = path.as_posix()
    for layer in LAYERS:  # platform/power before platform
        if text.startswith(layer + "/"):
            return layer
    first = path.parts[0] if len(path.parts) > 1 else "."
    return first


def resolve(source: pathlib.Path, name: str):
    for base in (root, (root / source).parent):
        target = base / name
        if target.is_file():
            return target.resolve().relative_to(root)
    return None  # a generated file (moc) or a system header


def main() -> int:
    edges = {}  # (from folder, to folder) -> first include seen
    for path in sorted(root.rglob("*")):
        rel = path.relative_to(root)
        if path.suffix not in SOURCES or rel.parts[0].startswith(".") or rel.parts[0].startswith("build"):
            continue
        here = folder_of(rel)
        for name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            target = resolve(rel, name)
            if target is None:
                continue
            there = folder_of(target)
            if there != here:
                edges.setdefault((here, there), f"{rel}: #include \"{name}\"")

    faults = []
    rank = {layer: i for i, layer in enumerate(LAYERS)}
    upward = set()
    for (here, there), where in sorted(edges.items()):
        if there in TOP:
            faults.append(f"{where}: {there}/ stands above every layer")
        elif here in rank and there in rank and rank[there] > rank[here]:
            faults.append(f"{where}: {here}/ stands below {there}/")
        else:
            continue
        upward.add((here, there))

    # Loops that the order above does not already report: among folders outside the list.
    graph = {}
    for here, there in edges:
        if (here, there) not in upward:
            graph.setdefault(here, set()).add(there)

    def reaches(start, goal):
        seen, todo = {start}, [start]
        while todo:
            for nxt in graph.get(todo.pop(), ()):
                if nxt == goal:
                    return True
                if nxt not in seen:
                    seen.add(nxt)
                    todo.append(nxt)
        return False

    for here, there in sorted(edges):
        if (here, there) not in upward and here < there and reaches(there, here):
            faults.append(f"{edges[(here, there)]}: {here}/ and {there}/ include each other")

    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
