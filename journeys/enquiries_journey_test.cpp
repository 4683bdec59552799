// Journeys of the Enquiries menu: the account enquiry of the account the Accounts list
// highlights, its Movements tab and its chart (a point's tip, Copy and Print, the grip, a
// click on a point), and the stock enquiry; and the preferences a report's settings open.
//
// journey: command 12500 "&Account Enquiry"
// journey: command 12532 "&Stock Enquiry"
#include "journeys/journey.h"

#include <filesystem>

namespace {

constexpr char kEnquiry[] = "Account Enquiry";

class EnquiriesJourney : public CPrintingJourney {
 protected:
  // The sample open, Ctrl+E over the Accounts list with Power highlighted.
  void EnquireIntoPower() {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    Choose({"Show", "Accounts"});
    ASSERT_TRUE(WaitForWindow("Accounts"));
    Click("Power");
    Keys("ctrl+e");
    ASSERT_TRUE(WaitForWindow("Account Enquiry")) << Screen();
  }
};

// The GST Return's Prefs... opens the document preferences at their GST tab alone; when OK
// is refused for a setting of another tab, the window opens that tab, where it can be set.
TEST_F(EnquiriesJourney, APreferenceRefusedOpensTheTabWhereItIsSet) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(Choose({"Reports", "GST Return"}));
  ASSERT_TRUE(WaitForWindow("Settings for “GST Return”"));
  Click("Prefs…");
  const std::string prefs = "Preferences for Document \"Duvi Widgets Zint\"";
  ASSERT_TRUE(WaitForWindow(prefs));
  // The sample keeps job costing on without its work-in-progress account.
  Click("OK", prefs);
  ASSERT_TRUE(Shows(prefs)) << "OK was not refused";
  // The tip names the setting whole, on as many lines as it needs.
  EXPECT_NE(Screen().find("[] A default work-in-progress control account is | required |"), std::string::npos)
      << Screen();
  ASSERT_TRUE(ShowsText("Default Work-in-Progress Account:", prefs)) << "the Jobs tab is not shown:\n" << Screen();
  ClickField(prefs, 1);  // after Default markup
  Type("1350");
  Click("OK", prefs);
  ASSERT_TRUE(WaitUntilGone(prefs)) << Screen();
  EXPECT_FALSE(ShowsText("I can only give you access to the preference panel you requested at this time.", "", true));
  // Opened again, the setting holds and OK closes at once.
  ASSERT_TRUE(WaitForWindow("Settings for “GST Return”"));
  Click("Prefs…");
  ASSERT_TRUE(WaitForWindow(prefs));
  Click("OK", prefs);
  ASSERT_TRUE(WaitUntilGone(prefs)) << Screen();
  Keys("Escape");
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();

}

