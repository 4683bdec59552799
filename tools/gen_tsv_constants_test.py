"""Tests of gen_tsv_constants.py on small tables: rows with a name become constants of the
pattern in row order, rows without one are left out, and a name given twice or a missing
column fails. Run by CTest as tools_gen_tsv_constants_test."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen_tsv_constants.py")


class GenTsvConstantsTest(unittest.TestCase):
    def run_tool(self, table, *columns):
        folder = tempfile.mkdtemp()
        source, output = os.path.join(folder, "kinds.tsv"), os.path.join(folder, "kinds.h")
        with open(source, "w", encoding="utf-8") as f:
            f.write(table)
        result = subprocess.run([sys.executable, TOOL, source, output, *columns, "std::int16_t", "k{}Kind",
                                 "<cstdint>"], capture_output=True, text=True)
        text = open(output, encoding="utf-8").read() if os.path.exists(output) else ""
        return result, text

    def test_named_rows_become_constants_in_order(self):
        result, text = self.run_tool("# a comment\nnumber\tname\tconstant\n3\tAdd\tAdd\n13\t\t\n4\tMod\\tify\tModify\n",
                                     "constant", "number")
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = [l for l in text.splitlines() if l.startswith("constexpr")]
        self.assertEqual(lines, ["constexpr std::int16_t kAddKind = 3;", "constexpr std::int16_t kModifyKind = 4;"])
        self.assertIn("#include <cstdint>", text)
        self.assertIn("#pragma once", text)

    def test_faults_fail_with_the_row_or_column(self):
        cases = [
            ("number\tconstant\n1\tSame\n2\tSame\n", ("constant", "number"), "row 3: Same named twice"),
            ("number\tconstant\n1\tOne\n", ("name", "number"), "no column name"),
            ("number\tconstant\n1\tOne\textra\n", ("constant", "number"), "row 2: 3 cells, expected 2"),
        ]
        for table, columns, message in cases:
            with self.subTest(message=message):
                result, _ = self.run_tool(table, *columns)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
