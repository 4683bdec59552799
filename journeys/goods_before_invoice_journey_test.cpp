// Journeys of a purchase order received before its invoice: the Order Processing window asks
// for the unbilled inventory account, which must be a current liability; the goods come into
// stock against it and the books stay sound. The account choice list it opens draws a heading
// account pale and will not take it.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "journeys/journey.h"
#include "platform/drawing/graphics.h"
#include "platform/window/headless_host.h"

namespace {

constexpr char kList[] = "Transactions for Duvi Widgets Zint", kOrder[] = "Purchase Order KM013",
               kProcessing[] = "Order Processing", kChoices[] = "Account Choices";

class GoodsBeforeInvoiceJourney : public CJourney {
 protected:
  // The sample's reorder of W100 up to 1000 as purchase order KM013, and a current
  // liability 2300 for goods received and not yet billed.
  void OrderAndLiability() {
    ShellOnSample({"=ReplaceField(\"Product.ReorderLevel\", \"Code = `W100`\", \"1000\")"});
    const std::string account = WriteHomeFile(
        "account.txt", "Code\tDescription\tType\tGroup\tTax Code\tCategory\tP&L Account\n"
                       "2300\tGoods Received Not Billed\tCL\t\tE" + std::string(11, '\t') + "\n");
    const std::vector<std::string> made = ShellOnSample({"import map=\":/ACCOUNT\" file=\"" + account + "\""});
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(made[0].find("created: 1"), std::string::npos) << made[0];
  }
  // On the sample: W100 reordered as KM013 and its goods received before the invoice, up to
  // the Order Processing window that asks for the unbilled account.
  void ReceiveBeforeInvoice() {
    Choose({"Show", "Items"});
    ASSERT_TRUE(WaitForWindow("Items")) << Screen();
    Click("W100", "Items");
    Choose({"Command", "Reorder Products"});
    Answer("OK");
    ASSERT_TRUE(WaitForWindow(kList)) << Screen();
    DoubleClick("KM013", kList);
    ASSERT_TRUE(WaitForWindow(kOrder)) << Screen();
    Click("Enter Order", kOrder);
    Click("Receive goods before invoice");
    Click("OK", kOrder);
    ASSERT_TRUE(WaitForWindow(kProcessing)) << Screen();
  }
  // The unbilled account field typed over with code and left: the Account Choices list shows.
  void TypeUnbilledAccount(const std::string& code) {
    ClickField(kProcessing, 0);
    Keys("ctrl+a");
    Type(code);
    Keys("Tab");
    ASSERT_TRUE(WaitForWindow(kChoices)) << "the current liabilities offered: " << Screen();
  }
  // 2300 chosen in the list, the goods processed and the document saved: the stock came in
  // and the books are sound.
  void ProcessWith2300() {
    Click("2300", kChoices);
    Click("Use", kChoices);
    ASSERT_TRUE(WaitUntilGone(kChoices)) << Screen();
    EXPECT_TRUE(ShowsText("Goods Received Not Billed", kProcessing)) << Joined(kProcessing);
    Click("Process", kProcessing);
    ASSERT_TRUE(WaitUntilGone(kOrder)) << Screen();
    ASSERT_NO_FATAL_FAILURE(Exit("Save"));
    EXPECT_EQ(Answer1("=Find(\"Product.StockOnHand\", \"Code = `W100`\")"), "1000");
    ExpectSoundBooks();
  }
  // The darkest channel of the screen's pixels over a text drawn in the choice list, three
  // lines through it: near 0 for black letters, far above it for pale ones; 255 when the
  // text is not drawn there.
  int DarkestOf(const std::string& text) {
    const std::unique_ptr<ImageSurface> screen = Host().Screenshot();
    int darkest = 255;
    for (const DrawnText& drawn : DrawnTexts(kChoices)) {
      if (drawn.text != text || !screen) continue;
      for (int line = 1; line <= 3; ++line) {
        const int y = drawn.rect.top + drawn.rect.Height() * line / 4;
        for (int x = drawn.rect.left; x < drawn.rect.right; ++x) {
          const std::uint32_t argb = screen->Pixel(x, y);
          darkest = std::min({darkest, int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)});
        }
      }
    }
    return darkest;
  }
};

// A term liability typed as the unbilled account is refused with the current liabilities
// offered; 2300 chosen among them is taken, the order's goods come into stock and the
// liability holds what is owed for them.
TEST_F(GoodsBeforeInvoiceJourney, TheUnbilledAccountIsACurrentLiability) {
  ASSERT_NO_FATAL_FAILURE(OrderAndLiability());
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(ReceiveBeforeInvoice());
  ASSERT_NO_FATAL_FAILURE(TypeUnbilledAccount("2200"));
  EXPECT_FALSE(ShowsText("2200", kChoices)) << Joined(kChoices);
  ASSERT_NO_FATAL_FAILURE(ProcessWith2300());
  // The goods are owed to the supplier until the invoice comes: a credit on the liability.
  EXPECT_LT(std::stod(Answer1("=GetBalance(\"AccountCode = `2300`\", CurrentPeriod())")), -1000);
}

// A current liability made a heading in its account window is listed among the choices
// drawn pale beside the ordinary 2300; highlighted, it is refused: Use does nothing and the
// coach tip says why. 2300 is then taken as before.
TEST_F(GoodsBeforeInvoiceJourney, AHeadingAccountIsListedPaleAndRefused) {
  ASSERT_NO_FATAL_FAILURE(OrderAndLiability());
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Accounts"});
  ASSERT_TRUE(WaitForWindow("Accounts")) << Screen();
  Click("New", "Accounts");
  ASSERT_TRUE(WaitForWindow("Account")) << Screen();
  Type("2250");
  Keys("Tab");
  Type("Current Liabilities");
  Click("Expense", "Account");
  Click("Current Liability");
  Click("Heading only", "Account");
  Click("OK", "Account");
  ASSERT_TRUE(WaitUntilGone("Account")) << Screen();
  if (Shows("Accounts")) CloseWindow("Accounts");

  ASSERT_NO_FATAL_FAILURE(ReceiveBeforeInvoice());
  ASSERT_NO_FATAL_FAILURE(TypeUnbilledAccount("@"));
  ASSERT_TRUE(ShowsText("Current Liabilities", kChoices)) << Joined(kChoices);
  // Read off the highlight: 2300 highlighted, the heading and GST Holding on the list's ground.
  Click("2300", kChoices);
  const int heading = DarkestOf("Current Liabilities"), ordinary = DarkestOf("GST Holding");
  EXPECT_LT(ordinary, 100) << "an ordinary account in the list's own dark letters";
  EXPECT_GE(heading, 150) << "the heading two thirds of the way to white";
  EXPECT_LT(heading, 255) << "the heading drawn";

  Click("Current Liabilities", kChoices);
  EXPECT_NE(Screen().find("Selected account is Heading Only (non-posting)"), std::string::npos) << Screen();
  Click("Use", kChoices);
  EXPECT_TRUE(Shows(kChoices)) << "a heading is not a choice: " << Screen();
  ASSERT_NO_FATAL_FAILURE(ProcessWith2300());
  EXPECT_EQ(Answer1("=Find(\"Account.Flags\", \"Code = `2250`\")"), "-32768");
}

}  // namespace
