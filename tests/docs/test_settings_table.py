#!/usr/bin/env python3
"""Every setting the client reads by name has a row in docs/running.md's settings table.

A setting is read by name where the source calls Settings::o().get/has("KEY") or names it in a constant
k...Setting = "KEY". Keys that only the command line sets for the run's own use are listed in INTERNAL.
Run: python3 tests/docs/test_settings_table.py [SOURCE_DIR]
"""
import pathlib
import re
import sys
import unittest

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
# Set by the command line for the run itself, never by a player's settings.
INTERNAL = {"run.pictureDir"}  # the folder of the first --screenshot

READ = re.compile(r'Settings::o\(\)\s*\.\s*(?:get|has)\w*\(\s*"([^"]+)"')
CONSTANT = re.compile(r'\bk\w*Setting\w*\s*=\s*"([^"]+)"')


def settings_read(root):
    keys = {}
    for folder in ("app", "platform", "src"):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = path.read_text(errors="replace")
            for pattern in (READ, CONSTANT):
                for m in pattern.finditer(text):
                    keys.setdefault(m.group(1), str(path.relative_to(root)))
    return keys


def documented(root):
    rows = [line for line in (root / "docs/running.md").read_text().splitlines() if line.startswith("| `")]
    keys = set()
    for row in rows:
        first = row.split("|")[1]
        keys.update(re.findall(r"`([^`]+)`", first))
    return keys


class SettingsTable(unittest.TestCase):
    def test_every_setting_read_has_a_row(self):
        read = settings_read(ROOT)
        self.assertIn("json.maxValues", read)  # the scan finds what it should
        rows = documented(ROOT)
        missing = sorted(f"{k} (read in {where})" for k, where in read.items() if k not in rows and k not in INTERNAL)
        self.assertEqual(missing, [], "settings without a row in docs/running.md")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
