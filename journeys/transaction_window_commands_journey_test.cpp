// Journeys of the Edit menu's commands in a transaction window and the Transactions list:
// New Transaction opens a new transaction of the list's view, Reverse turns an invoice into
// a credit note, Adjust GST Rounding moves a line's tax by the cent the typed amount asks
// for, Apply Named Allocation splits the amount by the auto-allocation rule the
// transaction matches, View Related Record shows what a field names, the Transaction
// Layout views show and hide the extra fields, and Duplicate Multiple copies a sales
// invoice for each debtor chosen.
//
// journey: command 38 "&New Transaction..."
// journey: command 3014 "Re&verse"
// journey: command 3079 "Adjust GST Rounding"
// journey: command 3077 "Apply Named Allocation"
// journey: command 3052 "&View Related Record..."
// journey: command 316874 "&Simple [no extra fields]"
// journey: command 316875 "Show &Analysis Fields"
// journey: command 316876 "Show Some &User Fields"
// journey: command 316877 "Show A&ll User Fields"
// journey: command 3051 "D&uplicate Multiple..."
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kList[] = "Transactions for Duvi Widgets Zint";
constexpr char kInvoice[] = "New Sales Invoice";
constexpr char kPurchase[] = "New Purchase Invoice";
constexpr char kPayment[] = "New Payment";

class TransactionWindowCommandsJourney : public CJourney {
 protected:
  // A new sales invoice to ALPINE (Shift+Alt+4) with one line of net on account 4000.
  void NewInvoiceToAlpine(const std::string& net) {
    Keys("shift+alt+4");
    ASSERT_TRUE(WaitForWindow(kInvoice));
    Type("ALPINE");
    Keys("Tab");
    Click("Add Line", kInvoice);
    Type("4000");
    Keys("Tab Tab");
    Type(net);
    Keys("Tab");
  }
  // OK on an invoice to ALPINE, which is over its credit limit: not put on hold.
  void AcceptInvoice(const std::string& window) {
    Click("OK", window);
    ASSERT_TRUE(ShowsText("Put invoice on hold?", "Brantovale")) << Screen();
    Answer("Don't Hold");
    ASSERT_TRUE(WaitUntilGone(window)) << Screen();
  }
  // The field beside the label of the window, its text replaced by what is typed.
  void TypeBeside(const std::string& label, const std::string& text, const std::string& window, int dx = 30) {
    ClickBeside(label, dx, window);
    Keys("ctrl+a");
    Type(text);
    Keys("Tab");
  }
  // The shell's sum of a detail field over the lines of the transactions described so.
  std::string DetailSum(const std::string& field, const std::string& description) const {
    return Answer1("=SumDetail(\"Detail." + field + "\", \"1\", \"Description = `" + description + "`\")");
  }
  // The middle of where the text is drawn in the window, on the screen.
  Point Middle(const std::string& text, const std::string& window) const {
    for (const DrawnText& t : DrawnTexts(window))
      if (t.text == text)
        return Point{std::int16_t((t.rect.left + t.rect.right) / 2), std::int16_t((t.rect.top + t.rect.bottom) / 2)};
    ADD_FAILURE() << text << " is not drawn in " << window;
    return Point{0, 0};
  }
  std::string Found(const std::string& field, const std::string& description) const {
    return Answer1("=Find(\"Transaction." + field + "\", \"Description = `" + description + "`\", 9, \",\")");
  }
};

