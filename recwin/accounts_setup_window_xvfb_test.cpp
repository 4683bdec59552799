// The built program on an X display: File > Close and File > New > Brantovale Document make
// a new document; in the assistant's Accounts QuickSetup step the kind of business is chosen
// from its popup, Use makes that template the chart, the year step is taken as proposed and
// the bank balances step is left. After File > Exit the new document holds the restaurant's
// accounts in New Zealand's tax codes, its sales by department, and none of the minimal
// chart's extra banks; its trial balance is zero and the command-line shell's diagnose is
// clean. Without a document, the Help menu shows the templates alone.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/program_on_display_test_fixture.h"
#include "documents/document_open.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"

using namespace program_on_display;

namespace {

using AccountsSetupOnDisplayTest = ProgramOnDisplayTest;

std::string TaxCodeOf(const std::string& code) {
  auto account = posting_books::FindByText(kAccountTable, AccountFields::Code, code);
  return account->Selection()->Count() == 1 ? account->GetFieldString(AccountFields::TaxCode) : "none";
}

TEST_F(AccountsSetupOnDisplayTest, ANewDocumentTakesTheKindOfBusinessChosenInTheAssistant) {
  CRunningProgram program;
  const std::string fresh = data + "/Template.brantovale";
  const Window frame = StartNewDocumentAfterSample(program, fresh);
  ASSERT_NE(frame, 0u);
  const Window assistant = WaitForWindow("Set Up New Document");
  ASSERT_NE(assistant, 0u) << "the assistant did not come up";
  ASSERT_TRUE(ClickInForm(assistant, 116, 149));  // Accounts…
  const Window setup = WaitForWindow("Accounts QuickSetup");
  ASSERT_NE(setup, 0u) << "the chart step did not come up";
  // The Company Type popup: Minimal, a separator, then New Zealand's kinds of business in
  // order, the restaurant the twelfth of them.
  ASSERT_TRUE(ClickInForm(setup, 250, 83));
  Pause(std::chrono::milliseconds(500));
  Keys(std::vector<std::string>(13, "Down"));
  Keys({"Return"});
  Pause(std::chrono::milliseconds(500));
  KeepScreenshot("BV_ACCOUNTS_SETUP_SHOTS", setup, "restaurant");
  ASSERT_TRUE(ClickInForm(setup, 496, 429));  // Use
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Accounts QuickSetup") == 0; }));
  ASSERT_TRUE(ClickInForm(assistant, 116, 109));  // Periods…
  ASSERT_NE(WaitForWindow("Financial Year"), 0u) << "the financial year step did not come up";
  Keys({"Return"});  // OK
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Financial Year") == 0; }));
  ASSERT_TRUE(ClickInForm(assistant, 450, 295));  // Accept
  ASSERT_NE(WaitForWindow("Bank Balances"), 0u) << "the bank balances step did not come up";
  Keys({"Escape"});
  EXPECT_NE(WaitForWindow("Template.brantovale - Brantovale Zint"), 0u) << "the new document is not the open one";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, fresh));
  EXPECT_EQ(TaxCodeOf("SALES"), "G");
  EXPECT_EQ(TaxCodeOf("CARDFEE"), "E");
  EXPECT_EQ(TaxCodeOf("TIPS"), "*");
  EXPECT_EQ(TaxCodeOf("GSTPAID"), "*");
  EXPECT_EQ(TaxCodeOf("BANK2"), "none");
  for (const char* ledger : {"SALES-FOOD", "SALES-BAR", "COGS-BAR"})
    EXPECT_EQ(posting_books::LedgerBalance(ledger, CPeriods::Installed()->Current()), 0) << ledger;
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

// With no document open, Help > Chart of Accounts Templates shows the templates alone: the
// window comes up with its Done button, which closes it, and the program exits cleanly.
TEST_F(AccountsSetupOnDisplayTest, WithoutADocumentTheHelpMenuShowsTheTemplates) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  Keys({"alt+f", "Down", "Down", "Down", "Down", "Return"});
  ASSERT_NE(WaitForWindow("Brantovale Zint"), 0u) << "the sample did not close";
  // The Window menu, then right to Help (Alt+H opens Show, the first menu of that letter).
  Keys({"alt+w", "Right", "t"});
  const Window templates = WaitForWindow("Accounts QuickSetup");
  ASSERT_NE(templates, 0u) << "the templates did not show";
  KeepScreenshot("BV_ACCOUNTS_SETUP_SHOTS", templates, "templates_only");
  Keys({"Return"});  // Done
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Accounts QuickSetup") == 0; }))
      << "Done did not close the window";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
}

}  // namespace
