#!/usr/bin/env python3
"""Tests of scripts/check-unwind.py: small programs, modules and objects built here, one of them with an
unwind entry that covers no code (what GCC writes for an empty cold part), linked with lld, which keeps
such entries.

Usage: check_unwind_test.py [SOURCE_ROOT]   (or KESTROVE_SOURCE_DIR; defaults to this checkout)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.environ.get("KESTROVE_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "check-unwind.py")

# A function with its unwind entry, and (EMPTY) an entry of its own for a part that holds no code.
ASSEMBLY = """\t.text
\t.globl\tmain
\t.type\tmain, @function
main:
\t.cfi_startproc
\txorl\t%eax, %eax
\tret
\t.cfi_endproc
{empty}\t.section\t.note.GNU-stack,"",@progbits
"""
EMPTY = """\t.section\t.text.unlikely,"ax",@progbits
\t.globl\tempty_part
empty_part:
\t.cfi_startproc
\t.cfi_endproc
"""


def have_lld():
    return shutil.which("ld.lld") is not None and shutil.which("gcc") is not None


@unittest.skipUnless(have_lld(), "needs gcc and lld")
class Built(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="check-unwind-")
        self.addCleanup(shutil.rmtree, self.dir)

    def build(self, name, empty, kind):
        """Builds name from the assembly (with the empty part or not) as an object, program or module."""
        source = os.path.join(self.dir, name + ".s")
        with open(source, "w") as f:
            f.write(ASSEMBLY.format(empty=EMPTY if empty else ""))
        out = os.path.join(self.dir, name)
        flags = {"object": ["-c"], "program": ["-fuse-ld=lld"], "module": ["-shared", "-fuse-ld=lld"]}[kind]
        subprocess.run(["gcc", *flags, source, "-o", out], check=True, capture_output=True)
        os.remove(source)
        return out

    def check(self, *paths):
        done = subprocess.run([sys.executable, SCRIPT, *paths], capture_output=True, text=True, timeout=120)
        return done.returncode, done.stdout + done.stderr

    def test_each_kind_of_file(self):
        # (kind, with the empty part, flagged)
        cases = [
            ("program", True, True),
            ("module", True, True),
            ("program", False, False),
            ("module", False, False),
            # An object file is not linked: its entries are checked where it is linked in.
            ("object", True, False),
        ]
        for index, (kind, empty, flagged) in enumerate(cases):
            with self.subTest(kind=kind, empty=empty):
                path = self.build("file%d" % index, empty, kind)
                code, out = self.check(path)
                self.assertEqual(code, 1 if flagged else 0, out)
                self.assertEqual(path + ": 1 unwind entries of zero length" in out, flagged, out)

    def test_the_address_is_the_empty_parts(self):
        path = self.build("program", True, "program")
        symbols = subprocess.run(["nm", path], check=True, capture_output=True, text=True).stdout
        address = next(int(line.split()[0], 16) for line in symbols.splitlines() if line.endswith(" empty_part"))
        code, out = self.check(path)
        self.assertEqual(code, 1, out)
        self.assertIn("(at 0x%x)" % address, out)

    def test_a_folder_names_only_its_offenders(self):
        good = self.build("good", False, "program")
        bad = self.build("bad", True, "program")
        self.build("part.o", True, "object")
        with open(os.path.join(self.dir, "notes.txt"), "w") as f:
            f.write("not a program\n")
        code, out = self.check(self.dir)
        self.assertEqual(code, 1, out)
        self.assertIn(bad + ":", out)
        self.assertNotIn(good + ":", out)
        self.assertIn("2 linked files checked, 1 with entries of zero length", out)


class Usage(unittest.TestCase):
    def test_no_path_is_a_usage_error(self):
        done = subprocess.run([sys.executable, SCRIPT], capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 2)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        os.environ["KESTROVE_SOURCE_DIR"] = sys.argv.pop(1)
        ROOT = os.environ["KESTROVE_SOURCE_DIR"]
        SCRIPT = os.path.join(ROOT, "scripts", "check-unwind.py")
    unittest.main()
