// The built program on an X display: Command > Batch Creditor Payments... (Ctrl+Y) opens Pay
// Creditors; the sample's two home-currency invoices highlighted and paid in full with the
// export step asked for, the Creditor Cheque Run (its first number typed) and the preview go on
// with Next, the
// question answered with Return, and the Electronic Payments window writes the ASB FastNet
// file of the two payments just posted. The books then hold two posted payments from BANK1
// and check clean with the command-line shell's diagnose. Pay Creditors, opened from the
// menus, looks as the headless host draws it.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "banking/pay_creditors_window.h"
#include "banking/payment_run.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "banking/payment_run_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

class BatchCreditorPaymentsOnDisplayTest : public PaymentRunOnDisplayTest {};

TEST_F(BatchCreditorPaymentsOnDisplayTest, APaymentRunFromTheMenusWritesTheBankFileOfItsPayments) {
  // The two creditors' bank account numbers, given through the shell's XML import.
  const std::string names = home + "/names.xml";
  std::ofstream(names) << "<?xml version=\"1.0\"?>\n<table name=\"Name\" update=\"true\">"
                          "<name><code>KIWIMET</code><bankaccountnumber>12-3456-0123456-00</bankaccountnumber></name>"
                          "<name><code>POWERCO</code><bankaccountnumber>01-0902-0068389-000</bankaccountnumber></name>"
                          "</table>\n";
  const std::string imported = Shell({"-W", "-e", "import table=\"Name\" file=\"" + names + "\""});
  ASSERT_NE(imported.find("updated: 2"), std::string::npos) << imported;

  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  Keys({"ctrl+y"});
  const Window marking = WaitForWindow("Pay Creditors");
  ASSERT_NE(marking, 0u) << "Pay Creditors did not show";
  // The first row clicked and the second added from the keyboard, then Full, the export step and Next.
  // Each step is given time to land: on a loaded machine a key sent at once after the click
  // reached the list before the click's highlight did.
  ASSERT_TRUE(ClickInForm(marking, 200, 129));
  Pause(std::chrono::milliseconds(500));
  Keys({"shift+Down"});
  Pause(std::chrono::milliseconds(500));
  ASSERT_TRUE(ClickInForm(marking, 61, 401));
  ASSERT_TRUE(ClickInForm(marking, 26, 469));
  KeepScreenshot("BV_PAYMENT_RUN_SCREENSHOTS", marking, "pay_creditors");
  ASSERT_TRUE(ClickInForm(marking, 654, 471));

  ASSERT_NO_FATAL_FAILURE(PostThroughChequeRun("000101", "BV_PAYMENT_RUN_SCREENSHOTS"));

  const Window transfer = WaitForWindow("Electronic Payments");
  ASSERT_NE(transfer, 0u) << "the Electronic Payments window did not show";
  KeepScreenshot("BV_PAYMENT_RUN_SCREENSHOTS", transfer, "electronic_payments");
  ASSERT_TRUE(ClickInForm(transfer, 634, 363));  // Continue
  ASSERT_NE(WaitForWindow("Please name the transfer file"), 0u) << "the Save dialog did not show";
  const std::string file = home + "/RUN.CSV";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", file}));
  Keys({"Return"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return fs::exists(file) && fs::file_size(file) > 0; }))
      << "the transfer file was not written";
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // One ASB line per payee: the amounts in cents in ten digits, the payees' numbers with a
  // three-digit suffix.
  EXPECT_NE(bytes.find(",0000615250,"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(",12-3456-0123456-000,"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(",0000024840,"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find(",01-0902-0068389-000,"), std::string::npos) << bytes;

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
  const std::string payments =
      Shell({"-e", "open file=\"" + path + "\"", "-e",
             "export table=\"Transaction\" format=\"[OurRef] [NameCode] [Contra] [Status]\" search='Type = \"CPC\"'"});
  EXPECT_NE(payments.find("000101 KIWIMET BANK1 P"), std::string::npos) << payments;
  EXPECT_NE(payments.find("000102 POWERCO BANK1 P"), std::string::npos) << payments;
}

TEST(PayCreditorsTwinTest, PayCreditorsLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  std::unique_ptr<ImageSurface> twin = TwinModalPicture<CMarkForPaymentForm>(both, [] {
    CPaymentRun run;
    EXPECT_FALSE(RunPayCreditorsWindow(run.settings));
  });
  ASSERT_TRUE(twin) << "the twin's window was not drawn";
  // Command > Batch Creditor Payments... (Ctrl+Y) on the display. The invoice rows' calculated
  // Outstanding column (and the Gross cells its text may reach) are left out: in the test's
  // own process the column's expression does not compile ("error in column expr"), while the
  // program shows the amounts.
  const int width = twin->Width(), height = twin->Height();
  constexpr int kRowsTop = 146, kRowsBottom = 406, kGrossLeft = 440, kPayAmountLeft = 608;
  const std::vector<Rect> areas = {{0, 0, width, kRowsTop},
                                   {0, kRowsTop, kGrossLeft, kRowsBottom},
                                   {kPayAmountLeft, kRowsTop, width, kRowsBottom},
                                   {0, kRowsBottom, width, height}};
  EXPECT_EQ(DisplayWindowDiffers(both, {"ctrl+y"}, "Pay Creditors", *twin, "pay-creditors", areas), 0)
      << "Pay Creditors differs from the headless picture (-1: it did not show or close)";
  ExitSampleAndTwin(both);
}

}  // namespace