// Ctrl+E over the Accounts list enquires into the account it highlights; the Movements tab
// lists each line with its transaction's date, reference and description.
TEST_F(EnquiriesJourney, AccountEnquiryShowsTheHighlightedAccountAndItsMovements) {
  ASSERT_NO_FATAL_FAILURE(EnquireIntoPower());
  EXPECT_TRUE(ShowsText("6200")) << "the highlighted account is not asked for: " << Screen();
  EXPECT_TRUE(ShowsText("Power")) << Screen();
  Click("Movements", "Account Enquiry");
  // One line in the period: its date, reference, account (no "-" without a department),
  // description and amount.
  for (const char* cell : {"01/20/25", "CP012", "6200", "Power for the month", "216.00"})
    EXPECT_TRUE(ShowsText(cell)) << cell << ": " << Screen();
  EXPECT_FALSE(ShowsText("6200-")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// A receipt from a debtor lists the debtor's open invoices on its Payment on Invoice tab,
// each with its own description (not the name's code).
TEST_F(EnquiriesJourney, PaymentOnInvoiceListsEachInvoicesDescription) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("shift+alt+2");
  Type("ALPINE");
  Keys("Tab");
  Click("Payment on Invoice");
  ASSERT_TRUE(ShowsText("INV1031")) << Screen();
  // Both invoices were made with the description "Widgets for Alpine"; the code shows only
  // in the Customer field.
  int descriptions = 0, codes = 0;
  for (const DrawnText& drawn : DrawnTexts()) {
    descriptions += drawn.text == "Widgets for Alpine";
    codes += drawn.text == "ALPINE";
  }
  EXPECT_EQ(descriptions, 2) << Screen();
  EXPECT_EQ(codes, 1) << Screen();
  Click("Cancel");
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

// Enquiries > Stock Enquiry over the Items list enquires into the item it highlights.
TEST_F(EnquiriesJourney, StockEnquiryOpensOnTheHighlightedItem) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Items"});
  ASSERT_TRUE(WaitForWindow("Items")) << Screen();
  Click("Widget 150 mm");
  Choose({"Enquiries", "Stock Enquiry"});
  ASSERT_TRUE(WaitForWindow("Stock Enquiry")) << Screen();
  EXPECT_TRUE(ShowsText("W150")) << "the highlighted item is not asked for: " << Screen();
  EXPECT_TRUE(ShowsText("271")) << "its stock on hand: " << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// Modify Records (Ctrl+M) on a highlighted movement of the account enquiry opens its
// transaction; Sum Selection sums it and Sort... opens the sort window over the lines.
TEST_F(EnquiriesJourney, TheMovementsCommandsActOnTheHighlightedLines) {
  ASSERT_NO_FATAL_FAILURE(EnquireIntoPower());
  Click("Movements", "Account Enquiry");
  Click("Power for the month");
  Keys("ctrl+m");
  ASSERT_TRUE(WaitForWindow("Purchase Invoice CP012")) << Screen();
  for (const char* shown : {"POWERCO", "Power for the month", "248.40"})
    EXPECT_TRUE(ShowsText(shown, "Purchase Invoice CP012")) << shown << ": " << Screen();
  Click("Cancel", "Purchase Invoice CP012");
  ASSERT_TRUE(WaitUntilGone("Purchase Invoice CP012")) << Screen();

  // Sum Selection of the line: its debit, no credit, the net.
  Click("Power for the month");
  Choose({"Select", "Sum Selection"});
  ASSERT_TRUE(WaitForWindow("Sum Selection")) << Screen();
  EXPECT_NE(Joined("Sum Selection").find("Sum of Debits: | 216.00"), std::string::npos) << Joined("Sum Selection");
  EXPECT_NE(Joined("Sum Selection").find("Net: | 216.00"), std::string::npos) << Joined("Sum Selection");
  Click("Close", "Sum Selection");
  ASSERT_TRUE(WaitUntilGone("Sum Selection")) << Screen();
  // Sort... opens the sort window over the movements.
  Choose({"Select", "Sort..."});
  ASSERT_TRUE(WaitForWindow("Sort")) << Screen();
  Click("Cancel", "Sort");
  ASSERT_TRUE(WaitUntilGone("Sort")) << Screen();
  ASSERT_TRUE(ShowsText("Power for the month", "Account Enquiry")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// Pointing at January's column opens a tip of its series, period and value, pointing off
// every point closes it; Copy puts the chart on the clipboard as a picture and Print writes
// it under the chart's title.
TEST_F(EnquiriesJourney, PointingCopyingAndPrintingTheChart) {
  ASSERT_NO_FATAL_FAILURE(EnquireIntoPower());
  Click("Graph", kEnquiry);
  std::optional<DrawnText> january, zero;
  for (const DrawnText& drawn : DrawnTexts(kEnquiry)) {
    if (drawn.text == "Jan") january = drawn;  // the last, this year's
    if (drawn.text == "0") zero = drawn;
  }
  ASSERT_TRUE(january && zero) << Joined(kEnquiry);
  const Point column{(january->rect.left + january->rect.right) / 2, (zero->rect.top + zero->rect.bottom) / 2 - 20};
  PointAt(column);
  const std::string tip = "[] Actual Jan = 216.00 |";
  EXPECT_NE(Screen().find(tip), std::string::npos) << "no tip of the column: " << Screen();
  // Off the chart's points (over its title) the tip closes.
  std::optional<DrawnText> title;
  for (const DrawnText& drawn : DrawnTexts(kEnquiry))
    if (drawn.text == "Account movements - Power") title = drawn;
  ASSERT_TRUE(title) << Joined(kEnquiry);
  PointAt({title->rect.left + 4, (title->rect.top + title->rect.bottom) / 2});
  EXPECT_EQ(Screen().find("[] Actual"), std::string::npos) << "the tip stays: " << Screen();

  // Clicked, the chart takes the window's Copy.
  Click("Account movements - Power", kEnquiry);
  EXPECT_TRUE(MenuItemEnabled({"Edit", "Copy"}));
  Choose({"Edit", "Copy"});
  Choose({"Window", "Show Clipboard"});
  ASSERT_TRUE(WaitForWindow("Clipboard")) << Screen();
  EXPECT_TRUE(ShowsText("picture", "Clipboard", true)) << Joined("Clipboard");
  CloseWindow("Clipboard");

  ASSERT_TRUE(WaitForWindow(kEnquiry));
  Choose({"File", "Print..."});
  const std::string pdf = Documents() + "/Account movements - Power.pdf";
  for (int waited = 0; waited < 10 && !std::filesystem::exists(pdf); ++waited) Wait(200);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << "the chart did not print: " << Screen();
  EXPECT_NE(PdfText(pdf).find("Account movements - Power"), std::string::npos) << PdfText(pdf);
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

}  // namespace

namespace {

class EnquiriesChartJourney : public EnquiriesJourney {
 protected:
  // The middle of this year's January column (the last "Jan" drawn, or "J" on a narrow
  // chart) just over the axis.
  std::optional<Point> JanuaryColumn() {
    std::optional<DrawnText> january, zero;
    for (const DrawnText& drawn : DrawnTexts(kEnquiry)) {
      if (drawn.text == "Jan" || drawn.text == "J") january = drawn;
      if (drawn.text == "0") zero = drawn;
    }
    if (!january || !zero) return std::nullopt;
    return Point{(january->rect.left + january->rect.right) / 2, (zero->rect.top + zero->rect.bottom) / 2 - 20};
  }
  // The first place of the enquiry where the text is drawn.
  std::optional<DrawnText> Drawn(const std::string& text) {
    for (const DrawnText& drawn : DrawnTexts(kEnquiry))
      if (drawn.text == text) return drawn;
    return std::nullopt;
  }
};

// Pointing at the chart tells the window the pointer is over it: the account field's help
// leaves the status line as January's tip opens. The grip at the chart area's top right
// corner, dragged in and down, shrinks the area about its centre; a click on January's
// column then lists January's movements alone.
TEST_F(EnquiriesChartJourney, ClickingAPointAndResizingTheChart) {
  ASSERT_NO_FATAL_FAILURE(EnquireIntoPower());
  Click("Graph", kEnquiry);
  const std::optional<DrawnText> code = Drawn("6200");
  ASSERT_TRUE(code) << Joined(kEnquiry);
  PointAt({(code->rect.left + code->rect.right) / 2, (code->rect.top + code->rect.bottom) / 2});
  ASSERT_NE(StatusLine(), "") << "no help over the account field";
  std::optional<Point> column = JanuaryColumn();
  ASSERT_TRUE(column) << Joined(kEnquiry);
  PointAt(*column);
  EXPECT_EQ(StatusLine(), "") << "the field's help stays over the chart";
  EXPECT_NE(Screen().find("[] Actual Jan = 216.00 |"), std::string::npos) << "no tip of the column: " << Screen();

  // The legend's entry gives the area's right edge (its text 26 right of the legend, the
  // legend 94 wide at the chart's right, the chart 11 inside the area) and the title, cut
  // at the area's top, its top.
  const std::optional<DrawnText> legend = Drawn("Actual"), title = Drawn("Account movements - Power");
  ASSERT_TRUE(legend && title) << Joined(kEnquiry);
  const Point grip{legend->rect.left + 142, title->rect.top + 2};
  DragAt(grip, {-60, 40});
  const std::optional<DrawnText> moved = Drawn("Actual");
  ASSERT_TRUE(moved) << Joined(kEnquiry);
  EXPECT_EQ(moved->rect.left, legend->rect.left - 60) << "the area's right edge did not come in";
  EXPECT_EQ(moved->rect.top, legend->rect.top + 40) << "the area's top did not come down";

  column = JanuaryColumn();
  ASSERT_TRUE(column) << Joined(kEnquiry);
  ClickAt(*column);
  ASSERT_TRUE(ShowsText("Power for the month", kEnquiry)) << "January's line is not listed: " << Joined(kEnquiry);
  int january = 0;
  for (const DrawnText& drawn : DrawnTexts(kEnquiry)) january += drawn.text == "Jan:2024/25";
  EXPECT_EQ(january, 2) << "both period popups on January: " << Joined(kEnquiry);
  EXPECT_FALSE(ShowsText("Jan:2023/24", kEnquiry)) << Joined(kEnquiry);
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

}  // namespace
