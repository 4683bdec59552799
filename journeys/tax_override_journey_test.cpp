// Journeys of the tax a supplier states: in a document localised for the USA, a click on
// the Tax total of a purchase invoice opens the Tax override window on the lines' tax per
// code; the stated tax applied stands on a line of its own, and the saved invoice carries it.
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
  // Kiwimet's invoice KM900 of one line: 100.00 on 5000 at the account's code.
  void EnterInvoice() {
    Keys("shift+alt+3");  // Purchase Invoice (new transaction)
    ASSERT_TRUE(WaitForWindow(kInvoice)) << Screen();
    Type("KIWIMET");
    Keys("Tab");
    ClickBeside("Invoice #:", 30, kInvoice);
    Type("KM900");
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
