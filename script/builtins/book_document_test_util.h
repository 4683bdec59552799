// Test support for the built-ins that read the books: a new document made and opened the
// way the command-line shell does it, in period 202 of a year that ended 31 December 2023
// (periods 112, 201 and 202 hold data), and helpers that write ledgers, off-ledger records,
// names and transactions into it through the record objects.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "accounting/periods.h"
#include "documents/document_open.h"
#include "documents/document_session.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/new_document.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/off_ledger.h"
#include "records/owned_record.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/builtin_test_util.h"
#include "selection/selection_engine.h"
#include "storage/file_test_util.h"
#include "storage/special_folders.h"

namespace book_test {

using record_test::SetCode;
using record_test::SetMoney;
using record_test::SetText;
using record_test::StashText;

using PeriodAmounts = std::initializer_list<std::pair<std::int16_t, double>>;

// A ledger of account and department (empty: none) with balances at the end of periods
// and budgets A and B of periods.
inline void AddLedger(const char* account, const char* department, const char type[3], PeriodAmounts balances,
                      PeriodAmounts budgetsA = {}, PeriodAmounts budgetsB = {}) {
  OwnedRecord record = NewRecordOnSelection(kLedgerTable);
  record->Clear();
  auto& ledger = static_cast<CLedger&>(*record);
  SetText(ledger, LedgerFields::AccountCode, account);
  SetText(ledger, LedgerFields::Department, department);
  SetCode(ledger, LedgerFields::Type, type);
  ledger.BuildAccountDeptCode();
  for (const auto& [period, amount] : balances) ledger.WBalance(period, amount);
  for (const auto& [period, amount] : budgetsA) ledger.WBudget(period, std::int32_t(amount), false);
  for (const auto& [period, amount] : budgetsB) ledger.WBudget(period, std::int32_t(amount), true);
  ASSERT_EQ(record->Write(), noErr);
}

// An off-ledger record of kind and name with values and budgets of periods.
inline void AddOffLedger(const char* kind, const char* name, PeriodAmounts values, PeriodAmounts budgets) {
  OwnedRecord record = NewRecordOnSelection(kOffLedgerTable);
  record->Clear();
  auto& offLedger = static_cast<COffLedger&>(*record);
  SetText(offLedger, OffLedgerFields::Kind, kind);
  SetText(offLedger, OffLedgerFields::Name, name);
  for (const auto& [period, value] : values) offLedger.WBalance(period, value);
  for (const auto& [period, value] : budgets) offLedger.WBudget(period, value);
  ASSERT_EQ(record->Write(), noErr);
}

// A name with its debtor terms, hold flag, discount, date of last sale and a comment.
inline void AddName(const char* code, const char* name, std::int16_t terms, bool hold, double discount,
                    Date1904 lastSale) {
  OwnedRecord record = NewRecordOnSelection(kNameTable);
  record->Clear();
  SetText(*record, NameFields::Code, code);
  SetText(*record, NameFields::Name, name);
  record->SetField(NameFields::DebtorTerms, &terms);
  const std::uint16_t held = hold ? 1 : 0;
  record->SetField(NameFields::Hold, &held);
  book_test::SetMoney(*record, NameFields::Discount, discount);
  record->SetField(NameFields::DateOfLastSale, &lastSale);
  StashText(*record, NameFields::Comment, std::string("Comment on ") + code);
  ASSERT_EQ(record->Write(), noErr);
}

// A transaction of the period with lines debiting accounts.
inline void AddTransaction(const char* ourRef, std::int16_t period, std::initializer_list<std::pair<const char*, double>> lines) {
  OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
  transaction->Clear();
  SetText(*transaction, TransactionFields::OurRef, ourRef);
  transaction->SetField(TransactionFields::Period, &period);
  ASSERT_EQ(transaction->Write(), noErr);
  const auto parent = std::int32_t(transaction->Selection()->CurrentSequenceNumber());
  for (const auto& [account, debit] : lines) {
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Clear();
    line->SetField(DetailFields::ParentSeq, &parent);
    line->SetField(DetailFields::Period, &period);
    SetText(*line, DetailFields::Account, account);
    book_test::SetMoney(*line, DetailFields::Debit, debit);
    ASSERT_EQ(line->Write(), noErr);
  }
}

// The document of the header comment, open for the test, closed without saving after it.
class BookDocumentTest : public builtin_test::BuiltinTest {
 protected:
  void SetUp() override {
    builtin_test::BuiltinTest::SetUp();
    InstallSelectionEngine();
    HeadlessFlag = true;
    InstallCurrentSchema();
    TheHeadlessUIPort().Reset();
    gGlobal->SetDefaults();
    document_test::DocumentTest::SetSessionJournal(true);
    const std::string path = MakeScratchFolder() + "/Books.brantovale";
    const DocumentOpenOutcome outcome = NewDocument(path.c_str(), OpenDocumentOptions());
    ASSERT_TRUE(outcome.opened) << outcome.code << " " << outcome.message;
    SetUpNewDocumentPeriods(MakeDate(31, 12, 2023), MakeDate(28, 2, 2024));
    periods = CPeriods::Installed();
    ASSERT_NE(periods, nullptr);
    ASSERT_EQ(periods->Current(), 202);
  }
  void TearDown() override {
    CloseDocument(false);
    ResetWellKnownFolders();
    builtin_test::BuiltinTest::TearDown();
  }

  CPeriods* periods = nullptr;
};

}  // namespace book_test
