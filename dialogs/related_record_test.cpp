// A record window opened modeless from its table, as drills and sticky notes open it: over the
// sample with the program's window factory, each kind of record shows in its own window on the
// record handed over; a table with no record window here opens nothing.
#include "dialogs/related_record.h"

#include <gtest/gtest.h>

#include "dialogs/code_field_check.h"
#include "dialogs/file_list.h"
#include "dialogs/record_window_request.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/record_window.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/form.h"

namespace {

class OpenRecordWindowTest : public recwin_test::RecordWindowTest {};

TEST_F(OpenRecordWindowTest, EachKindOfRecordOpensItsOwnWindowOnThatRecord) {
  const struct {
    std::int16_t table, codeField, form;
  } cases[] = {
      {kNameTable, NameFields::Code, kNameWindowForm},
      {kProductTable, ProductFields::Code, kItemWindowForm},
      {kAccountTable, AccountFields::Code, kAccountWindowForm},
      {kJobTable, JobFields::Code, kJobWindowForm},
  };
  for (const auto& c : cases) {
    // The second record by code, so a window that shows the first of its table is told apart.
    CSelection* records = FirstOf(c.table, c.codeField, 2);
    ASSERT_EQ(records->Count(), 2) << c.table;
    records->GoToLast();
    const std::uint32_t wanted = records->CurrentSequenceNumber();
    records->Dispose();
    CSelection* one = NewSelection(c.table);
    one->Search(kSearchNew, AccountFields::SequenceNumber, kRelationEqual, std::intptr_t(wanted));
    one->GoToFirst();
    ASSERT_EQ(FindOpenFormWindow(c.form), nullptr) << c.table;
    ASSERT_TRUE(OpenRecordWindowOn(c.table, one)) << c.table;
    ws.RunUntilIdle();
    auto* window = dynamic_cast<CRForm*>(FindOpenFormWindow(c.form));
    ASSERT_NE(window, nullptr) << "no window of FORM " << c.form << " for table " << c.table;
    ASSERT_NE(window->selection, nullptr);
    EXPECT_EQ(window->selection->CurrentSequenceNumber(), wanted) << c.table;
    window->Close(false);
    ws.RunUntilIdle();
  }
}

TEST_F(OpenRecordWindowTest, ATableWithoutARecordWindowOpensNothing) {
  CSelection* transactions = NewSelection(kTransactionTable);
  transactions->SelectAll();
  transactions->GoToFirst();
  EXPECT_FALSE(OpenRecordWindowOn(kTransactionTable, transactions));
  ws.RunUntilIdle();
  EXPECT_EQ(FindOpenFormWindow(kTransactionForm), nullptr);
}

}  // namespace
