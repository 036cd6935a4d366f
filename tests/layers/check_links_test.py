#!/usr/bin/env python3
"""Tests of scripts/check-links.py: scratch trees with their own library lines, and this checkout.

Usage: check_links_test.py [SOURCE_ROOT]   (or KESTROVE_SOURCE_DIR; defaults to this checkout)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.environ.get("KESTROVE_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "check-links.py")

# A base library, one nested in its folder, and two above them.
LINES = """kestrove_library(kestrove_base src/base ZLIB::ZLIB)
kestrove_library(kestrove_inner src/base/inner kestrove_base)
kestrove_library(kestrove_mid src/mid kestrove_base)
kestrove_library(kestrove_top src/top kestrove_mid kestrove_inner)
"""
SOURCES = {
    "src/base/Base.h": "#pragma once\n#include <vector>\n",
    "src/base/inner/Inner.h": '#pragma once\n#include "base/Base.h"\n',
    "src/mid/Mid.cpp": '#include "mid/Mid.h"\n#include "base/Base.h"\n',
    "src/mid/Mid.h": "#pragma once\n",
    "src/top/Top.cpp": '#include "mid/Mid.h"\n#include "base/inner/Inner.h"\n#include "top/Top.h"\n',
    "src/top/Top.h": "#pragma once\n",
}


def run_check(root):
    done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout + done.stderr


class ScratchTree(unittest.TestCase):
    def fresh(self, lines=LINES, **changes):
        self.root = tempfile.mkdtemp(prefix="check-links-")
        self.addCleanup(shutil.rmtree, self.root)
        with open(os.path.join(self.root, "CMakeLists.txt"), "w", encoding="utf-8") as f:
            f.write("# The layers.\n" + lines)
        files = dict(SOURCES)
        files.update({path.replace("__", "/"): text for path, text in changes.items()})
        for path, text in files.items():
            full = os.path.join(self.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)

    def test_links_that_match_the_includes_pass(self):
        self.fresh()
        code, out = run_check(self.root)
        self.assertEqual(code, 0, out)

    def test_an_include_of_a_library_not_linked_fails_naming_the_file_and_line(self):
        cases = [
            # top sees base only through mid
            ("src/top/Top.h", '#pragma once\n#include "base/Base.h"\n', "src/top/Top.h:2:", "kestrove_base"),
            # a header of the nested library, reached through its parent's folder, is the nested one's
            ("src/mid/Mid.h", '#pragma once\n#include "base/inner/Inner.h"\n', "src/mid/Mid.h:2:",
             "kestrove_inner"),
        ]
        for path, text, where, lib in cases:
            with self.subTest(path=path):
                self.fresh(**{path.replace("/", "__"): text})
                code, out = run_check(self.root)
                self.assertEqual(code, 1, out)
                self.assertIn(where + " includes a header of " + lib, out)

    def test_a_link_that_no_include_uses_fails(self):
        self.fresh(lines=LINES.replace("kestrove_library(kestrove_mid src/mid kestrove_base)",
                                       "kestrove_library(kestrove_mid src/mid kestrove_base kestrove_inner)"))
        code, out = run_check(self.root)
        self.assertEqual(code, 1, out)
        self.assertIn("kestrove_mid links kestrove_inner but includes none of its headers", out)
        self.assertIn("wanted: kestrove_library(kestrove_mid src/mid kestrove_base)", out)

    def test_a_line_that_names_its_folder_through_a_variable_is_refused(self):
        self.fresh(lines=LINES + "kestrove_library(kestrove_odd ${DIR})\n")
        code, out = run_check(self.root)
        self.assertEqual(code, 2, out)


class Checkout(unittest.TestCase):
    def test_the_checkout_links_what_it_includes(self):
        code, out = run_check(ROOT)
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        ROOT = os.path.abspath(sys.argv.pop(1))
        SCRIPT = os.path.join(ROOT, "scripts", "check-links.py")
    unittest.main()
