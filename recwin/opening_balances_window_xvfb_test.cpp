// The built program on an X display: File > Close and File > New > Brantovale Document make
// a new document; the assistant's chart and year steps are taken as proposed, then the Bank
// Balances window takes an opening balance for the first bank account and OK posts it.
// After File > Exit the new document holds the posted journal, its trial balance is zero and
// the command-line shell's diagnose is clean.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/composition_root.h"
#include "documents/document_open.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/transaction.h"
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

using OpeningBalancesOnDisplayTest = ProgramOnDisplayTest;

TEST_F(OpeningBalancesOnDisplayTest, ANewDocumentGetsItsOpeningBankBalanceJournalled) {
  CRunningProgram program;
  const std::string fresh = data + "/Opening.brantovale";
  const Window frame = StartNewDocumentAfterSample(program, fresh);
  ASSERT_NE(frame, 0u);
  ASSERT_NO_FATAL_FAILURE(AcceptNewDocumentSetup());
  ASSERT_NE(WaitForWindow("Bank Balances"), 0u) << "the bank balances step did not come up";
  // The first row's name has the focus: Tab to its balance, type it, click OK.
  Keys({"Tab"});
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "1234.50"}));
  if (const char* keep = std::getenv("BV_OPENING_SHOT")) RunOracle({"import", "-window", "root", keep});
  ASSERT_TRUE(ClickInCentredWindow("Bank Balances", 870, 489)());
  EXPECT_NE(WaitForWindow("Opening.brantovale - Brantovale Zint"), 0u) << "the new document is not the open one";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, fresh));
  Owned<CRecord> journal =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Opening Bank Balances");
  ASSERT_EQ(journal->Selection()->Count(), 1);
  ASSERT_TRUE(journal->LoadAt(0));
  EXPECT_TRUE(static_cast<CTransaction&>(*journal).IsPosted());
  EXPECT_NEAR(journal->GetNumber(TransactionFields::Gross), 1234.50, 0.001);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

}  // namespace
