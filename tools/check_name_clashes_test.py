"""Tests of check_name_clashes.py on small trees: the clashes that break the one-definition
rule are named with their files, and the same names kept apart (anonymous namespaces,
function bodies, other namespaces or classes, static functions, template parameters, build
folders) are not. Run by CTest as tools_check_name_clashes_test."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_name_clashes.py")


class CheckNameClashesTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def run_checker(self):
        result = subprocess.run([sys.executable, CHECKER, self.root], capture_output=True, text=True)
        return result.returncode, result.stdout

    def test_a_tree_whose_names_are_kept_apart_passes(self):
        self.write("a/one.cpp", """#include "a/one.h"
namespace {
struct Row { int x; };
int Helper(int v) { return v; }
}  // namespace
namespace one { struct Row { double y; }; }
static int Count(int v) { return v; }
template <class Row> struct Holder { Row row; };
void Outer::Work(int v) { struct Local { int a; }; }
class Outer::Inner { int z; };
const char* text = "struct Row {";  // struct Row { in a comment
int main(int argc, char** argv) { return 0; }
""")
        self.write("b/two.cpp", """namespace {
struct Row { long y; };
int Helper(int v) { return -v; }
}
namespace two { struct Row { char c; }; }
static int Count(int v) { return -v; }
struct Other { struct Inner { int w; }; };
void Other2::Work(int v) { struct Local { char b; }; }
int main(int argc, char** argv) { return 1; }
""")
        self.write("a/one.h", "class Outer { class Inner; void Work(int v); };\n")
        self.write("build-x/gen.cpp", "struct Other { int copy; };\n")
        self.assertEqual(self.run_checker(), (0, ""))

    def test_same_named_types_and_functions_in_two_files_are_named(self):
        self.write("a/one.cpp", """namespace shared {
struct HistoryRow { int period; double amount; };
}
class Element final : public Base { int kind; };
int Format(const char* text, int width) { return width; }
""")
        self.write("b/two.cpp", """namespace shared {
struct HistoryRow : Row { int period; };
}
template <class T>
class Element { T value; };
int Format(const char* text, int width) { return -width; }
int Format(const char* text) { return 0; }
""")
        code, out = self.run_checker()
        self.assertEqual(code, 1)
        self.assertEqual(out.splitlines(), [
            "Element\ta/one.cpp b/two.cpp",
            "Format(constchar*text,intwidth)\ta/one.cpp b/two.cpp",
            "shared::HistoryRow\ta/one.cpp b/two.cpp",
        ])

    def test_a_header_type_defined_again_in_a_source_file_is_named(self):
        self.write("a/row.h", "#pragma once\nnamespace a {\nstruct Row {\n  int x;\n};\n}  // namespace a\n")
        self.write("b/use.cpp", "#include \"a/row.h\"\nnamespace a {\nstruct Row { char c; };\n}\n")
        self.assertEqual(self.run_checker(), (1, "a::Row\ta/row.h b/use.cpp\n"))


if __name__ == "__main__":
    unittest.main()
