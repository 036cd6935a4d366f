#!/usr/bin/env python3
"""Builds a build folder with every batch tried (ninja -k 0) and adds each source whose file-local names
clash with another's of its batch to KESTROVE_UNITY_SKIP in CMakeLists.txt, until the build passes or a
failure is not a clash. Usage: scripts/unity-skip.py build/test [more ninja arguments]"""
import re
import subprocess
import sys
from pathlib import Path

top = Path(__file__).resolve().parent.parent
build = sys.argv[1] if len(sys.argv) > 1 else "build/test"
clash = re.compile(r"^(?:In file included from )?(/\S+?\.cpp):\d+:\d+: error: (?:redefinition of|call of overloaded|"
                   r"ambiguating new declaration|conflicting declaration|reference to .* is ambiguous)")
for attempt in range(10):
    run = subprocess.run(["cmake", "--build", build, "--", "-k", "0"] + sys.argv[2:], cwd=top,
                         capture_output=True, text=True)
    if run.returncode == 0:
        print("the build passes")
        sys.exit(0)
    found = set()
    for line in run.stdout.splitlines():
        m = clash.match(line)
        if m:
            found.add(str(Path(m.group(1)).resolve().relative_to(top)))
    cmake = top / "CMakeLists.txt"
    text = cmake.read_text()
    start = text.index("set(KESTROVE_UNITY_SKIP ")
    end = text.index(")", start)
    listed = text[start + len("set(KESTROVE_UNITY_SKIP "):end].split()
    new = sorted(found - set(listed))
    if not new:
        print(run.stdout[-4000:])
        sys.exit("the build fails for another reason than a clash")
    print("compiled alone from now on:", " ".join(new))
    names = sorted(set(listed) | set(new))
    lines, line = [], "set(KESTROVE_UNITY_SKIP"
    for n in names:
        if len(line) + 1 + len(n) > 110:
            lines.append(line)
            line = "   "
        line += " " + n
    lines.append(line)
    cmake.write_text(text[:start] + "\n".join(lines) + text[end:])
    subprocess.run(["cmake", "-S", ".", "-B", build], cwd=top, capture_output=True)
sys.exit("still failing after ten rounds")
