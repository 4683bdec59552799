// The built program on an X display: Show > Transactions (Ctrl+T), a payment to the landlord
// highlighted, Command > Electronic Payments... opens the Electronic Payments window; a batch
// typed and Continue ask for the transfer file with the Save dialog, and the ASB FastNet file
// is written. The document then holds the batch in the payment's Analysis, and its books
// check clean with the command-line shell's diagnose.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

class BankTransferOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  bool ClickIn(Window window, int x, int y) {
    return XdoTool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y), "click", "1"});
  }
  void KeepScreenshot(Window window) {
    if (const char* keep = std::getenv("BV_BANKXFER_SCREENSHOT")) {
      const std::unique_ptr<ImageSurface> shot = Grab(window);
      if (shot) std::ofstream(keep, std::ios::binary) << shot->EncodePNG();
    }
  }
};

// Off until its clicks and pictures follow the home window the program now shows at its
// start and the menus and list sidebars that grew since.
TEST_F(BankTransferOnDisplayTest, DISABLED_ElectronicPaymentsWritesTheBankFileOfTheHighlightedPayment) {
  // The landlord's bank account number, given through the shell's XML import.
  const std::string names = home + "/names.xml";
  std::ofstream(names) << "<?xml version=\"1.0\"?>\n<table name=\"Name\" update=\"true\"><name><code>LANDLORD</code>"
                          "<bankaccountnumber>12-3456-0123456-00</bankaccountnumber></name></table>\n";
  const std::string imported = Shell({"-W", "-e", "import table=\"Name\" file=\"" + names + "\""});
  ASSERT_NE(imported.find("updated: 1"), std::string::npos) << imported;

  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 80, 780, 560};
  auto key = [](const char* name) { return [name] { return XdoTool({"key", "--clearmodifiers", name}); }; };
  EXPECT_TRUE(ChangesAfter(frame, key("ctrl+t"), desktop, 50000)) << "the Transactions list did not open";
  ASSERT_TRUE(ClickIn(frame, 242, 150));  // RENT01, the landlord's rent of February
  // Command > Electronic Payments... (clicked: its mnemonic is shared with Set Colour).
  EXPECT_TRUE(ChangesAfter(frame, key("alt+c"), Rect{130, 50, 390, 540}, 5000)) << "the Command menu did not open";
  ASSERT_TRUE(ClickIn(frame, 211, 306));
  const Window window = WaitForWindow("Electronic Payments");
  ASSERT_NE(window, 0u) << "the Electronic Payments window did not show";

  // Your Reference, Deduction Account, Date, then the batch.
  Keys({"Tab", "Tab", "Tab"});
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "XVFB1"}));
  KeepScreenshot(window);
  ASSERT_TRUE(ClickIn(window, 631, 363));  // Continue, below the window's caption
  ASSERT_NE(WaitForWindow("Please name the transfer file"), 0u) << "the Save dialog did not show";
  const std::string file = home + "/FASTNET.CSV";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", file}));
  Keys({"Return"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return fs::exists(file) && fs::file_size(file) > 0; }))
      << "the transfer file was not written";
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // One ASB line: the batch first, the amount in cents in ten digits, the payee's number
  // with a three-digit suffix.
  EXPECT_EQ(bytes.rfind("XVFB1,", 0), 0u) << bytes;
  EXPECT_NE(bytes.find(",0000207000,"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(",12-3456-0123456-000,"), std::string::npos) << bytes;

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
  const std::string analysis =
      Shell({"-e", "open file=\"" + path + "\"", "-e",
             "export table=\"Transaction\" format=\"[OurRef] [Analysis]\" search='OurRef = \"RENT01\"'"});
  EXPECT_NE(analysis.find("RENT01 XVFB1"), std::string::npos) << analysis;
}

}  // namespace
