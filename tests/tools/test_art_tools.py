#!/usr/bin/env python3
"""The sample art tools against the content they write: each tools/make-*-art.py, run alone on a copy of
the checkout's tools/ and content/, leaves every content file as it is. A content file edited by hand
after its tool, or a tool that rewrites a file another tool adds to (dropping the other's part), fails,
naming the tool and the files it changed.

Then every picture description of content/ against the placeholder's habits: a picture the size of a
scene (a screen's background, a comic page, a card's face, a banner) carries no label but words of the
game (a label without a Chinese character is a tag: "MOVIE BG 1", "PAGE 3.1", "40_1"), and no picture
prints its own name ("common_bg", "bg1", a card's face or head its id): made-up art is drawn without text
("art": "scene" or "figure", tools/kestrove-pack.cpp).

Run: python3 tests/tools/test_art_tools.py [SOURCE_DIR]
"""
import glob
import hashlib
import json
import os
import re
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


def name_tokens(name):
    """The words and numbers of a picture's name: "img_bigCardBorder_1" -> img, big, card, border, 1."""
    name = re.sub(r"([a-z])([A-Z0-9])|([0-9])([a-zA-Z])", lambda m: "%s %s" % (m.group(1) or m.group(3),
                                                                               m.group(2) or m.group(4)), name)
    return [t for t in re.split(r"[^a-z0-9]+", name.lower()) if t]


def names_itself(label, name):
    """Whether a label is its picture's own name, or a number, code or identifier cut from it ("10021" on
    card_10021, "backToHall" on img_backToHallBtn)."""
    norm = re.sub(r"[^a-z0-9]", "", label.lower())
    own = name.rsplit("/", 1)[-1]
    if norm and norm == re.sub(r"[^a-z0-9]", "", own.lower()):
        return True
    # A number or code, or an identifier ("backToHall", "close_btn"), not a word of the game.
    code = re.search(r"[0-9]", norm) or re.search(r"[a-z][A-Z]|_", label)
    if len(norm) < 3 or not code:
        return False
    tokens = name_tokens(name)
    return any("".join(tokens[i:j]) == norm for i in range(len(tokens)) for j in range(i + 1, len(tokens) + 1))


def placeholder_labels(top):
    """The pictures of content/ whose label is a placeholder's: (file, picture, label)."""
    found = []

    def walk(value, name, path):
        if isinstance(value, dict):
            label = value.get("label")
            if "width" in value and "height" in value and isinstance(label, str) and label:
                w, h = value.get("width") or 0, value.get("height") or 0
                scene = w * h >= 256 * 128 and h >= 128 and not re.search(r"[\u3000-\u9fff]", label)
                if scene or names_itself(label, name):
                    found.append((path, name, label))
            for key, item in value.items():
                walk(item, key if isinstance(item, dict) and "width" in item else name, path)
        elif isinstance(value, list):
            for item in value:
                walk(item, name, path)

    content = os.path.join(top, "content")
    for folder, _, files in os.walk(content):
        rel = os.path.relpath(folder, content).split(os.sep)
        if rel[0] in ("json", "remote", "tones", "bundle"):
            continue
        for file in sorted(files):
            if not file.endswith(".json"):
                continue
            path = os.path.join(folder, file)
            with open(path, encoding="utf-8") as f:
                try:
                    description = json.load(f)
                except ValueError:
                    continue
            name = "/".join(rel[1:] + [file[:-5]])
            walk(description, name, os.path.relpath(path, top))
    return found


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
    placeholders = placeholder_labels(source)
    for path, name, label in placeholders:
        failures.append("%s: the picture %s carries the placeholder label \"%s\"" % (path, name, label))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d tools, %d leave content/ as it is; %d placeholder labels" %
          (len(tools), len(tools) - len(failures) + len(placeholders), len(placeholders)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
