// The built program on an X display: Show > Items (Ctrl+3) opens the Items list, Edit >
// New Record (Ctrl+N) the Item window; a code and a name typed, the Selling Info tab
// chosen and OK save the item and close the window, and File > Exit ends the program. The
// saved document then holds the item and its books check clean with the command-line
// shell's diagnose.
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

class ItemWindowOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // The frame's area changed in more than so many pixels after the action.
  bool ChangesAfter(const std::function<bool()>& action, const Rect& area, int pixels) {
    return ProgramOnDisplayTest::ChangesAfter(frame, action, area, pixels);
  }
  // A click at a point of a window.
  static bool ClickIn(Window window, Point point) {
    return XdoTool({"mousemove", "--window", std::to_string(window), std::to_string(point.x), std::to_string(point.y),
                    "click", "1"});
  }
  Window frame = 0;
  // Points of the Item window's client area: the Selling Info tab and OK.
  static constexpr Point kSellingTab{197, 107}, kOK{709, 530};
};

TEST_F(ItemWindowOnDisplayTest, AnItemEnteredFromTheMenusIsSaved) {
  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home, {"-W"})};
  ASSERT_GT(program.pid, 0);
  frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
  ASSERT_NE(frame, 0u) << "the frame did not show the sample";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "900", "700"}));
  const Rect desktop{20, 80, 780, 560};
  auto key = [](const char* name) { return [name] { return XdoTool({"key", "--clearmodifiers", name}); }; };

  // Show > Items: the list fills the top left of the desktop.
  EXPECT_TRUE(ChangesAfter(key("ctrl+3"), desktop, 50000)) << "the Items list did not open";
  // Edit > New Record: the Item window over the list.
  EXPECT_TRUE(ChangesAfter(key("ctrl+n"), desktop, 20000)) << "the Item window did not open";

  // The code field has the focus: the code and the name.
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "XV-1"}));
  Keys({"Tab"});
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "Display item"}));
  // The Item window is a window of its own: its picture changes when the Selling Info tab
  // shows its items.
  const Window item = WaitForWindow("Item");
  ASSERT_NE(item, 0u) << "the Item window did not show";
  const Rect inside{0, 0, 760, 552};
  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(item, [&] { return ClickIn(item, kSellingTab); }, inside, 2000))
      << "the Selling Info tab did not show";
  if (const char* keep = std::getenv("BV_ITEMWIN_SCREENSHOT")) {
    const std::unique_ptr<ImageSurface> shot = Grab(item);
    if (shot) std::ofstream(keep, std::ios::binary) << shot->EncodePNG();
  }
  // OK: the window closes and the frame shows the list again where it was.
  const Rect desktop2{20, 80, 1000, 700};
  EXPECT_TRUE(ChangesAfter([&] { return ClickIn(item, kOK); }, desktop2, 20000)) << "the Item window did not close";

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
  EXPECT_EQ(posting_records::ShortText(*posting_books::FindByText(kProductTable, ProductFields::Code, "XV-1"),
                                       ProductFields::Description),
            "Display item");
  CloseDocument(false);
}

// An alert a refused part raises once the grid's cell editor has let the key go closes from
// the display: with Return, and with a click on its OK button.
TEST_F(ItemWindowOnDisplayTest, APartRefusalAlertClosesWithReturnAndWithAClick) {
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect screen{0, 0, 1280, 1024};
  const Window root = DefaultRootWindow(display);
  auto changes = [&](const std::function<bool()>& action, int pixels) {
    return ProgramOnDisplayTest::ChangesAfter(root, action, screen, pixels);
  };
  // Show > Items, the kit highlighted and modified.
  ASSERT_TRUE(changes([] { return XdoTool({"key", "--clearmodifiers", "ctrl+3"}); }, 50000));
  ASSERT_TRUE(changes(ClickAt(204, 317), 100));
  ASSERT_TRUE(changes(ClickAt(277, 138), 20000)) << "the Item window did not open";
  // Inventory: Manufacture ticked; BOM: Add Part, the kit's own code as the part, Tab.
  ASSERT_TRUE(changes(ClickInCentredWindow("Item", 532, 280), 2000));
  ASSERT_TRUE(changes(ClickInCentredWindow("Item", 277, 368), 20));
  ASSERT_TRUE(changes(ClickInCentredWindow("Item", 710, 280), 2000));
  ASSERT_TRUE(changes(ClickInCentredWindow("Item", 582, 341), 20));
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "KIT1"}));
  // The alert over the grid closes with Return.
  const Rect alert{480, 370, 800, 505};
  auto raise = [&] { return XdoTool({"key", "--clearmodifiers", "Tab"}); };
  ASSERT_TRUE(ProgramOnDisplayTest::ChangesAfter(root, raise, alert, 5000)) << "no alert";
  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(root, [] { return XdoTool({"key", "Return"}); }, alert, 5000))
      << "Return left the alert open";
  // Back in the part cell, Tab raises it again.
  ASSERT_TRUE(ClickInCentredWindow("Item", 300, 386)());
  ASSERT_TRUE(ProgramOnDisplayTest::ChangesAfter(root, raise, alert, 5000)) << "no second alert";
  // The alert's OK, at its place over the Item window (the pointer moved by the Item
  // window's places, the click taken by the alert in front).
  EXPECT_TRUE(ProgramOnDisplayTest::ChangesAfter(root, ClickInCentredWindow("Item", 741, 487), alert, 5000))
      << "a click on OK left the alert open";
  // Cancel leaves the item as it was; the program still answers its menus.
  ASSERT_TRUE(changes(ClickInCentredWindow("Item", 879, 703), 20000)) << "the Item window did not close";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(data + "/Duvi Widgets Zint.brantovale");
}

}  // namespace
