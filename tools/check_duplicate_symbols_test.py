"""Tests of check_duplicate_symbols.py on small libraries made with the compiler: a table or
function defined in two libraries is named with both, and what the linker merges or keeps
apart (inline functions, static and anonymous names, main of two drivers) is not. Run by
CTest as tools_check_duplicate_symbols_test."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_duplicate_symbols.py")


class CheckDuplicateSymbolsTest(unittest.TestCase):
    def setUp(self):
        self.build = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.build)

    def library(self, folder, source):
        """Compiles one C++ source into <folder>/libbv_<folder>.a."""
        path = os.path.join(self.build, folder)
        os.makedirs(path, exist_ok=True)
        with open(os.path.join(path, "unit.cpp"), "w", encoding="utf-8") as f:
            f.write(source)
        subprocess.run(["c++", "-c", "-o", os.path.join(path, "unit.o"), os.path.join(path, "unit.cpp")], check=True)
        subprocess.run(["ar", "rcs", os.path.join(path, f"libbv_{folder}.a"), os.path.join(path, "unit.o")], check=True)

    def run_checker(self):
        result = subprocess.run([sys.executable, CHECKER, self.build], capture_output=True, text=True)
        return result.returncode, result.stdout

    def test_names_the_merged_and_kept_apart_as_no_clash(self):
        shared = """inline int Twice(int v) { return 2 * v; }
static int Local(int v) { return v; }
namespace { const int kHidden[] = {1}; }
int main() { return Twice(Local(kHidden[0])); }
"""
        self.library("lists", shared + "extern const int kListsTable[] = {1, 2};\n")
        self.library("builtins", shared + "extern const int kBuiltinsTable[] = {3};\n")
        self.assertEqual(self.run_checker(), (0, ""))

    def test_a_table_and_a_function_defined_twice_are_named_with_their_libraries(self):
        planted = "extern const int kFieldLabelsTable[] = {%d};\nint Label(int v) { return v + %d; }\n"
        self.library("lists", planted % (1, 1))
        self.library("builtins", planted % (2, 2))
        code, out = self.run_checker()
        self.assertEqual(code, 1)
        self.assertEqual(sorted(out.splitlines()),
                         ["Label(int): builtins/libbv_builtins.a lists/libbv_lists.a",
                          "kFieldLabelsTable: builtins/libbv_builtins.a lists/libbv_lists.a"])

    def test_a_moved_folders_library_left_in_the_build_is_not_counted(self):
        planted = "int Label(int v) { return v + %d; }\n"
        self.library("enquiry", planted % 1)
        self.library("books", planted % 2)
        source = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, source)
        with open(os.path.join(self.build, "CMakeCache.txt"), "w", encoding="utf-8") as cache:
            cache.write(f"CMAKE_HOME_DIRECTORY:INTERNAL={source}\n")
        os.makedirs(os.path.join(source, "enquiry"))
        os.makedirs(os.path.join(source, "books"))
        self.assertEqual(self.run_checker()[0], 1)
        os.rmdir(os.path.join(source, "enquiry"))
        self.assertEqual(self.run_checker(), (0, ""))

    def test_a_folder_without_libraries_is_an_error(self):
        self.assertEqual(self.run_checker()[0], 2)


if __name__ == "__main__":
    unittest.main()
