// The built program on an X display: Show > Departments (Ctrl+Shift+2) opens the
// Departments list, Edit > New Record (Ctrl+N) the Department window; a code and a name
// typed and OK save the department and close the window, the list shows it, and File >
// Exit ends the program. The saved document then holds the department and
// its books check clean with the command-line shell's diagnose.
#include <chrono>
#include <cstdlib>
#include <functional>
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

class DepartmentWindowOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // The frame's area changed in more than so many pixels after the action.
  bool ChangesAfter(const std::function<bool()>& action, const Rect& area, int pixels) {
    return ProgramOnDisplayTest::ChangesAfter(frame, action, area, pixels);
  }
  Window frame = 0;
};

TEST_F(DepartmentWindowOnDisplayTest, ADepartmentEnteredFromTheMenusIsSaved) {
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 80, 780, 560};
  auto key = [](const char* name) { return [name] { return XdoTool({"key", "--clearmodifiers", name}); }; };

  // Show > Departments: the list fills the top left of the desktop.
  EXPECT_TRUE(ChangesAfter(key("ctrl+shift+2"), desktop, 50000)) << "the Departments list did not open";
  // Edit > New Record: the Department window over the list.
  EXPECT_TRUE(ChangesAfter(key("ctrl+n"), desktop, 20000)) << "the Department window did not open";

  // The code field has the focus: the code and the name.
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "east"}));  // typed in upper case
  Keys({"Tab"});
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "Display test"}));
  // OK (Return in a field moves to the next one): the window closes and the list shows
  // the new department.
  const Rect window{410, 240, 870, 600};
  EXPECT_TRUE(ChangesAfter([&] { return XdoTool({"mousemove", "--window", std::to_string(frame), "799", "542", "click", "1"}); },
                           window, 20000))
      << "the Department window did not close";
  if (const char* keep = std::getenv("BV_RECWIN_SCREENSHOT")) {
    const std::unique_ptr<ImageSurface> shot = Grab(frame);
    if (shot) std::ofstream(keep, std::ios::binary) << shot->EncodePNG();
  }

  // File > Exit.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  MenuKeys("alt+f", {"Up", "Return"});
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
