// The built program on an X display duplicates a sample invoice from its own menus: on a
// document whose preferences ask about the references of duplicates, Show > Transactions
// (Ctrl+T), the Sales Invoices view, its first invoice and Edit > Duplicate Record (Ctrl+D)
// ask whether the copy keeps the original's number; Return takes the default, a new number,
// and the copy opens in the transaction window, where OK saves it. The saved document holds
// the copy under the invoice type's next number, keeps the answer, checks clean and balances.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "documents/global.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "trnentry/transaction_window.h"
// The display fixture last: it includes Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

using TransactionDuplicateOnDisplayTest = ProgramOnDisplayTest;

struct Invoice {
  std::string ref, name, description;
  double gross = 0;
};

// The sales invoices of the open document.
std::vector<Invoice> SalesInvoices() {
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  trans->Selection()->SelectAll();
  std::vector<Invoice> invoices;
  for (std::int32_t i = 0; i < trans->Selection()->Count(); ++i) {
    if (!trans->LoadAt(i) || static_cast<CTransaction&>(*trans).TypeCode() != kTransDI) continue;
    invoices.push_back({TextOf(*trans, TransactionFields::OurRef), TextOf(*trans, TransactionFields::NameCode),
                        TextOf(*trans, TransactionFields::Description), trans->GetNumber(TransactionFields::Gross)});
  }
  return invoices;
}

TEST_F(TransactionDuplicateOnDisplayTest, ADuplicatedInvoiceAsksAboutItsReferenceAndSavesUnderANewNumber) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  // The program's copy of the sample, set to ask (and, so far, to keep the number).
  std::vector<Invoice> before;
  ASSERT_NO_FATAL_FAILURE(MakeSampleChanged(path, [&before] {
    gGlobal->SetBoolean(kBooleanDuplicateAsk, true);
    gGlobal->SetBoolean(kBooleanDuplicateKeepSame, true);
    gGlobal->WriteArea(kBooleansArea);
    before = SalesInvoices();
  }));
  ASSERT_FALSE(before.empty());

  CRunningProgram program;
  const Window frame = StartOn(program, path);
  ASSERT_NE(frame, 0u);
  HighlightFirstTransactionOfView(frame, 3);  // Sales Invoices
  Keys({"ctrl+d"});
  // The reference question; Return answers "New reference number".
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", DefaultRootWindow(display), "question");
  ASSERT_NO_FATAL_FAILURE(AnswerAlert());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", DefaultRootWindow(display), "copy");
  // OK saves the copy; a debtor past its credit limit is first offered a hold, which the
  // default button takes.
  const Window root = DefaultRootWindow(display);
  const auto save = [&] {
    const Window copy = FindByTitle(display, "New Sales Invoice");
    if (!copy || !ClickFormItem(copy, kTransactionForm, "B_OK")) return false;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    if (FindByTitle(display, "Brantovale") != 0) Keys({"Return"});
    return true;
  };
  EXPECT_TRUE(ChangesAfter(root, save, {200, 150, 1080, 780}, 50000)) << "the copy was not saved and closed";
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", root, "saved");
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));

  // One more sales invoice: a copy of one of the others under a number none of them has.
  const std::vector<Invoice> after = SalesInvoices();
  ASSERT_EQ(after.size(), before.size() + 1);
  std::vector<Invoice> added;
  for (const Invoice& invoice : after) {
    bool known = false;
    for (const Invoice& old : before) known = known || old.ref == invoice.ref;
    if (!known) added.push_back(invoice);
  }
  ASSERT_EQ(added.size(), 1u) << "the copy's number is new";
  const Invoice& copy = added.front();
  int originals = 0;
  for (const Invoice& invoice : before)
    if (invoice.name == copy.name && invoice.description == copy.description &&
        std::fabs(invoice.gross - copy.gross) < 0.005)
      ++originals;
  EXPECT_GE(originals, 1) << copy.ref << " copies no invoice";
  EXPECT_FALSE(copy.ref.empty());
  EXPECT_FALSE(gGlobal->Boolean(kBooleanDuplicateKeepSame)) << "the answer is kept";
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

}  // namespace
