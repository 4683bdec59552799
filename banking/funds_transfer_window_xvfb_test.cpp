// The built program on an X display: Command > Transfer Funds... opens the Transfer Funds
// window; BANK1 chosen as the source (the US dollar account stays the destination), the
// window grows to ask for the amount received, 500.00 typed and Transfer posts the transfer
// at the period's rate. The document then holds one posted "CP" of 500.00 out of BANK1, and
// its books check clean with the command-line shell's diagnose.
#include <chrono>
#include <string>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

using FundsTransferOnDisplayTest = ProgramOnDisplayTest;

TEST_F(FundsTransferOnDisplayTest, TransferFundsPostsATransferToTheDollarAccount) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  Keys({"alt+c", "t"});
  const Window window = WaitForWindow("Transfer Funds");
  ASSERT_NE(window, 0u) << "the Transfer Funds window did not show";
  // From Account holds the focus: Down chooses the next entry, BANK1, after the dollar
  // account. Tab from a popup goes on to the next popup, so the amount is clicked into.
  Keys({"Down"});
  ClickIn(window, 210, 132);
  Keys({"ctrl+a"});
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "500"}));
  Keys({"Tab"});
  ClickIn(window, 491, 279);  // Transfer, below the window's caption
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Transfer Funds") == 0; }))
      << "the window did not close";

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
  const std::string made =
      Shell({"-e", "open file=\"" + path + "\"", "-e",
             "export table=\"Transaction\" format=\"[Type] [Contra] [Gross] [Status]\" search='Gross = 500'"});
  EXPECT_NE(made.find("CP BANK1 500"), std::string::npos) << made;
}

}  // namespace
