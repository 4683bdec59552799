"""Tests of gen_text_slots.py on small tables: the general texts then the company fields,
their offsets made absolute from the areas table, the company table's ruler row read as a
slot of no capacity, a malformed row or a missing area failing. Run by CTest as
tools_gen_text_slots_test."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen_text_slots.py")
AREAS = "number\titem\toffset\tsize\tunit\n1\tcompany_data\t3096\t766\t1\n8\tgen_data.t\t392\t2702\t1\n"
TEXTS = "# a comment\nname\toffset\tcapacity\tdefault\tbinary\tchecked\n"
COMPANY = "name\toffset\tcapacity\tvariable\n---\t---\t---\t---\n"


class GenTextSlotsTest(unittest.TestCase):
    def run_tool(self, texts, company, areas=AREAS):
        with tempfile.TemporaryDirectory() as folder:
            paths = [os.path.join(folder, name) for name in ("areas.tsv", "texts.tsv", "company.tsv", "slots.cpp")]
            for path, text in zip(paths, (areas, TEXTS + texts, COMPANY + company)):
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            result = subprocess.run([sys.executable, TOOL, *paths], capture_output=True, text=True)
            text = ""
            if os.path.exists(paths[3]):
                with open(paths[3], encoding="utf-8") as f:
                    text = f.read()
        return result, text

    def test_slots_lie_at_absolute_offsets_texts_first(self):
        result, text = self.run_tool("guid\t8\t30\t\t1\t\ncolour1\t38\t16\tOrange\t0\twhole\n"
                                     "roles\t54\t256\tA\\tB\t0\tcontrols\n", "name\t0\t80\tCompany_Name\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = [l.strip() for l in text.splitlines() if l.startswith("    {")]
        check = "GlobalTextSlot::LoadCheck::"
        self.assertEqual(rows, [
            f'{{"guid"sv, ""sv, 400, 30, ""sv, true, {check}kNone}},',
            f'{{"colour1"sv, ""sv, 430, 16, "Orange"sv, false, {check}kWhole}},',
            f'{{"roles"sv, ""sv, 446, 256, "A\\011B"sv, false, {check}kControls}},',
            f'{{"---"sv, "---"sv, 3096, 0, ""sv, false, {check}kNone}},',
            f'{{"name"sv, "Company_Name"sv, 3096, 80, ""sv, false, {check}kNone}},',
        ])
        self.assertIn("static_assert(kCompanyBlockOffset == 3096", text)

    def test_faults_fail_with_their_row_or_table(self):
        cases = [
            ("guid\t8\t30\t\t2\t\n", "", AREAS, "row 1: bad binary '2'"),
            ("guid\t8\t30\t\t0\tsome\n", "", AREAS, "row 1: bad check 'some'"),
            ("guid\teight\t30\t\t0\t\n", "", AREAS, "row 1: bad number 'eight'"),
            ("", "name\t0\t-80\tCompany_Name\n", AREAS, "row 2: bad number '-80'"),
            ("", "", "number\titem\toffset\tsize\tunit\n8\tgen_data.t\t392\t2702\t1\n", "no area company_data"),
        ]
        for texts, company, areas, message in cases:
            with self.subTest(message=message):
                result, _ = self.run_tool(texts, company, areas)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)


if __name__ == "__main__":
    unittest.main()
