// The Names window of the built program on an X display: Ctrl+2 (Show > Names) opens it; a
// click on the navigator's "Debtors (Credit Customers)" row shows the debtors as the headless
// host does; after File > Exit the document remembers the node and a Names window opened on
// it starts there. Ctrl+= (Command > Sum Selection) on a highlighted debtor shows the Sum
// Selection window as the headless host draws it, and Escape closes it. A report kept in
// the custom Reports folder "~Name" is a navigator row whose click shows its preview.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "documents/document_open.h"
#include "documents/window_choices.h"
#include "dialogs/hier_list_pane.h"
#include "lists/selection_report_test_util.h"
#include "reports/report_file.h"
#include "storage/temp_folder.h"
#include "dialogs/rec_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "ui/framework/form.h"
#include "ui/framework/window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

constexpr std::int32_t kNamesCommand = 12514, kDebtorsNode = 125204;
constexpr std::int32_t kDebtorsRow = 6;  // All, Suppliers, Cash-only, Creditors, Customers, Cash-only, Debtors

// The program on the sample and its headless twin, the twin's Names window open.
class NameListOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BV_REQUIRE_X_DISPLAY();
    for (const char* tool : {"xdotool", "import"})
      if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
    ASSERT_TRUE(OpenListWindow(kNamesCommand));
    ws().RunUntilIdle();
    names = OpenedListWindow(kNamesCommand);
  }
  CWindowSystem& ws() { return both.layer->Windows(); }

  SampleOnDisplayAndTwin both;
  CTabbedFileList* names = nullptr;
};

TEST_F(NameListOnDisplayTest, AClickedNodeShowsItsNamesAndIsRememberedInTheDocument) {
  ASSERT_NE(names, nullptr);
  ASSERT_NE(names->navigator, nullptr);
  const Rect outer = ws().GetWindowRect(both.twin->Frame());
  const Point row = names->navigator->LocalToScreen({60, kDebtorsRow * names->navigator->rowHeight + 5});
  const Point debtors{row.x - outer.left, row.y - outer.top};
  names->SelectTab(kDebtorsNode);
  ws().RunUntilIdle();
  ASSERT_EQ(names->currentTabCommand, kDebtorsNode);
  std::unique_ptr<ImageSurface> expected = TwinPicture(both);
  ASSERT_NE(expected, nullptr);
  const Rect area = ws().GetWindowRect(names->window->hwnd).Offset(-outer.left, -outer.top);

  // The command waits for the sample to open (the menus enable it then): asked again until
  // the window shows the debtors.
  int differing = -1;
  for (int attempt = 0; attempt < 6 && differing != 0; ++attempt) {
    ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "850"}));
    ASSERT_TRUE(XdoTool({"key", "ctrl+2"}));
    ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), std::to_string(debtors.x),
                         std::to_string(debtors.y)}));
    ASSERT_TRUE(XdoTool({"click", "1"}));
    differing = SettlesTo(both.frame, *expected, area);
  }
  EXPECT_EQ(differing, 0) << "the Names window on its Debtors node differs from the headless picture";
  names->Close(false);
  const std::string path = both.home + "/.local/share/Brantovale/Duvi Widgets Zint.brantovale";
  ExitSampleAndTwin(both);

  OpenDocumentOptions open;
  ASSERT_TRUE(OpenDocument(path.c_str(), open).opened);
  EXPECT_EQ(RememberedChoice("namesListNode"), kDebtorsRow);
  EXPECT_EQ(static_cast<std::uint16_t>(RememberedChoice("newNameTypePreset")), 0x0200u) << "a new name is a debtor";
  CloseDocument(false);
}

