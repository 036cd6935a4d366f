#!/usr/bin/env python3
"""Tests of scripts/check-layers.py: scratch trees under the real layer lines, each planting one file.

Usage: check_layers_test.py [SOURCE_ROOT]   (or KESTROVE_SOURCE_DIR; defaults to this checkout)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.environ.get("KESTROVE_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "check-layers.py")


def run_check(root):
    done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout + done.stderr


class ScratchTree(unittest.TestCase):
    def setUp(self):
        self.fresh()

    def fresh(self):
        """Starts a new scratch tree holding only the layer lines."""
        self.root = tempfile.mkdtemp(prefix="check-layers-")
        self.addCleanup(shutil.rmtree, self.root)
        os.makedirs(os.path.join(self.root, "tests"))
        shutil.copy(os.path.join(ROOT, "CMakeLists.txt"), self.root)
        shutil.copy(os.path.join(ROOT, "tests", "CMakeLists.txt"), os.path.join(self.root, "tests"))

    def plant(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def test_includes_that_stay_in_or_below_their_layer_pass(self):
        self.plant("platform/fl/Ok.cpp", '#include "fl/Sprite.h"\n#include "rt/Value.h"\n#include <vector>\n')
        self.plant("src/kernel/Ok.cpp", '#include "gpu/AssetManager.h"\n#include "fl/Sprite.h"\n')
        self.plant("src/battle/Ok.cpp", '#include "guide/GuideManager.h"\n#include "kernel/CEngine.h"\n')
        self.plant("src/game/Ok.cpp", '#include "battle/BattleModules.h"\n#include "quests/Q.h"\n')
        # A library inside another library's folder is checked against its own line.
        self.plant("src/ui/common/Ok.cpp", '#include "assets/CClass.h"\n#include "ui/VFlashLayer.h"\n')
        self.plant("src/data/Ok.cpp", '#include "common/MessageBox.h"\n')
        self.plant("tests/kernel/OkTest.cpp",
                   '#include "kernel/CEngine.h"\n#include "support/ManualLoop.h"\n')
        self.plant("tests/game/OkTest.cpp", '#include "game/Registrations.h"\n')
        self.plant("app/main.cpp", '#include "game/Registrations.h"\n')
        code, out = run_check(self.root)
        self.assertEqual(code, 0, out)

    def test_an_include_that_climbs_a_layer_fails_naming_the_file_and_line(self):
        cases = [
            ("src/kernel/CEngine.cpp", '#include "battle/BattleModules.h"'),  # kernel sees no feature
            ("platform/fl/Stage.cpp", '#include "kernel/CToolLog.h"'),  # the platform sees no game
            ("platform/rt/Loop.h", '#include "fl/Sprite.h"'),
            ("platform/gpu/Event.cpp", '#include "ctl/Button.h"'),  # the controls stand on gpu
            ("platform/tw/TweenLite.cpp", '#include "ctl/List.h"'),  # the controls' throws stand on tw
            ("platform/fl/Sprite.cpp", '#include "gpu/Event.h"'),
            ("src/ui/VFlashNode.h", '#include "assets/CClass.h"'),
            ("src/ui/V.cpp", '#include "common/MessageBox.h"'),  # the nested library lies above ui
            ("src/assets/A.cpp", '#include "common/MessageBox.h"'),
            ("src/ui/common/C.cpp", '#include "artlib/Artlib.h"'),
            ("src/session/S.cpp", '#include "data/DataModules.h"'),
            ("src/battle/B.cpp", '#include "cards/CardsModules.h"'),  # features are siblings
            ("src/startup/S.cpp", '#include "quests/BreakFruitManager.h"'),
            ("src/quests/Q.cpp", '#include "game/CStates.h"'),
            ("src/ui/Angle.cpp", "#include <game/Registrations.h>"),
            ("src/kernel/K.cpp", '#include "support/ManualLoop.h"'),
            ("tests/kernel/PlantedTest.cpp", '#include "game/Registrations.h"'),
            ("tests/rt/PlantedTest.cpp", '#include "kernel/CToolLog.h"'),
        ]
        for path, line in cases:
            with self.subTest(path=path, line=line):
                self.fresh()
                self.plant(path, "// planted\n#include <string>\n" + line + "\n")
                code, out = run_check(self.root)
                self.assertEqual(code, 1, out)
                self.assertIn(path + ":3:", out)

    def test_a_relative_include_that_reaches_around_the_include_path_fails(self):
        self.plant("src/ui/Around.cpp", '#include "../game/Registrations.h"\n')
        code, out = run_check(self.root)
        self.assertEqual(code, 1, out)
        self.assertIn("src/ui/Around.cpp:1:", out)

    def test_a_folder_without_a_library_line_fails(self):
        self.plant("src/nowhere/N.cpp", '#include "kernel/CEngine.h"\n')
        code, out = run_check(self.root)
        self.assertEqual(code, 1, out)
        self.assertIn("src/nowhere", out)

    def test_a_test_folder_without_a_program_fails(self):
        self.plant("tests/nowhere/NTest.cpp", '#include "rt/Value.h"\n')
        code, out = run_check(self.root)
        self.assertEqual(code, 1, out)
        self.assertIn("tests/nowhere", out)

    def test_a_library_that_links_one_listed_after_it_is_refused(self):
        with open(os.path.join(self.root, "CMakeLists.txt"), "a", encoding="utf-8") as f:
            f.write("kestrove_library(kestrove_low src/low kestrove_high)\n"
                    "kestrove_library(kestrove_high src/high)\n")
        code, out = run_check(self.root)
        self.assertEqual(code, 2, out)
        self.assertIn("kestrove_high", out)


class Checkout(unittest.TestCase):
    def test_the_checkout_keeps_its_layers(self):
        code, out = run_check(ROOT)
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        ROOT = os.path.abspath(sys.argv.pop(1))
        SCRIPT = os.path.join(ROOT, "scripts", "check-layers.py")
    unittest.main()
