#!/usr/bin/env python3
"""Fails on an include that climbs a layer.

The layers are the kestrove_library(<name> <dir> <libraries below>...) lines of CMakeLists.txt, bottom to
top, and the kestrove_tests(<program> <folder> <libraries>...) lines of tests/CMakeLists.txt. A file of a
library's folder may include from its own folder and from the folders of the libraries it links
(directly or through them); a test folder from the folders of the libraries its program links, and
support/. Includes are written from the top of a folder ("kernel/CEngine.h"); a path with ".." reaches
around that and is refused everywhere. Every folder of platform/ and src/ needs a library line and
every test folder a program line. A library's folder may lie inside another's (src/ui/common): each
is checked against its own line.

Usage: check-layers.py [ROOT]   (ROOT defaults to the checkout holding this script)
Prints one line per fault (file:line: what) and exits with 1 when there is any.
"""
import os
import re
import sys

from cmake_lines import LineError, calls, library_lines, run

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
# Folders whose programs sit on top of everything: only ".." is refused there, the build's include
# paths do the rest.
PROGRAM_FOLDERS = ("app", "bench", "fuzz", "tools", "tests/support")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
MAX_FILE_BYTES = 4 << 20


def read_layers(root):
    """Folder name -> (folder path, set of folder names it may include)."""
    layers = {}  # library name -> (folder name, folder path, visible folder names)
    for name, path, below in library_lines(root):
        folder = os.path.basename(path.rstrip("/"))
        visible = {folder}
        for lib in below:
            if lib.startswith("kestrove_"):
                if lib not in layers:
                    raise LineError("CMakeLists.txt: %s links %s, which is not a library listed before it"
                                    % (name, lib))
                visible |= layers[lib][2]
        if any(other[0] == folder for other in layers.values()):
            raise LineError("CMakeLists.txt: two libraries for a folder named %s" % folder)
        layers[name] = (folder, path, visible)
    folders = {folder: (path, visible) for folder, path, visible in layers.values()}
    tests = {}
    tests_cmake = os.path.join(root, "tests", "CMakeLists.txt")
    if os.path.exists(tests_cmake):
        for args in calls(tests_cmake, "kestrove_tests"):
            if len(args) < 2 or any("${" in a for a in args):
                raise LineError("tests/CMakeLists.txt: kestrove_tests(%s): name the folder and the "
                                "libraries literally" % " ".join(args))
            visible = {"support"}
            for lib in args[2:]:
                if lib.startswith("kestrove_"):
                    if lib not in layers:
                        raise LineError("tests/CMakeLists.txt: %s links %s, which is no library"
                                        % (args[0], lib))
                    visible |= layers[lib][2]
            tests["tests/" + args[1]] = visible
    return folders, tests


def sources(folder, skip=()):
    """The source files under folder, leaving out the folders in skip (libraries of their own)."""
    for dirpath, dirnames, filenames in os.walk(folder):
        dirnames[:] = sorted(d for d in dirnames if os.path.normpath(os.path.join(dirpath, d)) not in skip)
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(dirpath, name)


def includes(path):
    if os.path.getsize(path) > MAX_FILE_BYTES:
        return
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), match.group(2)


def check(root):
    folders, tests = read_layers(root)
    known = set(folders) | {"support"}
    faults = []
    scopes = []  # (relative folder, visible folder names or None for programs)
    for folder, (path, visible) in sorted(folders.items()):
        scopes.append((path, visible))
    for path, visible in sorted(tests.items()):
        scopes.append((path, visible))
    for path in PROGRAM_FOLDERS:
        scopes.append((path, None))
    listed = {path for path, _ in scopes}
    for top in ("platform", "src", "tests"):
        if not os.path.isdir(os.path.join(root, top)):
            continue
        for name in sorted(os.listdir(os.path.join(root, top))):
            path = top + "/" + name
            full = os.path.join(root, path)
            if not os.path.isdir(full) or path in listed:
                continue
            if top != "tests":
                faults.append("%s: a folder without a library line in CMakeLists.txt" % path)
            elif any(s.endswith(".cpp") for s in sources(full)):
                faults.append("%s: a test folder without a kestrove_tests line in tests/CMakeLists.txt"
                              % path)
    nested = {os.path.normpath(os.path.join(root, path)) for path, _ in scopes}
    for path, visible in scopes:
        full = os.path.join(root, path)
        if not os.path.isdir(full):
            continue
        layer = os.path.basename(path)
        for source in sources(full, nested - {os.path.normpath(full)}):
            rel = os.path.relpath(source, root)
            for number, _, target in includes(source):
                parts = target.split("/")
                if ".." in parts:
                    faults.append('%s:%d: "%s" climbs out of the include path with ".."; name the folder' %
                                  (rel, number, target))
                elif visible is not None and len(parts) > 1 and parts[0] in known and parts[0] not in visible:
                    faults.append("%s:%d: %s may not include %s (it sees %s)" %
                                  (rel, number, layer, target, " ".join(sorted(visible))))
    return faults


if __name__ == "__main__":
    sys.exit(run("check-layers", check,
                 lambda faults: "%d include(s) break the layers (see CMakeLists.txt for the order)" % len(faults),
                 sys.argv))
