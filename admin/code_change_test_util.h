// Test support for code changes: the settled book of the settlement tests with departments
// SALES and SHOP in group RT, a departmental income account 4500 (ledgers 4500-SALES and
// 4500-SHOP), a plain income account 4100, posted journals on both, and records that refer
// to 4500 - an item, a job, an auto-split rule, a name's split account, a currency - and
// readers of the fields the tests compare. Each rename first rewrites the coded record, as
// the record windows do, then runs ChangeCode.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "accounting/settlement_test_util.h"
#include "admin/code_change.h"
#include "admin/diagnostic_test_util.h"
#include "admin/ledger_integrity_check.h"
#include "admin/transaction_integrity_check.h"
#include "records/schema_tables.h"

namespace code_change_test {

using settlement_test::SettlementTest;

// The field's text in every record of the table, sorted.
inline std::vector<std::string> Texts(std::int16_t table, std::int16_t field) {
  std::vector<std::string> out;
  OwnedRecord record = NewRecordOnSelection(table);
  record->Selection()->SelectAll();
  for (std::int32_t i = 0; i < record->Selection()->Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    Str255 text = {0};
    out.push_back(PStrToString(record->ShortFieldText(field, text)));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The text of a field of the (first) record whose key field holds key.
inline std::string TextOf(std::int16_t table, std::int16_t keyField, const std::string& key, std::int16_t field) {
  Owned<CRecord> record = posting_books::FindByText(table, keyField, key);
  if (record->Selection()->Count() < 1) return "<none>";
  Str255 text = {0};
  return PStrToString(record->ShortFieldText(field, text));
}

// Sets text fields of the (first) record whose key field holds key.
inline void SetTexts(std::int16_t table, std::int16_t keyField, const std::string& key,
                     const std::vector<std::pair<std::int16_t, std::string>>& fields) {
  Owned<CRecord> record = posting_books::FindByText(table, keyField, key);
  ASSERT_GE(record->Selection()->Count(), 1) << key;
  record->ReadWithLock();
  for (const auto& [field, text] : fields) SetTextField(*record, field, text);
  ASSERT_EQ(record->Write(), noErr);
}

// A new record of the table with text fields.
inline void AddRecord(std::int16_t table, const std::vector<std::pair<std::int16_t, std::string>>& fields) {
  OwnedRecord record = NewRecordOnSelection(table);
  record->Clear();
  for (const auto& [field, text] : fields) SetTextField(*record, field, text);
  ASSERT_EQ(record->Write(), noErr);
}

class CodeChangeBooks : public SettlementTest {
 protected:
  void SetUp() override {
    SettlementTest::SetUp();
    AddRecord(kDepartmentTable, {{DepartmentFields::Code, "SALES"}, {DepartmentFields::Classification, "FRONT"}});
    AddRecord(kDepartmentTable, {{DepartmentFields::Code, "SHOP"}, {DepartmentFields::Classification, "FRONT"}});
    AddRecord(kLinkTable, {{LinkFields::Dept, "SALES"}, {LinkFields::Group, "RT"}});
    AddRecord(kLinkTable, {{LinkFields::Dept, "SHOP"}, {LinkFields::Group, "RT"}});
    Account("4500", "IN", "  ", "3900", "G");
    SetTexts(kAccountTable, AccountFields::Code, "4500", {{AccountFields::Group, "RT"}});
    // A grouped account has department ledgers only.
    Owned<CRecord> plain = posting_books::FindByText(kLedgerTable, LedgerFields::Concat, "4500-");
    ASSERT_EQ(plain->Selection()->DeleteSelection(), noErr);
    Ledger("4500", "SALES", "IN", "  ");
    Ledger("4500", "SHOP", "IN", "  ");
    Account("4100", "IN", "  ", "3900", "G");
    Invoice("DI", "INV1", 100);
    Invoice("CI", "BILL1", 40);
    PostJournal("J1", "1000", "4500-SALES", 70);
    PostJournal("J2", "1000", "4500-SHOP", 30);
    PostJournal("J3", "1000", "4100", 55);
    PostJournal("J4", "4100", "5000", 5);
    AddRecord(kProductTable, {{ProductFields::Code, "WIDGET"},
                              {ProductFields::SalesAcct, "4500-SALES"},
                              {ProductFields::StockAcct, "4500"},
                              {ProductFields::COGAcct, "5000"}});
    AddRecord(kJobTable, {{JobFields::Code, "JOB1"}, {JobFields::WIPAccount, "4500-SALES"}});
    AddRecord(kAutoSplitTable, {{AutoSplitFields::SplitAcct1, "4500"}, {AutoSplitFields::SplitAcct2, "5000"}});
    SetTexts(kNameTable, NameFields::Code, "C1", {{NameFields::SplitAcct1, "4500"}});
  }

  void PostJournal(const std::string& ourRef, const std::string& debit, const std::string& credit, double amount) {
    const std::int32_t sequence = posting_books::AddJournal(ourRef, 2503, debit, credit, amount);
    ASSERT_TRUE(Post(sequence)) << ourRef;
  }

  // The diagnose checks of ledgers and transactions, last line each.
  static std::vector<std::string> Diagnose() {
    return {diagnostic_test::CheckLines(&CheckChartStructure).back(),
            diagnostic_test::CheckLines(&CrossCheckTransactions).back()};
  }
  static std::vector<std::string> Healthy() { return {"Ledgers OK", "Transactions OK"}; }

  // The account's record takes its new code, then ChangeCode carries it through.
  static void RenameAccount(const std::string& from, const std::string& to) {
    SetTexts(kAccountTable, AccountFields::Code, from, {{AccountFields::Code, to}});
    ChangeCode(kChangeAccountCode, from, to);
  }
};

}  // namespace code_change_test
