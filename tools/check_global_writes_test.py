"""Tests of check_global_writes.py on a small tree of three layers: every kind of write from a
higher layer's product file is named with the global's header and both layers; reads,
comparisons, declarations of a member or local of the same name, writes through a pointer, writes in comments and strings, writes from the owner's
own or a lower folder, from tests, fuzz targets and program folders pass; the table's rows
allow a write, and a row that allows nothing fails. Run by CTest as
tools_check_global_writes_test."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_global_writes.py")

LAYERS = """# layers
layer\tfolder\tholds
1\tlow\tthe owner
2\tlow/inner\ta folder inside the owner, a layer above it
3\thigh\ta higher layer
4\tbench\tprograms
"""

HEADER = """#pragma once
extern int gCount;
extern bool gFlag;
  extern Options gOptions;
extern const char* gNames[4];
extern const int kLimit;
extern int const kOtherLimit;
extern char* const kFixed;
extern const bool& gReadOnlyView;
extern "C" int CFunction(int);
extern Window* gWindow;
// extern int gInComment;
"""

TABLE_HEADER = "# allowed writes\nkind\tglobal\tfile\twhy\n"


class CheckGlobalWritesTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.write("layers.tsv", LAYERS)
        self.write("low/state.h", HEADER)
        self.write("low/state.cpp", "int gCount = 0;\nvoid Bump() { ++gCount; gFlag = true; gOptions.quiet = 1; }\n")

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def run_checker(self, *options):
        result = subprocess.run([sys.executable, CHECKER, self.root, *options], capture_output=True, text=True)
        return result.returncode, result.stdout.splitlines()

    def test_each_kind_of_write_from_a_higher_layer_fails(self):
        cases = [
            ("gCount = 3;", "gCount"),
            ("gCount += 3;", "gCount"),
            ("gCount <<= 1;", "gCount"),
            ("gCount++;", "gCount"),
            ("--gCount;", "gCount"),
            ("::gCount = 1;", "gCount"),
            ("gFlag=false;", "gFlag"),
            ("gOptions.quiet = true;", "gOptions"),
            ("gOptions . inner.depth -= 2;", "gOptions"),
            ("gNames[2] = \"x\";", "gNames"),
            ("gWindow = nullptr;", "gWindow"),
            ("return gCount = 1;", "gCount"),
            ("if (ok) x = gCount = 1; else y = 2;", "gCount"),
        ]
        for statement, name in cases:
            with self.subTest(statement=statement):
                self.write("high/writer.cpp", f"void Run() {{\n  {statement}\n}}\n")
                code, lines = self.run_checker()
                self.assertEqual(code, 1)
                self.assertEqual(lines, [f"high/writer.cpp: writes {name}, declared in low/state.h of low (layer 1), "
                                         f"from high (layer 3)"])

    def test_a_subfolder_of_a_higher_layer_counts_as_higher(self):
        self.write("low/inner/compiler.cpp", "void Compile() { gFlag = true; }\n")
        code, lines = self.run_checker()
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["low/inner/compiler.cpp: writes gFlag, declared in low/state.h of low (layer 1), "
                                 "from low/inner (layer 2)"])

    def test_what_is_not_a_write_or_not_product_code_passes(self):
        self.write("high/reader.cpp", """
int Read(Options& local) {
  if (gCount == 3 || gCount >= 2 || gCount != 1 || gCount <= 0) return gCount;
  gWindow->title = "written through the pointer";
  local.gCount = 4;  // gCount = 5;
  other->gFlag = true;
  /* gFlag = true; */
  const char* text = "gCount = 6;";
  char c = '='; int n = 1'000; gOptions.Get();
  Call(gCount, gFlag);
  bool gFlag = false; Window* gWindow = nullptr; std::vector<int> gCount = {};
  return gCount + n;
}
""")
        self.write("high/reader_test.cpp", "TEST(A, B) { gCount = 1; }\n")
        self.write("high/reader_fuzz.cpp", "void F() { gCount = 1; }\n")
        self.write("high/state_test_fixture.h", "inline void F() { gCount = 1; }\n")
        self.write("high/testing/support.cpp", "void F() { gCount = 1; }\n")
        self.write("bench/bench_state.cpp", "void F() { gCount = 1; }\n")
        self.write("high/build-x/CMakeCache.txt", "")
        self.write("high/build-x/gen.cpp", "void F() { gCount = 1; }\n")
        self.write("tools/data/global_writes.tsv", TABLE_HEADER + "program\t\tbench\tbenchmarks set up what they time\n")
        self.assertEqual(self.run_checker(), (0, []))

    def test_the_table_allows_a_write_and_a_row_that_allows_nothing_fails(self):
        self.write("high/install.cpp", "void Install() { gWindow = new Window; }\n")
        self.write("tools/data/global_writes.tsv", TABLE_HEADER + "allowed\tgWindow\thigh/install.cpp\tinstalled at start\n")
        self.assertEqual(self.run_checker(), (0, []))

        self.write("tools/data/global_writes.tsv", TABLE_HEADER
                   + "allowed\tgWindow\thigh/install.cpp\tinstalled at start\n"
                   + "allowed\tgFlag\thigh/install.cpp\tno longer written\n"
                   + "allowed\tgGone\thigh/install.cpp\tnot declared\n")
        code, lines = self.run_checker()
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            "tools/data/global_writes.tsv: the row allowing high/install.cpp to write gFlag must go: "
            "the file no longer writes it",
            "tools/data/global_writes.tsv: the row allowing high/install.cpp to write gGone must go: "
            "no header declares it"])

    def test_a_row_without_why_is_refused(self):
        self.write("tools/data/global_writes.tsv", TABLE_HEADER + "allowed\tgWindow\thigh/install.cpp\t\n")
        result = subprocess.run([sys.executable, CHECKER, self.root], capture_output=True, text=True)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("says no why", result.stderr)

    def test_the_list_names_each_mutable_global_with_its_header_and_writers(self):
        self.write("high/writer.cpp", "void Run() { gFlag = true; }\n")
        _, lines = self.run_checker("--list")
        listed = [line for line in lines if "\t" in line]
        self.assertEqual(listed, ["gCount\tlow/state.h\t", "gFlag\tlow/state.h\thigh/writer.cpp",
                                  "gNames\tlow/state.h\t", "gOptions\tlow/state.h\t", "gWindow\tlow/state.h\t"])

if __name__ == "__main__":
    unittest.main()
