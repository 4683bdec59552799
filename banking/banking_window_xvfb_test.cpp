// The built program on an X display: two receipts are entered into the sample's receipts
// holding account UNBANK and posted through the command-line shell; Command > Banking...
// opens the Banking window with both highlighted, Deposit... asks for the journal and OK
// banks them. The document then holds one posted banking journal (Flags 4096), both receipts
// point at the bank and name the journal, and its books check clean with the shell's
// diagnose. The empty window looks as on the headless host.
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "banking/banking_window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

class BankingOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // A posted receipt of 230.00 (counter sales of 200.00 and their GST) held in UNBANK.
  void EnterHeldReceipt(const std::string& reference, int method) {
    const std::string file = home + "/" + reference + ".xml";
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<table name=\"Transaction\"><transaction><type>CR</type>"
                           "<ourref>" << reference << "</ourref><contra>UNBANK</contra><transdate>20250130</transdate>"
                           "<tofrom>Counter sales</tofrom><paymentmethod>" << method << "</paymentmethod>"
                           "<subfile name=\"Detail\"><detail><detail.account>4000</detail.account>"
                           "<detail.taxcode>G</detail.taxcode><detail.net>200.00</detail.net><detail.tax>30.00</detail.tax>"
                           "<detail.gross>230.00</detail.gross></detail></subfile><gross>230.00</gross></transaction>"
                           "</table>\n";
    const std::string imported = Shell({"-W", "-e", "import table=\"Transaction\" file=\"" + file + "\""});
    ASSERT_NE(imported.find("created: 1"), std::string::npos) << imported;
    const std::string sequence = Export("[SequenceNumber]", "OurRef = `" + reference + "`");
    const std::string posted = Shell({"-e", "open file=\"" + Path() + "\"", "-e", "post seqnum=\"" + sequence + "\""});
    ASSERT_EQ(Export("[Status]", "OurRef = `" + reference + "`"), "P") << posted;
  }
  std::string Path() const { return data + "/Duvi Widgets Zint.brantovale"; }
  // The fields of the transactions found, one line each, without the last line end.
  std::string Export(const std::string& format, const std::string& search) {
    std::string text = Shell({"-e", "open file=\"" + Path() + "\"", "-e",
                              "export table=\"Transaction\" format=\"" + format + "\" search=\"" + search + "\""});
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
};

TEST_F(BankingOnDisplayTest, BankingDepositsTheHeldReceiptsFromTheMenus) {
  ASSERT_NO_FATAL_FAILURE(EnterHeldReceipt("R9001", 2));
  ASSERT_NO_FATAL_FAILURE(EnterHeldReceipt("R9002", 1));
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  Keys({"alt+c", "b"});
  const Window window = WaitForWindow("Banking");
  ASSERT_NE(window, 0u) << "the Banking window did not show";
  KeepScreenshot("BV_KEEP_SCREENSHOTS", window, "banking-display");
  ClickIn(window, 574, 497);  // Deposit...
  const Window confirm = WaitForWindow("Banking Journal");
  ASSERT_NE(confirm, 0u) << "the confirmation did not show";
  ClickIn(confirm, 414, 345);  // OK
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Banking") == 0; }))
      << "the window did not close";

  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(Path());
  const std::string journal = Export("[SequenceNumber] [Status] [Gross] [Flags]", "Type = `JN` & Flags = 4096");
  std::istringstream fields(journal);
  std::string sequence, status, gross, flags;
  fields >> sequence >> status >> gross >> flags;
  EXPECT_EQ(status + " " + gross, "P 460") << journal;
  for (const char* reference : {"R9001", "R9002"})
    EXPECT_EQ(Export("[Contra] [BankJNSeq]", std::string("OurRef = `") + reference + "`"), "BANK1 " + sequence)
        << reference;
}

TEST(BankingTwinTest, TheWindowLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  std::unique_ptr<ImageSurface> twin = TwinModalPicture<CBankingForm>(both, [] { EXPECT_EQ(RunBankingWindow(), 0); });
  ASSERT_TRUE(twin) << "the twin's window was not drawn";
  // Command > Banking... on the display.
  EXPECT_EQ(DisplayWindowDiffers(both, {"alt+c", "b"}, "Banking", *twin, "banking"), 0)
      << "the window differs from the headless picture (-1: it did not show or close)";
  ExitSampleAndTwin(both);
}

}  // namespace
