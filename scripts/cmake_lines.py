"""What the checks of scripts/ read of the CMake files, and how they report (check-layers.py,
check-links.py, check-folders.py)."""
import os
import re
import sys


class LineError(Exception):
    pass


def calls(path, function):
    """The argument lists of every call of a CMake function in a file, in order, comments removed."""
    with open(path, encoding="utf-8") as f:
        text = "\n".join(line.split("#", 1)[0] for line in f)
    for match in re.finditer(r"(?<![\w(])" + function + r"\s*\(([^)]*)\)", text):
        yield match.group(1).split()


def library_lines(root):
    """[(name, folder path, [what it links])] of the kestrove_library lines of CMakeLists.txt, in order."""
    libraries = []
    for args in calls(os.path.join(root, "CMakeLists.txt"), "kestrove_library"):
        if len(args) < 2 or any("${" in a for a in args):
            raise LineError("CMakeLists.txt: kestrove_library(%s): name the folder and the libraries below "
                            "it literally" % " ".join(args))
        libraries.append((args[0], os.path.normpath(args[1]), args[2:]))
    return libraries


def run(tool, check, summary, argv):
    """Runs check(root) on ROOT (argv[1], else the checkout holding scripts/): prints each fault and then
    summary(faults); exits with 1 on any fault, 2 when the lines cannot be read."""
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        faults = check(root)
    except (LineError, OSError) as e:
        print("%s: %s" % (tool, e), file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    if faults:
        print("%s: %s" % (tool, summary(faults)))
        return 1
    return 0
