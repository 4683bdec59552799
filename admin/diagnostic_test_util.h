// Test support for the checks and repairs: the lines a check wrote through a collecting
// feedback, and a small real document whose books check clean, for planting faults in.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "admin/diagnostic_feedback.h"
#include "admin/ledger_integrity_check.h"
#include "admin/transaction_integrity_check.h"
#include "documents/document_session.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/new_document.h"
#include "documents/upgrade_on_open.h"
#include "foundation/dates.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace diagnostic_test {

// Runs check with a feedback collecting into a text (force-balances as given) and splits
// what it wrote into lines.
template <class Check>
std::vector<std::string> CheckLines(Check check, bool forceBalances = false) {
  std::string text;
  CDiagnosticFeedback feedback(&text);
  feedback.forceBalances = forceBalances;
  check(feedback);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// A new record of table filled by fill and written; its SequenceNumber.
inline std::uint32_t AddRecord(std::int16_t table, const std::function<void(CRecord&)>& fill) {
  OwnedRecord record = NewRecordOnSelection(table);
  record->Clear();
  fill(*record);
  EXPECT_EQ(record->Write(), noErr);
  return record->Selection()->CurrentSequenceNumber();
}

// The record of table with that SequenceNumber, loaded; null when there is none.
inline OwnedRecord FindRecord(std::int16_t table, std::uint32_t sequence) {
  OwnedRecord record = NewRecordOnSelection(table);
  record->Selection()->SelectAll();
  for (std::int32_t i = 0; i < record->Selection()->Count(); ++i)
    if (record->LoadAt(i) && record->Selection()->CurrentSequenceNumber() == sequence) return record;
  return OwnedRecord();
}

// FindRecord of a record that must exist: a failure, and a blank record, when it does not.
inline OwnedRecord Load(std::int16_t table, std::uint32_t sequence) {
  if (OwnedRecord record = FindRecord(table, sequence)) return record;
  ADD_FAILURE() << "no record " << sequence << " in table " << table;
  return NewRecordOnSelection(table);
}

// The lines of the ledger check followed by those of the transaction check.
inline std::vector<std::string> BothChecks() {
  std::vector<std::string> lines = CheckLines(&CheckChartStructure);
  for (const std::string& line : CheckLines(&CrossCheckTransactions)) lines.push_back(line);
  return lines;
}

inline const std::vector<std::string> kClean = {"Ledgers OK", "Transactions OK"};

// A new document in period 202 (the year ended 31 December 2023) with a bank account
// 1000, the profit and loss account 3900, income 4000 and expense 5000 (both carried to
// 3900), and posted journals: 100 of income in period 112, 30 of expense in 201 and 50 of
// income in 202, their ledgers built by the document's own rebuild. Both checks pass.
class BooksDocumentTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(New());
    SetUpNewDocumentPeriods(MakeDate(31, 12, 2023), MakeDate(28, 2, 2024));
    gGlobal->SetBoolean(kBooleanActivityLog, true);
    AddAccount("1000", "BK", "BK");
    AddAccount("3900", "SF", "PL");
    AddAccount("4000", "IN", "  ", "3900");
    AddAccount("5000", "EX", "  ", "3900");
    incomeLastYear = Journal(112, "1000", "4000", 100);
    expense = Journal(201, "5000", "1000", 30);
    Journal(202, "1000", "4000", 50);
    ASSERT_TRUE(TryRepostAll());
    ASSERT_EQ(BothChecks(), kClean);
  }

  // An account of type and system with its one ledger (no department); profit and loss
  // types carried to pandl.
  static void AddAccount(const std::string& code, const char type[3], const char system[3],
                         const std::string& pandl = "", const std::string& currency = "") {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Clear();
    record_test::SetText(*account, AccountFields::Code, code);
    record_test::SetCode(*account, AccountFields::Type, type);
    record_test::SetCode(*account, AccountFields::System, system);
    record_test::SetText(*account, AccountFields::PandL, pandl);
    record_test::SetText(*account, AccountFields::Currency, currency);
    ASSERT_EQ(account->Write(), noErr);
    AddLedger(code, "", type, system);
  }
  static void AddLedger(const std::string& code, const std::string& department, const char type[3],
                        const char system[3]) {
    OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
    ledger->Clear();
    record_test::SetText(*ledger, LedgerFields::AccountCode, code);
    record_test::SetText(*ledger, LedgerFields::Department, department);
    record_test::SetCode(*ledger, LedgerFields::Type, type);
    record_test::SetCode(*ledger, LedgerFields::System, system);
    static_cast<CLedger&>(*ledger).BuildAccountDeptCode();
    ASSERT_EQ(ledger->Write(), noErr);
  }

  // A posted journal of period debiting one account and crediting another; its
  // SequenceNumber. The ledgers are left as they are.
  static std::uint32_t Journal(std::int16_t period, const std::string& debit, const std::string& credit,
                               double amount) {
    OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
    transaction->Clear();
    record_test::SetText(*transaction, TransactionFields::Type, "JN");
    record_test::SetText(*transaction, TransactionFields::Status, "P");
    transaction->SetField(TransactionFields::Period, &period);
    record_test::SetMoney(*transaction, TransactionFields::Gross, amount);
    EXPECT_EQ(transaction->Write(), noErr);
    const auto parent = std::int32_t(transaction->Selection()->CurrentSequenceNumber());
    for (const auto& [account, debits] : {std::pair{debit, true}, std::pair{credit, false}}) {
      OwnedRecord line = NewRecordOnSelection(kDetailTable);
      line->Clear();
      line->SetField(DetailFields::ParentSeq, &parent);
      line->SetField(DetailFields::Period, &period);
      record_test::SetCode(*line, DetailFields::TransactionType, "JN");
      record_test::SetText(*line, DetailFields::Account, account + "-");
      record_test::SetMoney(*line, debits ? DetailFields::Debit : DetailFields::Credit, amount);
      EXPECT_EQ(line->Write(), noErr);
    }
    return std::uint32_t(parent);
  }

  // Runs change on the record of table whose text field equals text under its lock and
  // writes it back, the fields posting keeps (balances) included.
  static void Change(std::int16_t table, std::int16_t field, const std::string& text,
                     const std::function<void(CRecord&)>& change) {
    OwnedRecord record = NewRecordOnSelection(table);
    Str255 key = {0};
    StringToPStr(text, key);
    ASSERT_EQ(record->Selection()->Search(kSearchNew, field, kRelationEqual, std::intptr_t(key)), noErr);
    ASSERT_EQ(record->Selection()->Count(), 1) << text;
    record->Selection()->GoToFirst();
    record->ReadLocked();
    change(*record);
    ASSERT_EQ(record->Write(), noErr);
    record->Unlock();
  }
  // Adds amount to the balances of the ledger with that Concat in each of periods.
  static void AddToBalances(const std::string& concat, std::initializer_list<std::int16_t> periods, double amount) {
    Change(kLedgerTable, LedgerFields::Concat, concat, [&](CRecord& r) {
      auto& ledger = static_cast<CLedger&>(r);
      for (std::int16_t p : periods) ledger.WBalance(p, ledger.RBalance(p) + amount);
    });
  }
  static double Balance(const std::string& concat, std::int16_t period) {
    OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
    Str255 key = {0};
    StringToPStr(concat, key);
    if (ledger->Selection()->Search(kSearchNew, LedgerFields::Concat, kRelationEqual, std::intptr_t(key)) != noErr ||
        !ledger->LoadAt(0)) {
      ADD_FAILURE() << "no ledger " << concat;
      return 0;
    }
    return static_cast<CLedger&>(*ledger).RBalance(period);
  }

  std::uint32_t incomeLastYear = 0, expense = 0;
};

}  // namespace diagnostic_test
