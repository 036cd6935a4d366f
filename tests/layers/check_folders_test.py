#!/usr/bin/env python3
"""Tests of scripts/check-folders.py: scratch trees with their own library lines, and this checkout.

Usage: check_folders_test.py [SOURCE_ROOT]   (or KESTROVE_SOURCE_DIR; defaults to this checkout)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.environ.get("KESTROVE_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "check-folders.py")

# A family that builds on its parent (cards, cards/upgrade, cards/upgrade/select, which reaches cards
# through upgrade), a family gathered by its entrance (battle over battle/model and battle/flow, the flow
# over the model), and a platform folder.
LINES = """kestrove_library(kestrove_rt platform/rt ZLIB::ZLIB)
kestrove_library(kestrove_kernel src/kernel kestrove_rt)
kestrove_library(kestrove_cards src/cards kestrove_kernel)
kestrove_library(kestrove_upgrade src/cards/upgrade kestrove_cards)
kestrove_library(kestrove_select src/cards/upgrade/select kestrove_upgrade)
kestrove_library(kestrove_workshop src/cards/workshop kestrove_upgrade)
kestrove_library(kestrove_battle_model src/battle/model kestrove_kernel)
kestrove_library(kestrove_battle_flow src/battle/flow kestrove_battle_model)
kestrove_library(kestrove_battle src/battle kestrove_battle_flow)
"""


def run_check(root):
    done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout + done.stderr


class ScratchTree(unittest.TestCase):
    def fresh(self, extra=""):
        self.root = tempfile.mkdtemp(prefix="check-folders-")
        self.addCleanup(shutil.rmtree, self.root)
        with open(os.path.join(self.root, "CMakeLists.txt"), "w", encoding="utf-8") as f:
            f.write("# The libraries.\n" + LINES + extra)

    def test_families_that_build_on_or_are_gathered_by_their_parent_pass(self):
        self.fresh()
        code, out = run_check(self.root)
        self.assertEqual(code, 0, out)

    def test_a_library_nested_in_one_it_is_not_joined_to_fails(self):
        cases = [
            # beside the cards but linking only the kernel
            ("kestrove_library(kestrove_hero src/cards/hero kestrove_kernel)", "src/cards/hero", "src/hero"),
            # inside the battle folder, over the flow, but not gathered by the battle's entrance
            ("kestrove_library(kestrove_tutorial src/battle/tutorial kestrove_battle_flow)",
             "src/battle/tutorial", "src/tutorial"),
            # a folder in a folder that holds no library
            ("kestrove_library(kestrove_boss src/story/boss kestrove_kernel)", "src/story/boss", "src/"),
        ]
        for line, folder, advice in cases:
            with self.subTest(folder=folder):
                self.fresh(line + "\n")
                code, out = run_check(self.root)
                self.assertEqual(code, 1, out)
                self.assertIn(folder + ": ", out)
                self.assertIn(advice, out)

    def test_a_line_that_names_its_folder_through_a_variable_is_refused(self):
        self.fresh("kestrove_library(kestrove_odd ${DIR})\n")
        code, out = run_check(self.root)
        self.assertEqual(code, 2, out)


class Checkout(unittest.TestCase):
    def test_the_checkout_nests_each_folder_in_its_family(self):
        code, out = run_check(ROOT)
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        ROOT = os.path.abspath(sys.argv.pop(1))
        SCRIPT = os.path.join(ROOT, "scripts", "check-folders.py")
    unittest.main()
