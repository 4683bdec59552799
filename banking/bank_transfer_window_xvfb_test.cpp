// The built program on an X display: Show > Transactions (Ctrl+T), a payment to the landlord
// highlighted, Command > Electronic Payments... opens the Electronic Payments window; a batch
// typed and Continue ask for the transfer file with the Save dialog, and the ASB FastNet file
// is written. The document then holds the batch in the payment's Analysis, and its books
// check clean with the command-line shell's diagnose. The headless twin shows where the
// list's first row and the menu's item are drawn.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/file_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/window/window_layer.h"
#include "ui/framework/form_resource.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kShowTransactions = 2007;
constexpr std::int32_t kElectronicPayments = 1002;
constexpr std::int16_t kElectronicPaymentsForm = 15447;

// The middle of the FORM item's place in its window (its client area), from the layout.
Point FormItemMiddle(std::int16_t form, const std::string& itemID) {
  FormHeader header;
  std::vector<CTemplate> items;
  if (LoadFormResource(form, header, items) != 0) return {-1, -1};
  for (const CTemplate& item : items)
    if (item.itemID == itemID)
      return {(item.bounds.left + item.bounds.right) / 2, (item.bounds.top + item.bounds.bottom) / 2};
  return {-1, -1};
}

using BankTransferOnDisplayTest = ProgramOnDisplayTest;

TEST_F(BankTransferOnDisplayTest, ElectronicPaymentsWritesTheBankFileOfTheHighlightedPayment) {
  if (!HaveTool("import")) GTEST_SKIP() << "import is not installed";
  SampleOnDisplayAndTwin both;
  // The landlord's bank account number, given through the shell's XML import before the
  // program starts (in the HOME the program runs with).
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both, [this](const std::string& programHome) {
    home = programHome;
    data = home + "/.local/share/Brantovale";
    const std::string names = home + "/names.xml";
    std::ofstream(names) << "<?xml version=\"1.0\"?>\n<table name=\"Name\" update=\"true\"><name><code>LANDLORD</code>"
                            "<bankaccountnumber>12-3456-0123456-00</bankaccountnumber></name></table>\n";
    const std::string imported = Shell({"-W", "-e", "import table=\"Name\" file=\"" + names + "\""});
    ASSERT_NE(imported.find("updated: 1"), std::string::npos) << imported;
  }));

  // The twin's Transactions list opens where the display's does: its first row is RENT01,
  // the landlord's rent of February.
  CWindowSystem& ws = both.layer->Windows();
  ASSERT_TRUE(OpenListWindow(kShowTransactions));
  ws.RunUntilIdle();
  CTabbedFileList* transactions = OpenedListWindow(kShowTransactions);
  ASSERT_NE(transactions, nullptr);
  const CRecordList& rows = *transactions->frameOwner->list;
  const Rect first = rows.RowRect(0);
  const Point rent = rows.LocalToScreen({first.left + 60, (first.top + first.bottom) / 2});
  std::unique_ptr<ImageSurface> opened = TwinPicture(both);
  ASSERT_TRUE(opened);
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  const Rect list = ws.GetWindowRect(transactions->window->hwnd).Offset(-outer.left, -outer.top);

  const Window frame = both.frame;
  int differing = -1;
  for (int attempt = 0; attempt < 3 && differing != 0; ++attempt) {
    ASSERT_TRUE(ParkPointer(both));
    ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", "ctrl+t"}));
    differing = SettlesTo(frame, *opened, InsideCaptionAndBorder(list));
  }
  ASSERT_EQ(differing, 0) << "the Transactions list did not open as the headless host shows it";
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", std::to_string(rent.x), std::to_string(rent.y), "click", "1"}));
  ASSERT_TRUE(ChooseMenuCommand(both.display, both.layer->Menus(), both.layer->Menus().GetMenu(both.twin->Frame()),
                                "Command", kElectronicPayments))
      << "no Command menu";
  const Window window = WaitForWindow("Electronic Payments");
  ASSERT_NE(window, 0u) << "the Electronic Payments window did not show";

  // Your Reference, Deduction Account, Date, then the batch.
  Keys({"Tab", "Tab", "Tab"});
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "XVFB1"}));
  KeepPicture(window, "bank-transfer");
  const Point go = FormItemMiddle(kElectronicPaymentsForm, "B_OK");  // Continue
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(window), std::to_string(go.x),
                       std::to_string(go.y), "click", "1"}));
  const std::string file = home + "/FASTNET.CSV";
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Please name the transfer file", file));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return fs::exists(file) && fs::file_size(file) > 0; }))
      << "the transfer file was not written";
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Electronic Payments") == 0; }))
      << "the Electronic Payments window did not close";
  KeepPicture(DefaultRootWindow(display), "bank-transfer-written");
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // One ASB line: the batch first, the amount in cents in ten digits, the payee's number
  // with a three-digit suffix.
  EXPECT_EQ(bytes.rfind("XVFB1,", 0), 0u) << bytes;
  EXPECT_NE(bytes.find(",0000207000,"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(",12-3456-0123456-000,"), std::string::npos) << bytes;

  ASSERT_TRUE(ParkPointer(both));
  ASSERT_NO_FATAL_FAILURE(ExitSampleAndTwin(both));
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ExpectCleanDiagnose(path);
  const std::string analysis =
      Shell({"-e", "open file=\"" + path + "\"", "-e",
             "export table=\"Transaction\" format=\"[OurRef] [Analysis]\" search='OurRef = \"RENT01\"'"});
  EXPECT_NE(analysis.find("RENT01 XVFB1"), std::string::npos) << analysis;
}

}  // namespace
