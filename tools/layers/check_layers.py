#!/usr/bin/env python3
"""Checks that every #include between the tree's folders points down the layers of
docs/architecture.md. Prints each include that points up or sideways and exits 1 if any does.

usage: check_layers.py [SOURCE_ROOT]
"""
import pathlib
import re
import sys

ENGINE_CORE = {"engine/core", "engine/services", "engine/front/headless"}
ENGINE_WORLD = {"engine/render", "engine/physics", "engine/nav", "engine/anim", "engine/audio", "engine/ui"}
ENGINE = ENGINE_CORE | ENGINE_WORLD | {"engine/serial", "engine/services/backend"}
GAME = {"game", "field", "camp", "deco", "ui", "online"}

# What each folder may include, besides itself. The longest matching folder decides.
ALLOWED = {
    "engine/core": ENGINE_CORE,
    "engine/services": ENGINE_CORE,
    "engine/front/headless": ENGINE_CORE,
    "engine/serial": ENGINE_CORE,
    "engine/services/backend": ENGINE_CORE,
    **{d: ENGINE_CORE | ENGINE_WORLD for d in ENGINE_WORLD},
    "engine/front/sdl": ENGINE | {"engine/front/sdl"},
    "records": ENGINE_CORE | {"engine/serial"},
    "app": ENGINE_CORE | ENGINE_WORLD,
    **{d: ENGINE | {"records", "app"} | GAME for d in GAME},
    "content": ENGINE | {"records", "app", "content"} | GAME,
    "program": ENGINE | {"records", "app", "content", "engine/front/sdl", "server"} | GAME,
    "tools": ENGINE_CORE | {"engine/serial", "records"},
    "server": {"engine/core"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path, folders):
    best = None
    for f in folders:
        if path == f or path.startswith(f + "/"):
            if best is None or len(f) > len(best):
                best = f
    return best


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    folders = set(ALLOWED) | ENGINE
    faults = []
    for src in sorted(root.rglob("*")):
        if src.suffix not in (".h", ".cpp") or not src.is_file():
            continue
        rel = src.relative_to(root).as_posix()
        if rel.startswith(("build/", "tests/", "bench/", ".")):
            continue
        home = folder_of(rel, ALLOWED)
        if home is None:
            continue
        for target in INCLUDE.findall(src.read_text(encoding="utf-8", errors="replace")):
            there = folder_of(target, folders)
            if there is None or there == home or there in ALLOWED[home]:
                continue
            faults.append(f"{rel}: includes {target} ({home} may not reach {there})")
    for f in faults:
        print(f)
    if faults:
        print(f"{len(faults)} include(s) point against the layers")
        return 1
    print("every include points down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