// Ctrl+2, a click on the Debtors node and on the first debtor, then Ctrl+= (Command > Sum
// Selection): the Sum Selection window shows one name and what it owes, as the headless host
// draws it.
TEST_F(NameListOnDisplayTest, SumSelectionOfADebtorShowsWhatItOwes) {
  ASSERT_NE(names, nullptr);
  names->SelectTab(kDebtorsNode);
  CRecordList& list = *names->frameOwner->list;
  ASSERT_GT(list.Rows(), 0);
  list.selection.SelectRow(0, false, true);
  ws().RunUntilIdle();
  const Rect outer = ws().GetWindowRect(both.twin->Frame());
  auto onFrame = [&](Point local) {
    const Point screen = local;
    return std::vector<std::string>{"mousemove", "--window", std::to_string(both.frame),
                                    std::to_string(screen.x - outer.left), std::to_string(screen.y - outer.top)};
  };
  const std::vector<std::string> toDebtors =
      onFrame(names->navigator->LocalToScreen({60, kDebtorsRow * names->navigator->rowHeight + 5}));
  const std::vector<std::string> toFirstRow = onFrame(list.LocalToScreen({20, list.rowHeight / 2}));
  std::unique_ptr<ImageSurface> expected = TwinModalPicture<CForm>(both, [&] { names->DoCommand(3023); });
  ASSERT_NE(expected, nullptr);

  // The names window, its Debtors node and first row, then the command's key; asked again
  // until the window shows (the menus enable the commands once the sample is open).
  bool shown = false;
  for (int attempt = 0; attempt < 6 && !shown; ++attempt) {
    ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "850"}));
    ASSERT_TRUE(XdoTool({"key", "ctrl+2"}));
    for (const auto* move : {&toDebtors, &toFirstRow}) {
      ASSERT_TRUE(XdoTool(*move));
      ASSERT_TRUE(XdoTool({"click", "1"}));
    }
    ASSERT_TRUE(XdoTool({"key", "ctrl+equal"}));
    shown = Within(std::chrono::seconds(5), [&] { return FindByTitle(both.display, "Sum Selection") != 0; });
  }
  ASSERT_TRUE(shown) << "Command > Sum Selection";
  EXPECT_EQ(DisplayWindowDiffers(both, {}, "Sum Selection", *expected, "names-sum"), 0)
      << "the Sum Selection window differs from the headless picture";
  names->Close(false);
  ExitSampleAndTwin(both);
}

// The report "Names Shown" in the program's custom Reports folder "~Name": Ctrl+2 and a
// click on its row (after the eight views and the heading) run it into the preview.
TEST(NameListReportOnDisplayTest, AReportRowOfTheNavigatorShowsItsPreview) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both, [](const std::string& home) {
    const std::string folder = home + "/.local/share/Brantovale/Brantovale Custom Plug-Ins/Reports/~Name";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(SaveReportFile(list_test::NamesInViewReport(), folder + "/Names Shown.crep"), noErr);
  }));
  // The twin's Names window gives the place of the row.
  CWindowSystem& ws = both.layer->Windows();
  ASSERT_TRUE(OpenListWindow(kNamesCommand));
  ws.RunUntilIdle();
  CTabbedFileList* names = OpenedListWindow(kNamesCommand);
  ASSERT_NE(names, nullptr);
  constexpr std::int32_t kReportRow = 9;
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const Point row = names->navigator->LocalToScreen({60, kReportRow * names->navigator->rowHeight + 5});
  names->Close(false);
  // The preview keeps the report's output in a spool file of the temporary folder while it
  // shows (the twin runs no report).
  const auto spools = [] {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(PrivateTempFolder(), error))
      if (entry.path().filename().string().find("Spool_") != std::string::npos) names.insert(entry.path().string());
    return names;
  };
  const std::set<std::string> before = spools();
  const auto spooled = [&] {
    for (const std::string& name : spools())
      if (!before.count(name)) return true;
    return false;
  };
  bool shown = false;
  for (int attempt = 0; attempt < 6 && !shown; ++attempt) {
    ASSERT_TRUE(ParkPointer(both));
    ASSERT_TRUE(XdoTool({"key", "ctrl+2"}));
    ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), std::to_string(row.x - outer.left),
                         std::to_string(row.y - outer.top)}));
    ASSERT_TRUE(XdoTool({"click", "1"}));
    shown = Within(std::chrono::seconds(10), spooled);
  }
  std::string log;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(both.home + "/.local/share/Brantovale/Logs", error)) {
    std::ifstream in(entry.path());
    log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_TRUE(shown) << "the report row ran no report into the preview\n" << log;
  ASSERT_TRUE(ParkPointer(both));
  ExitSampleAndTwin(both);
}

}  // namespace
