"""Tests of check_process_resets.py on small trees: a global a header declares passes when a
registered reset reaches it (in its lambda, through the function it registers, through the
functions those call in any file) or the table excuses it; otherwise it is named with its
header, as is a row of the table naming no global. Run by CTest as
tools_check_process_resets_test."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_process_resets.py")

HEADER = """#pragma once
// extern int gInComment;
extern int gInLambda;
extern Str255 gThroughPointer;
extern const char* gThroughHelper[4];
extern float gNeverReset;
extern const int kConstant;
extern const bool& gReadOnlyView;
extern "C" int CFunction(int);
extern void* gExcused;
extern int gOnlyInTests;
"""

RESETS = """#include "a/state.h"
int gInLambda = 0;
Str255 gThroughPointer = {0};
const char* gThroughHelper[4] = {};
float gNeverReset = 1.0f;
namespace {
const ProcessStateReset kReset([] {
  gInLambda = 0;  // gNeverReset = 1.0f;
  ClearAll();
});
/* RegisterProcessStateReset([] { gNeverReset = 1.0f; }); */
}  // namespace
void ResetPointer() { gThroughPointer[0] = 0; }
const ProcessStateReset kResetPointer(&ResetPointer);
void Holder::ClearHelpers() { gNeverReset = 1.0f; }
"""

HELPERS = """#include "a/state.h"
void ClearAll() {
  ForgetHelpers(nullptr);
  holder.ClearHelpers();
}
static void ForgetHelpers(const char* text)
{
  for (auto& h : gThroughHelper) h = text;
}
"""


class CheckProcessResetsTest(unittest.TestCase):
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
        return result.returncode, result.stdout.splitlines()

    def write_tree(self, table):
        self.write("a/state.h", HEADER)
        self.write("a/state.cpp", RESETS)
        self.write("b/helpers.cpp", HELPERS)
        self.write("a/state_test.cpp", "const ProcessStateReset kTestReset([] { gOnlyInTests = 0; });\n")
        self.write("build-x/CMakeCache.txt", "")
        self.write("build-x/gen.cpp", "const ProcessStateReset kGenerated([] { gOnlyInTests = 0; });\n")
        self.write("tools/data/unreset_globals.tsv", "# why each is left\nname\twhy\n" + table)

    def test_globals_no_reset_reaches_are_named_with_their_header(self):
        self.write_tree("gExcused\ta pool that owns itself\n")
        code, lines = self.run_checker()
        self.assertEqual(code, 1)
        self.assertEqual(lines, [
            "a/state.h: gNeverReset is process-wide and no registered reset puts it back",
            "a/state.h: gOnlyInTests is process-wide and no registered reset puts it back",
        ])

    def test_the_table_excuses_globals_and_its_stale_rows_fail(self):
        self.write_tree("gExcused\tx\ngNeverReset\tx\ngOnlyInTests\tx\n")
        self.assertEqual(self.run_checker(), (0, []))
        self.write_tree("gExcused\tx\ngNeverReset\tx\ngOnlyInTests\tx\ngGone\tremoved long ago\n")
        self.assertEqual(self.run_checker(),
                         (1, ["tools/data/unreset_globals.tsv: gGone is declared in no header"]))


if __name__ == "__main__":
    unittest.main()
