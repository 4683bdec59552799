// The built program on an X display opens the sample with a script the document keeps,
// whose Before handler (run as the Names list opens) loops over the sample's transactions
// twice: once reading only a few of their fields, once also using the loop variable itself
// (which loads each record whole), some given to text built-ins. Both loops must read the
// same fields; the handler writes what each read into a file of the program's cache folder.
#include <algorithm>
#include <chrono>
#include <string>

#include "app/composition_root.h"
#include "documents/document_open.h"
#include "script/compiler/document_scripts.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

using DocumentScriptLoopsOnDisplayTest = ProgramOnDisplayTest;

// Two loops over the transactions with the same body but for the loop variable's own use
// in the second; the two texts they build, written with a "|" between them.
constexpr const char* kLoops =
    "on Before(w)\n"
    "  let a = \"\"\n"
    "  foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n"
    "    if t.Gross <> 0\n"
    "      let a += t.OurRef + \"=\" + t.Type + \" \" + t.Gross + Lower(t.Type) + Length(t.OurRef) + \";\"\n"
    "    endif\n"
    "  endfor\n"
    "  let b = \"\"\n"
    "  foreach t in transaction CreateSelection(\"Transaction\", \"1\")\n"
    "    if t > 0 and t.Gross <> 0\n"
    "      let b += t.OurRef + \"=\" + t.Type + \" \" + t.Gross + Lower(t.Type) + Length(t.OurRef) + \";\"\n"
    "    endif\n"
    "  endfor\n"
    "  let out = File_Open(\"CACHE/loops.txt\", \"w\")\n"
    "  File_Write(out, a + \"|\" + b)\n"
    "  File_Close(out)\n"
    "end\n";

TEST_F(DocumentScriptLoopsOnDisplayTest, ALoopReadingAFewFieldsReadsWhatAWholeRecordHolds) {
  const std::string path = SampleWithScript("Loops", kLoops);
  ASSERT_FALSE(path.empty());

  CRunningProgram program;
  // The Names list's opening runs the handler.
  const Window frame = StartOnNamesList(program);
  ASSERT_NE(frame, 0u);
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return !CacheFile("loops.txt").empty(); }))
      << "the Before handler wrote nothing";
  const std::string both = CacheFile("loops.txt");
  const std::string fields = both.substr(0, both.find('|'));
  EXPECT_GT(std::count(fields.begin(), fields.end(), '='), 10) << "too few transactions were read: " << both;
  EXPECT_EQ(both, fields + "|" + fields);
  ExitFromMenus(program, frame);
  ExpectCleanDiagnose(path);
}

}  // namespace
