#!/usr/bin/env python3
"""Fails on a library folder nested in a folder whose library it is not joined to.

The rule: a library's folder lies inside another library's folder only when the two are one family -
the inner library builds on the outer one (links it, directly or through the libraries it links:
src/cards/upgrade/select links kestrove_upgrade), or the outer library is the family's entrance that
gathers the inner one (links it, directly or through others: src/battle links src/battle/flow, which
links src/battle/anim). Any other library is a sibling directly under src/ (or platform/). The links
are the kestrove_library(<name> <dir> <libraries>...) lines of CMakeLists.txt; a folder under src/ or
platform/ that holds sources but no library line is scripts/check-layers.py's to report.

Usage: check-folders.py [ROOT]   (ROOT defaults to the checkout holding this script)
Prints one line per fault and exits with 1 when there is any.
"""
import os
import sys

from cmake_lines import library_lines, run

TOPS = ("src", "platform")


def read_libraries(root):
    """{folder path: library name} and {library name: set of kestrove_ libraries it links}."""
    folders, links = {}, {}
    for name, folder, linked in library_lines(root):
        folders[folder] = name
        links[name] = {lib for lib in linked if lib.startswith("kestrove_")}
    return folders, links


def reaches(links, start, goal):
    """Whether start links goal, directly or through the libraries it links."""
    seen, todo = set(), [start]
    while todo:
        lib = todo.pop()
        for below in links.get(lib, ()):
            if below == goal:
                return True
            if below not in seen:
                seen.add(below)
                todo.append(below)
    return False


def check(root):
    folders, links = read_libraries(root)
    faults = []
    for folder, name in sorted(folders.items()):
        parts = folder.split("/")
        if len(parts) < 3 or parts[0] not in TOPS:
            continue
        parent = None
        for depth in range(len(parts) - 1, 1, -1):
            candidate = "/".join(parts[:depth])
            if candidate in folders:
                parent = candidate
                break
        if parent is None:
            faults.append("%s: %s lies in %s, which holds no library; put it directly under %s/"
                          % (folder, name, "/".join(parts[:-1]), parts[0]))
            continue
        outer = folders[parent]
        if not reaches(links, name, outer) and not reaches(links, outer, name):
            faults.append("%s: %s lies in %s but neither links %s nor is gathered by it; move it to %s/%s"
                          % (folder, name, parent, outer, parts[0], parts[-1]))
    return faults


if __name__ == "__main__":
    sys.exit(run("check-folders", check,
                 lambda faults: "%d folder(s) nest in a library they are not joined to" % len(faults), sys.argv))
