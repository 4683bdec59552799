// Journeys of the tax a supplier states: in a document localised for the USA, a click on
// the Tax total of a purchase invoice opens the Tax override window on the lines' tax per
// code; the stated tax applied stands on a line of its own, and the saved invoice carries it.
// On an invoice by item that line names the "~TAX" item, which keeps no stock.
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kInvoice[] = "New Purchase Invoice", kWindow[] = "Tax override";
constexpr char kPrefs[] = "Preferences for Document \"Duvi Widgets Zint\"";

}  // namespace

class TaxOverrideJourney : public CJourney {
 protected:
  // Document Preferences: the Locale/Currency tab's Localisation becomes the USA's.
  void LocaliseForUsa() {
    Choose({"Edit", "Document Preferences..."});
    ASSERT_TRUE(WaitForWindow(kPrefs)) << Screen();
    Click("Locale/Currency", kPrefs);
    Click("New Zealand [G.S.T.]", kPrefs);
    Click("USA [Sales tax]");
    Click("OK", kPrefs);
    // The sample costs jobs without naming their work-in-progress account, which OK asks for.
    ASSERT_TRUE(ShowsText("Default Work-in-Progress Account:", kPrefs)) << Joined(kPrefs);
    ClickBeside("Default Work-in-Progress Account:", 130, kPrefs);
    Type("1350");
    Keys("Tab");
    Click("OK", kPrefs);
    ASSERT_TRUE(WaitUntilGone(kPrefs)) << Screen();
  }
  // A new purchase invoice of Kiwimet's, numbered reference.
  void StartInvoice(const std::string& reference) {
    Keys("shift+alt+3");  // Purchase Invoice (new transaction)
    ASSERT_TRUE(WaitForWindow(kInvoice)) << Screen();
    Type("KIWIMET");
    Keys("Tab");
    ClickBeside("Invoice #:", 30, kInvoice);
    Type(reference);
  }
  // Kiwimet's invoice KM900 of one line: 100.00 on 5000 at the account's code.
  void EnterInvoice() {
    ASSERT_NO_FATAL_FAILURE(StartInvoice("KM900"));
    Click("Add Line", kInvoice);
    Type("5000");
    Keys("Tab");
    Type("Stated tax");
    Keys("Tab");
    Type("100");
    Keys("Tab");
  }
  // The GST total clicked (15.00, the line's) opens the window on code G's 15.00, which
  // becomes the 20.00 the supplier states; Apply.
  void StateTwentyOfTax() {
    Click("15.00", kInvoice, 1);  // the GST total
    ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
    EXPECT_TRUE(ShowsText("G", kWindow)) << Joined(kWindow);
    Click("15.00", kWindow);
    Keys("ctrl+a");
    Type("20");
    Keys("Tab");
    EXPECT_TRUE(ShowsText("20.00", kWindow)) << Joined(kWindow);
    Click("Apply", kWindow);
    ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();
    EXPECT_TRUE(ShowsText("120.00", kInvoice)) << Joined(kInvoice);
  }
};

// The supplier states 20.00 of tax where the line's code gives 15.00: the window opens with
// one line for the code and its tax, Apply puts the 20.00 on a line of its own (the typed
// line keeps no tax), and the invoice saved is 100.00 and the stated tax.
TEST_F(TaxOverrideJourney, AStatedTaxReplacesTheLinesTaxOnTheInvoice) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(LocaliseForUsa());
  ASSERT_NO_FATAL_FAILURE(EnterInvoice());
  ASSERT_NO_FATAL_FAILURE(StateTwentyOfTax());
  Click("OK", kInvoice);
  ASSERT_TRUE(WaitUntilGone(kInvoice)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  const std::string mine = "OurRef = `KM900`";
  EXPECT_EQ(Shell({"=Find(\"Transaction.Gross\", \"" + mine + "\", 5, \",\")"}), (std::vector<std::string>{"120"}));
}

// Defaults gives up the stated tax: the override line goes and the typed line takes its own
// code and tax again (15.00 of 115.00).
TEST_F(TaxOverrideJourney, DefaultsGivesTheLinesTheirOwnTaxAgain) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(LocaliseForUsa());
  ASSERT_NO_FATAL_FAILURE(EnterInvoice());
  ASSERT_NO_FATAL_FAILURE(StateTwentyOfTax());
  Click("20.00", kInvoice, 2);  // the GST total, after the override line's GST and gross
  ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
  EXPECT_TRUE(ShowsText("20.00", kWindow)) << Joined(kWindow);
  Click("Defaults", kWindow);
  ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();
  EXPECT_TRUE(ShowsText("115.00", kInvoice)) << Joined(kInvoice);
  EXPECT_FALSE(ShowsText("20.00", kInvoice)) << Joined(kInvoice);
  EXPECT_FALSE(ShowsText("120.00", kInvoice)) << Joined(kInvoice);
  Click("Cancel", kInvoice);
  ASSERT_TRUE(WaitUntilGone(kInvoice)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

// By item: Kiwimet's invoice KM901 for ten 100 mm widgets; the stated tax comes on a line
// of the "~TAX" item, made an item that is bought and keeps no stock; posted, the widgets
// come into stock, the tax item does not.
TEST_F(TaxOverrideJourney, AStatedTaxOnAnInvoiceByItemStandsOnTheTaxItem) {
  const std::vector<std::string> before =
      ShellOnSample({"=Find(\"Product.StockOnHand\", \"Code = `W100`\", 1, \",\")"});
  ASSERT_EQ(before.size(), 1u);
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(LocaliseForUsa());
  ASSERT_NO_FATAL_FAILURE(StartInvoice("KM901"));
  Click("By Item", kInvoice);
  Click("Add Line", kInvoice);
  Type("W100");
  Keys("Tab");
  Type("10");
  Keys("Tab");
  ASSERT_TRUE(ShowsText("9.45", kInvoice)) << Joined(kInvoice);  // GST of 63.00
  Click("9.45", kInvoice);
  ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
  Click("9.45", kWindow);
  Keys("ctrl+a");
  Type("10");
  Keys("Tab");
  Click("Apply", kWindow);
  ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();
  EXPECT_TRUE(ShowsText("73.00", kInvoice)) << Joined(kInvoice);
  EXPECT_TRUE(ShowsText("~TAX", kInvoice)) << Joined(kInvoice);
  Click("Post", kInvoice);  // posted as it is saved, so that its items move
  Click("OK", kInvoice);
  ASSERT_TRUE(WaitUntilGone(kInvoice)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  const std::string mine = "OurRef = `KM901`";
  EXPECT_EQ(Shell({"=Find(\"Transaction.Gross\", \"" + mine + "\", 5, \",\")",
                   "=Find(\"Product.Flags\", \"Code = `~TAX`\", 5, \",\")",
                   "=Find(\"Product.StockOnHand\", \"Code = `~TAX`\", 5, \",\")",
                   "=Find(\"Product.StockOnHand\", \"Code = `W100`\", 1, \",\")"}),
            (std::vector<std::string>{"73", "2", "0", std::to_string(std::stoi(before[0]) + 10)}));
}

