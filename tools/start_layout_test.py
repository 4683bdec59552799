#!/usr/bin/env python3
"""The start-up layout on a small program: linked with the script start_layout.py writes, the
listed functions, their strings and the listed data come first, in the list's order, ahead of
the rest of their kind; names the program lacks change nothing; the program runs as before."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import start_layout  # noqa: E402

PROGRAM = r"""
#include <stdio.h>
int start_counter;
int spare_counter;
const char start_table[] = "start table";
const char spare_table[] = "spare table";
__attribute__((noinline)) void spare(void) { printf("spare %s\n", spare_table); ++spare_counter; }
__attribute__((noinline)) void late(void) { printf("late %s\n", start_table); ++start_counter; }
__attribute__((noinline)) void early(void) { puts("early words"); }
int main(int argc, char** argv) {
  early();
  late();
  if (argc > 5) spare();
  return start_counter == 1 ? 0 : 1;
}
"""

LIST = """# a list as record writes it
.text.early
.text.late
.text.gone_long_ago
.rodata.start_table
.bss.start_counter
"""


def addresses(program):
    found = {}
    for line in subprocess.run(["nm", program], capture_output=True, text=True, check=True).stdout.splitlines():
        fields = line.split()
        if len(fields) == 3:
            found[fields[2]] = int(fields[0], 16)
    return found


class StartLayoutTest(unittest.TestCase):
    def test_listed_pieces_come_first_in_order_and_the_program_runs(self):
        with tempfile.TemporaryDirectory() as folder:
            source, listed, script = (os.path.join(folder, name) for name in ("p.c", "layout.txt", "layout.ld"))
            open(source, "w").write(PROGRAM)
            open(listed, "w").write(LIST)
            start_layout.script(listed, script)
            programs = {}
            for name, options in (("plain", []), ("laid_out", ["-Wl,-T," + script])):
                programs[name] = os.path.join(folder, name)
                subprocess.run(["cc", "-O1", "-ffunction-sections", "-fdata-sections", "-fPIE", "-pie", source, "-o",
                                programs[name]] + options, check=True)
                run = subprocess.run([programs[name]], capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, name)
                self.assertEqual(run.stdout, "early words\nlate start table\n", name)
            at = addresses(programs["laid_out"])
            self.assertLess(at["early"], at["late"])
            self.assertLess(at["late"], at["spare"])
            self.assertLess(at["start_table"], at["spare_table"])
            self.assertLess(at["start_counter"], at["spare_counter"])
            sections = subprocess.run(["readelf", "-SW", programs["laid_out"]], capture_output=True, text=True,
                                      check=True).stdout
            for kind in (".text", ".rodata", ".bss"):
                self.assertRegex(sections, re.escape(kind + ".start_path"))


if __name__ == "__main__":
    unittest.main()
