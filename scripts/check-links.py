#!/usr/bin/env python3
"""Fails on a library whose link line and includes disagree.

Each kestrove_library(<name> <dir> <libraries>...) line of CMakeLists.txt names the libraries it links;
they are to be exactly the libraries whose headers the sources of its folder include (a library's folder
leaves out the folders of libraries nested in it). An include belongs to the library whose folder holds
the file it names: "ui/common/MessageBox.h" is reached through ui's folder but is kestrove_common's. So:
- a library that includes a header of a library it does not link fails (it would see it only through
  what it links, and lose it when that changes);
- a library that links one it never includes fails (the link draws an edge the code does not have).
Other link items (PkgConfig::CAIRO, ZLIB::ZLIB) are not ours to check. The graph these lines draw is
docs/libraries.png (docs/libraries.md says how to draw it again).

Usage: check-links.py [ROOT]   (ROOT defaults to the checkout holding this script)
Prints one line per fault and, per library at fault, the link line its includes ask for; exits with 1
when there is any fault.
"""
import os
import re
import sys

from cmake_lines import library_lines, run

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def owner_of(path, folders):
    """The library whose folder is the deepest one holding path (a path relative to the root), or None."""
    best = None
    for folder, name in folders.items():
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best[0])):
            best = (folder, name)
    return best[1] if best else None


def included_libraries(root, name, folder, folders):
    """The libraries other than name whose headers the sources of folder include: {library: first use}."""
    top = os.path.join(root, folder)
    by_base = {os.path.basename(f): f for f in folders}
    used = {}
    if not os.path.isdir(top):
        return used
    for file_name in sorted(os.listdir(top)):
        source = os.path.join(top, file_name)
        if not file_name.endswith(SOURCE_SUFFIXES) or not os.path.isfile(source):
            continue
        with open(source, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                parts = match.group(1).split("/")
                if len(parts) < 2 or parts[0] not in by_base:
                    continue
                lib = owner_of("/".join([by_base[parts[0]]] + parts[1:]), folders)
                if lib and lib != name and lib not in used:
                    used[lib] = "%s/%s:%d" % (folder, file_name, number)
    return used


def check(root):
    libraries = library_lines(root)
    folders = {folder: name for name, folder, _ in libraries}
    faults = []
    for name, folder, links in libraries:
        linked = [lib for lib in links if lib.startswith("kestrove_")]
        used = included_libraries(root, name, folder, folders)
        wrong = False
        for lib, where in sorted(used.items()):
            if lib not in linked:
                faults.append("%s: includes a header of %s, which %s does not link" % (where, lib, name))
                wrong = True
        for lib in linked:
            if lib not in used:
                faults.append("CMakeLists.txt: %s links %s but includes none of its headers" % (name, lib))
                wrong = True
        if wrong:
            order = [n for n, _, _ in libraries]
            wanted = sorted(used, key=order.index) + [lib for lib in links if not lib.startswith("kestrove_")]
            faults.append("  wanted: kestrove_library(%s %s %s)" % (name, folder, " ".join(wanted)))
    return faults


if __name__ == "__main__":
    sys.exit(run("check-links", check,
                 lambda faults: "the link lines of CMakeLists.txt and the libraries' includes disagree", sys.argv))