// Edit > New Transaction... and Ctrl+Shift+N open a new transaction of the type of the
// Transactions list's view.
TEST_F(TransactionWindowCommandsJourney, NewTransactionOpensOneOfTheListsView) {
  const struct {
    const char* view;
    const char* keys;  // "" for the menu
    const char* window;
  } cases[] = {{"Sales Invoices", "", kInvoice},
               {"Payments", "ctrl+shift+n", kPayment},
               {"Receipts", "", "New Receipt"}};
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+t");
  ASSERT_TRUE(WaitForWindow(kList));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    Click(c.view, kList);
    if (*c.keys) {
      Keys(c.keys);
    } else {
      Choose({"Edit", "New Transaction..."});
    }
    ASSERT_TRUE(WaitForWindow(c.window)) << Screen();
    EXPECT_EQ(FrontTitle(), c.window) << Screen();
    Click("Cancel", c.window);
    ASSERT_TRUE(WaitUntilGone(c.window)) << Screen();
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// Reverse (Ctrl+Shift+V) turns a new sales invoice into a credit note of the same lines,
// which is saved as one.
TEST_F(TransactionWindowCommandsJourney, ReverseTurnsAnInvoiceIntoACreditNote) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(NewInvoiceToAlpine("100"));
  TypeBeside("Description:", "Returned widgets", kInvoice);
  ASSERT_TRUE(ShowsText("115.00", kInvoice)) << Joined(kInvoice);
  Keys("ctrl+shift+v");
  constexpr char kCredit[] = "New Debtor\u2019s Credit Note";
  ASSERT_TRUE(WaitForWindow(kCredit)) << Screen();
  EXPECT_TRUE(ShowsText("-115.00", kCredit)) << Joined(kCredit);
  EXPECT_TRUE(ShowsText("-15.00", kCredit)) << Joined(kCredit);
  EXPECT_FALSE(ShowsText("115.00", kCredit)) << Joined(kCredit);
  // Reversed again it is the invoice it was.
  Choose({"Edit", "Reverse"});
  ASSERT_TRUE(WaitForWindow(kInvoice)) << Screen();
  EXPECT_TRUE(ShowsText("115.00", kInvoice)) << Joined(kInvoice);
  Keys("ctrl+shift+v");
  ASSERT_TRUE(WaitForWindow(kCredit)) << Screen();
  ASSERT_NO_FATAL_FAILURE(AcceptInvoice(kCredit));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(Found("Gross", "Returned widgets"), "-115");
  EXPECT_EQ(Found("NameCode", "Returned widgets"), "ALPINE");
  ExpectSoundBooks();
}

// Adjust GST Rounding moves a line's tax by the cent between the lines' total and the amount
// typed, and refuses a difference larger than rounding makes.
TEST_F(TransactionWindowCommandsJourney, AdjustGstRoundingMeetsTheTypedAmount) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("shift+alt+3");
  ASSERT_TRUE(WaitForWindow(kPurchase));
  Type("KIWIMET");
  Keys("Tab");
  TypeBeside("Invoice #:", "KM778", kPurchase);
  TypeBeside("Description:", "Rounded steel", kPurchase);
  Click("Add Line", kPurchase);
  Type("5000");
  Keys("Tab Tab");
  Type("33.33");  // 15% tax of 4.9995 rounds to 5.00
  Keys("Tab");
  ASSERT_TRUE(ShowsText("38.33", kPurchase)) << Joined(kPurchase);
  // Two dollars off is no rounding: nothing moves.
  TypeBeside("NZD Amount:", "40.33", kPurchase);
  Keys("ctrl+shift+a");
  EXPECT_TRUE(ShowsText("5.00", kPurchase)) << Joined(kPurchase);
  EXPECT_FALSE(ShowsText("4.99", kPurchase)) << Joined(kPurchase);
  TypeBeside("NZD Amount:", "38.32", kPurchase);
  Choose({"Edit", "Adjust GST Rounding"});
  EXPECT_TRUE(ShowsText("4.99", kPurchase)) << Joined(kPurchase);
  EXPECT_FALSE(ShowsText("38.33", kPurchase)) << Joined(kPurchase);
  Click("OK", kPurchase);
  ASSERT_TRUE(WaitUntilGone(kPurchase)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(Found("Gross", "Rounded steel"), "38.32");
  EXPECT_EQ(DetailSum("Tax", "Rounded steel"), "4.99");
  ExpectSoundBooks();
}

// Apply Named Allocation (Ctrl+U) splits a payment by the rule its description matches (the
// sample's Telecom rule: 80% telephone, the rest office supplies); a payment no rule matches
// is told so.
TEST_F(TransactionWindowCommandsJourney, ApplyNamedAllocationSplitsByTheMatchingRule) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("shift+alt+1");
  ASSERT_TRUE(WaitForWindow(kPayment));
  TypeBeside("Description:", "Stamps and envelopes", kPayment);
  TypeBeside("NZD Amount:", "100", kPayment);
  Keys("ctrl+u");
  EXPECT_TRUE(ShowsText("No matching auto-allocation rule was", "", true)) << Screen();
  TypeBeside("Description:", "Telecom January", kPayment);
  Choose({"Edit", "Apply Named Allocation"});
  for (const char* shown : {"6300", "Telephone", "80.00", "6600", "Office Supplies", "20.00", "100.00"})
    EXPECT_TRUE(ShowsText(shown, kPayment)) << shown << "\n" << Joined(kPayment);
  Click("OK", kPayment);
  ASSERT_TRUE(WaitUntilGone(kPayment)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(Found("Gross", "Telecom January"), "100");
  EXPECT_EQ(Answer1("=SumDetail(\"Detail.Gross\", \"Detail.Account = `6300-`\", \"Description = `Telecom January`\")"),
            "80");
  EXPECT_EQ(Answer1("=SumDetail(\"Detail.Gross\", \"Detail.Account = `6600-`\", \"Description = `Telecom January`\")"),
            "20");
  ExpectSoundBooks();
}

