"""Tests of check_layers.py on a small tree: a clean tree passes, and each kind of fault
(an include or a link against the order, a sibling reached, an unlisted folder, the README
out of order, a toolkit file including the books, a test file including a sibling) fails with its line. Run by CTest as tools_check_layers_test."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

TABLE = """# a comment
layer\tfolder\tholds
1\tbase\tthe bottom
2\tmid\tin between
2\tside\ta sibling of mid
3\ttop\tthe top
4\ttop/inner\ta library inside top, above it
"""

README = """# Project

## Layout

| Folder | What |
|---|---|
| `base/` | bottom |
| `mid/`, `side/` | middle |
| `top/` | top (`top/inner/` inside) |
| `top/inner/` | inner |

## Next
"""


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.build = tempfile.mkdtemp()
        self.write("layers.tsv", TABLE)
        self.write("README.md", README)
        self.write("base/b.h", "#pragma once\n")
        self.write("base/b.cpp", '#include "base/b.h"\n')
        self.write("mid/m.cpp", '#include "base/b.h"\n#include "mid/m.h"\n')
        self.write("mid/m.h", '#include <vector>\n#include "gtest/gtest.h"\n')
        self.write("side/s.cpp", '#include "base/b.h"\n')
        self.write("top/t.cpp", '#include "mid/m.h"\n#include "side/s.h"\n')
        self.write("side/s.h", "\n")
        self.write("top/inner/i.cpp", '#include "top/t.h"\n')
        self.write("top/t.h", "\n")
        # A test may reach upward; it is no library source.
        self.write("base/b_test.cpp", '#include "top/t.h"\n')
        self.libraries = {
            "bv_base": ("base", [], ["base/b.cpp"]),
            "bv_mid": ("mid", ["bv_base"], ["mid/m.cpp"]),
            "bv_side": ("side", ["bv_base"], ["side/s.cpp"]),
            "bv_top": ("top", ["bv_mid", "bv_side", "Threads::Threads"], ["top/t.cpp"]),
            "bv_inner": ("top/inner", ["bv_top"], ["top/inner/i.cpp"]),
        }

    def write(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def run_checker(self):
        links = os.path.join(self.build, "layer_links.tsv")
        with open(links, "w") as f:
            for name, (folder, linked, sources) in self.libraries.items():
                paths = "|".join(os.path.join(self.root, s) for s in sources)
                f.write(f"{name}\t{folder}\t{'|'.join(linked)}\t{paths}\n")
        result = subprocess.run([sys.executable, CHECKER, self.root, links], capture_output=True, text=True)
        return result.returncode, result.stdout

    def assertFault(self, fragment):
        code, output = self.run_checker()
        self.assertEqual(code, 1, output)
        self.assertIn(fragment, output)

    def test_a_clean_tree_passes(self):
        code, output = self.run_checker()
        self.assertEqual(code, 0, output)

    def test_an_include_of_a_higher_layer_fails_even_through_a_header(self):
        self.write("base/b.h", '#pragma once\n#include "mid/m.h"\n')
        self.assertFault("base/b.h:2: base (layer 1) includes mid/m.h of mid (layer 2)")

    def test_a_sibling_is_not_reached(self):
        self.write("mid/m.cpp", '#include "side/s.h"\n')
        self.assertFault("mid/m.cpp:1: mid (layer 2) includes side/s.h of side (layer 2)")

    def test_a_sibling_is_not_linked(self):
        self.libraries["bv_mid"] = ("mid", ["bv_base", "bv_side"], ["mid/m.cpp"])
        self.assertFault("bv_mid of mid (layer 2) links bv_side of side (layer 2)")

    def test_a_link_against_the_order_fails(self):
        self.libraries["bv_base"] = ("base", ["bv_top"], ["base/b.cpp"])
        self.assertFault("bv_base of base (layer 1) links bv_top of top (layer 3)")

    def test_a_test_file_does_not_reach_a_sibling(self):
        # Upward and downward pass (top/t_test.cpp, base/b_test.cpp); a sibling fails from a
        # test, and from a shared helper of the tests, straight or in the helper.
        self.write("top/t_test.cpp", '#include "mid/m.h"\n#include "side/s.h"\n')
        self.write("mid/m_test.cpp", '#include "base/b.h"\n#include "top/t.h"\n')
        code, output = self.run_checker()
        self.assertEqual(code, 0, output)
        self.write("mid/m_test.cpp", '#include "base/b.h"\n#include "side/s.h"\n')
        self.assertFault("mid/m_test.cpp:2: the test file of mid (layer 2) includes side/s.h of its sibling side")
        self.write("mid/m_test.cpp", '#include "side/books_test_fixture.h"\n')
        self.write("side/books_test_fixture.h", '#include "mid/m.h"\n')
        code, output = self.run_checker()
        self.assertEqual(code, 1, output)
        self.assertIn("mid/m_test.cpp:1: the test file of mid (layer 2) includes side/books_test_fixture.h", output)
        self.assertIn("side/books_test_fixture.h:1: the test file of side (layer 2) includes mid/m.h", output)

    def test_the_trees_own_headers_are_not_included_in_angle_brackets(self):
        # Even from a test, and even of a lower layer; system headers of a like name pass.
        self.write("top/t_test.cpp", '#include <vector>\n#include <sys/types.h>\n#include <base/b.h>\n')
        self.assertFault("top/t_test.cpp:3: includes the tree's own base/b.h in angle brackets")

    def test_a_folder_with_code_must_be_listed(self):
        self.write("extra/e.cpp", "\n")
        self.assertFault("extra: a folder with code that layers.tsv does not list")

    def test_the_readme_names_every_folder_in_order(self):
        self.write("README.md", README.replace("| `top/inner/` | inner |\n", ""))
        self.assertFault("the Layout does not name top/inner/")
        moved = README.replace("| `base/` | bottom |\n", "").replace("| `top/inner/` | inner |\n",
                                                                      "| `top/inner/` | inner |\n| `base/` | b |\n")
        self.write("README.md", moved)
        self.assertFault("names base/ after top/inner/")

    def test_the_toolkit_includes_the_books_only_from_the_files_still_allowed(self):
        # top is the toolkit, mid (with any folder inside) the books; base is below both.
        column = "# the column\nkind\tpath\twhy\ntoolkit\ttop\nbooks\tmid\n"
        self.write("tools/data/toolkit_column.tsv", column)
        self.write("top/t.cpp", '#include "base/b.h"\n#include "side/s.h"\n')
        code, output = self.run_checker()
        self.assertEqual(code, 0, output)
        # A planted include of the books, straight or through a toolkit header, fails.
        self.write("top/t.h", '#include "mid/m.h"\n')
        self.write("top/t.cpp", '#include "top/t.h"\n')
        self.assertFault("top/t.h:1: the toolkit includes mid/m.h of the books (mid/)")
        # Allowed, it passes; the allowance outlives its include only as a fault.
        self.write("tools/data/toolkit_column.tsv", column + "allowed\ttop/t.h\tuntil mended\n")
        code, output = self.run_checker()
        self.assertEqual(code, 0, output)
        self.write("top/t.h", "\n")
        self.assertFault("top/t.h is allowed to include the books but includes none")


if __name__ == "__main__":
    unittest.main()
