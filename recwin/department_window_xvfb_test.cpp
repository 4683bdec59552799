// The built program on an X display: Show > Departments (Ctrl+Shift+2) opens the
// Departments list, Edit > New Record (Ctrl+N) the Department window; a code and a name
// typed and OK save the department and close the window, the list shows it, and File >
// Exit ends the program. The saved document then holds the department and
// its books check clean with the command-line shell's diagnose.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "accounting/ledger_posting_records.h"
#include "accounting/posting_test_util.h"
#include "app/composition_root.h"
#include "documents/document_open.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

using DepartmentWindowOnDisplayTest = ProgramOnDisplayTest;

TEST_F(DepartmentWindowOnDisplayTest, ADepartmentEnteredFromTheMenusIsSaved) {
  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home, {"-W"})};
  ASSERT_GT(program.pid, 0);
  const Window frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
  ASSERT_NE(frame, 0u) << "the frame did not show the sample";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  const Rect desktop{20, 80, 780, 560};

  // Show > Departments: the list fills the top left of the desktop.
  std::unique_ptr<ImageSurface> before = Grab(frame);
  ASSERT_NE(before, nullptr);
  Keys({"ctrl+shift+2"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
    const std::unique_ptr<ImageSurface> after = Grab(frame);
    return after && Differing(*before, *after, desktop) > 50000;
  })) << "the Departments list did not open";

  // Edit > New Record: the Department window over the list.
  before = Grab(frame);
  ASSERT_NE(before, nullptr);
  Keys({"ctrl+n"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
    const std::unique_ptr<ImageSurface> after = Grab(frame);
    return after && Differing(*before, *after, desktop) > 20000;
  })) << "the Department window did not open";

  // The code field has the focus: the code, the name, and Next saves.
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "east"}));  // typed in upper case
  Keys({"Tab"});
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "Display test"}));
  // OK (Return in a field moves to the next one): the window closes and the list shows
  // the new department.
  before = Grab(frame);
  ASSERT_NE(before, nullptr);
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "806", "500", "click", "1"}));
  const Rect window{410, 270, 870, 530};
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
    const std::unique_ptr<ImageSurface> after = Grab(frame);
    return after && Differing(*before, *after, window) > 20000;
  })) << "the Department window did not close";
  if (const char* keep = std::getenv("BV_RECWIN_SCREENSHOT")) {
    const std::unique_ptr<ImageSurface> shot = Grab(frame);
    if (shot) std::ofstream(keep, std::ios::binary) << shot->EncodePNG();
  }

  // File > Exit.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  Keys({"alt+f", "Up", "Return"});
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  const std::string report = Shell({"-e", "open file=\"" + path + "\"", "-e", "diagnose"});
  EXPECT_EQ(report.rfind("Blocks OK, ", 0), 0u) << report;
  EXPECT_EQ(report.find("Repaired"), std::string::npos) << report;

  InstallProgramServices();
  OpenDocumentOptions open;
  ASSERT_TRUE(OpenDocument(path.c_str(), open).opened);
  EXPECT_EQ(posting_records::ShortText(
                *posting_books::FindByText(kDepartmentTable, DepartmentFields::Code, "EAST"), DepartmentFields::Description),
            "Display test");
  CloseDocument(false);
}

}  // namespace
