"""Tests of gen_pref_keys.py on small tables: each row compiled in the table's order with its
words, numbers and texts, the order by key stable for a key given twice, a malformed row
failing with its row number. Run by CTest as tools_gen_pref_keys_test."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen_pref_keys.py")
HEADER = "key\tname\ttype\toffset\tsize\tgroup\tdefault\tpreset\tscript\n"


class GenPrefKeysTest(unittest.TestCase):
    def run_tool(self, rows):
        with tempfile.TemporaryDirectory() as folder:
            source, output = os.path.join(folder, "keys.tsv"), os.path.join(folder, "keys.cpp")
            with open(source, "w", encoding="utf-8") as f:
                f.write("# a comment\n" + HEADER + rows)
            result = subprocess.run([sys.executable, TOOL, source, output], capture_output=True, text=True)
            text = ""
            if os.path.exists(output):
                with open(output, encoding="utf-8") as f:
                    text = f.read()
        return result, text

    def test_rows_compile_in_table_order_and_index_by_key(self):
        result, text = self.run_tool("unit\tunits\tshort\t4\t-\tfirst\t0\t2\tyes\n"
                                     "mail\tmailName\ttext\t10\t32\trest\tDuvi \"Ltd\"\t-\trefused\n"
                                     "flag\tsidebar\tboolean\tflag\t-\tnone\t1\ttoday\tunnamed\n"
                                     "mail\tmailAgain\tstring\t-\t-\tmarker\t\t-\tyes\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = [l.strip() for l in text.splitlines() if l.startswith("    {")]
        self.assertEqual(rows, [
            '{0x756E6974u, "units"sv, PrefType::kShort, 4, 0, PrefGroup::kFirst, 0, ""sv, true, false, 2, '
            'PrefScriptAccess::kAllowed},',
            '{0x6D61696Cu, "mailName"sv, PrefType::kText, 10, 32, PrefGroup::kRest, 0, "Duvi \\"Ltd\\""sv, false, '
            'false, 0, PrefScriptAccess::kRefused},',
            '{0x666C6167u, "sidebar"sv, PrefType::kBoolean, kPrefInProcessFlag, 0, PrefGroup::kNone, 1, ""sv, true, '
            'true, 0, PrefScriptAccess::kUnnamed},',
            '{0x6D61696Cu, "mailAgain"sv, PrefType::kString, kPrefNotInBlock, 0, PrefGroup::kMarker, 0, ""sv, false, '
            'false, 0, PrefScriptAccess::kAllowed},',
        ])
        self.assertIn("kOrder[4] = {2, 1, 3, 0};", text)  # flag, mail (first row first), unit
        self.assertIn("static_assert(10 + 32 <= kPreferencesBlockSize", text)
        self.assertIn("static_assert(4 + 2 <= kPreferencesBlockSize", text)

    def test_malformed_rows_fail_with_their_row(self):
        good = "unit\tunits\tshort\t4\t-\tfirst\t0\t-\tyes\n"
        cases = [
            ("uni\tunits\tshort\t4\t-\tfirst\t0\t-\tyes\n", "row 2: bad key"),
            ("unit\tunits\tword\t4\t-\tfirst\t0\t-\tyes\n", "row 2: bad word 'word'"),
            ("unit\tunits\tshort\tfour\t-\tfirst\t0\t-\tyes\n", "row 2: bad number 'four'"),
            ("unit\tunits\ttext\t4\t1\tfirst\t\t-\tyes\n", "row 2: bad text size"),
            ("unit\tunits\tshort\t4\t-\tsome\t0\t-\tyes\n", "row 2: bad word 'some'"),
            ("unit\tunits\tshort\t4\t-\tfirst\t0\t-\n", "3: 8 cells, expected 9"),
        ]
        for row, message in cases:
            with self.subTest(message=message):
                result, _ = self.run_tool(good + row)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