// F2 (View Related Record) on the debtor's code shows the name it names; on a line's account,
// that account.
TEST_F(TransactionWindowCommandsJourney, ViewRelatedRecordShowsWhatTheFieldNames) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(NewInvoiceToAlpine("100"));
  const struct {
    const char* field;
    const char* keys;  // "" for the menu
    const char* window;
    const char* shows;
  } cases[] = {{"ALPINE", "F2", "Name", "Alpine Hardware Ltd"}, {"4000", "", "Account", "Widget Sales"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Click(c.field, kInvoice);
    if (*c.keys) {
      Keys(c.keys);
    } else {
      Choose({"Edit", "View Related Record..."});
    }
    ASSERT_TRUE(WaitForWindow(c.window)) << Screen();
    EXPECT_TRUE(ShowsText(c.shows, c.window)) << Joined(c.window);
    Click("Cancel", c.window);
    ASSERT_TRUE(WaitUntilGone(c.window)) << Screen();
  }
  Click("Cancel", kInvoice);
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// The Transaction Layout views: the analysis row, three user fields, all eight, or none.
TEST_F(TransactionWindowCommandsJourney, LayoutViewsShowTheirExtraFields) {
  const std::vector<std::string> analysis = {"Analysis:", "Salesperson:", "Flag:"};
  const std::vector<std::string> some = {"User 1:", "User 2:", "User 3:"};
  const std::vector<std::string> rest = {"User 4:", "User 5:", "User 6:", "User 7:", "User 8:"};
  const struct {
    const char* view;
    std::vector<std::vector<std::string>> shown, hidden;
  } cases[] = {{"Show Analysis Fields", {analysis}, {some, rest}},
               {"Show Some User Fields", {analysis, some}, {rest}},
               {"Show All User Fields", {analysis, some, rest}, {}},
               {"Simple [no extra fields]", {}, {analysis, some, rest}}};
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(NewInvoiceToAlpine("100"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    Choose({"Edit", "Transaction Layout", c.view});
    for (const auto& labels : c.shown)
      for (const std::string& label : labels)
        EXPECT_TRUE(ShowsText(label, kInvoice)) << label << "\n" << Joined(kInvoice);
    for (const auto& labels : c.hidden)
      for (const std::string& label : labels)
        EXPECT_FALSE(ShowsText(label, kInvoice)) << label << "\n" << Joined(kInvoice);
  }
  // A user field shown takes what is typed into it, and the invoice keeps it.
  Choose({"Edit", "Transaction Layout", "Show Some User Fields"});
  TypeBeside("User 1:", "Rep North", kInvoice, 45);  // its field starts further right
  EXPECT_TRUE(ShowsText("Rep North", kInvoice)) << Joined(kInvoice);
  TypeBeside("Description:", "Widgets with a user field", kInvoice);
  ASSERT_NO_FATAL_FAILURE(AcceptInvoice(kInvoice));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(Found("User1", "Widgets with a user field"), "Rep North");
  ExpectSoundBooks();
}

// Duplicate Multiple (Ctrl+Shift+M) on one highlighted sales invoice: a copy for each debtor
// highlighted in its window, shown in the list; Cancel makes none.
TEST_F(TransactionWindowCommandsJourney, DuplicateMultipleCopiesAnInvoiceForEachDebtorChosen) {
  constexpr char kWindow[] = "Duplicate Multiple";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+t");
  ASSERT_TRUE(WaitForWindow(kList));
  Click("Sales Invoices", kList);
  Click("INV1001", kList);
  Keys("ctrl+shift+m");
  ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
  EXPECT_TRUE(ShowsText("BAYSIDE", kWindow)) << Joined(kWindow);
  Click("Cancel", kWindow);
  ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();

  Choose({"Edit", "Duplicate Multiple..."});
  ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
  Click("BAYSIDE", kWindow);
  ClickAt(Middle("CORNER", kWindow), 1, "ctrl");
  Click("Duplicate", kWindow);
  ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();
  EXPECT_TRUE(ShowsText("BAYSIDE", kList)) << Joined(kList);
  EXPECT_TRUE(ShowsText("CORNER", kList)) << Joined(kList);
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  for (const char* debtor : {"BAYSIDE", "CORNER"})
    EXPECT_EQ(Answer1("=Find(\"Transaction.Gross\", \"Description = `Widgets for Alpine` and NameCode = `" +
                      std::string(debtor) + "`\", 9, \",\")"),
              "2875")
        << debtor;
  ExpectSoundBooks();
}

}  // namespace
