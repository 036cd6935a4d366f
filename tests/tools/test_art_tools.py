#!/usr/bin/env python3
"""The sample art tools against the content they write: each tools/make-*-art.py, run alone on a copy of
the checkout's tools/ and content/, leaves every content file as it is. A content file edited by hand
after its tool, or a tool that rewrites a file another tool adds to (dropping the other's part), fails,
naming the tool and the files it changed.

Run: python3 tests/tools/test_art_tools.py [SOURCE_DIR]
"""
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile


def digests(top):
    """Each content file's digest, by its path under top."""
    out = {}
    for folder, _, files in os.walk(os.path.join(top, "content")):
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, top)] = hashlib.sha1(f.read()).hexdigest()
    return out


def main():
    source = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                             os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    tools = sorted(glob.glob(os.path.join(source, "tools", "make-*-art.py")))
    if not tools:
        print("no tools/make-*-art.py under %s" % source)
        return 1
    failures = []
    with tempfile.TemporaryDirectory(prefix="art-tools-") as work:
        shutil.copytree(os.path.join(source, "tools"), os.path.join(work, "tools"))
        shutil.copytree(os.path.join(source, "content"), os.path.join(work, "content"))
        before = digests(work)
        for tool in tools:
            name = os.path.basename(tool)
            run = subprocess.run([sys.executable, os.path.join("tools", name)], cwd=work,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if run.returncode != 0:
                failures.append("%s failed (%d):\n%s" % (name, run.returncode, run.stdout[-2000:]))
                continue
            after = digests(work)
            changed = sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))
            if changed:
                failures.append("%s changed %s" % (name, ", ".join(changed)))
                # The next tool is checked against the checkout's content again.
                for path in changed:
                    target = os.path.join(work, path)
                    if path in before:
                        shutil.copyfile(os.path.join(source, path), target)
                    else:
                        os.remove(target)
    for failure in failures:
        print("FAIL: " + failure)
    print("%d tools, %d leave content/ as it is" % (len(tools), len(tools) - len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
