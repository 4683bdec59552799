// Test support for bank statements: the transaction importer's document (current period
// February 2024, bank 1000, income 4000 and expense 5000 at 15% tax, customer CUST and
// supplier SUPP) with its statement settings, auto-allocation rules, posted invoices,
// statements read from text or the fixtures of testdata/statements, and the checks every
// changed book must pass (a zero trial balance, clean diagnostics).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/bank_reconciliation.h"
#include "accounting/detail_lines.h"
#include "admin/document_diagnostics.h"
#include "documents/global.h"
#include "import/auto_allocation_rules.h"
#include "import/ofx_statement.h"
#include "import/qif_statement.h"
#include "import/statement_import.h"
#include "import/transaction_import_test_util.h"
#include "records/split.h"
#include "script/builtins/builtin_table.h"

namespace statement_test {

class StatementTest : public trn_import_test::TransactionImportTest {
 protected:
  void SetUp() override {
    // Rule expressions and importer scripts see the function library.
    InstallBuiltinFunctions();
    TransactionImportTest::SetUp();
    CompleteChart();
    gGlobal->SetText(kStatementBankSetting, "1000");
    gGlobal->SetText(kStatementIncomeSetting, "4000");
    gGlobal->SetText(kStatementExpenseSetting, "5000");
    gGlobal->SetBoolean(kBooleanStatementAutoReconcile, true);
    SetFuzzyInvoiceMatching(false);
    ClearOutstandingInvoiceCache();
    savedOrder = StartNumFormatter().mDateOrder;
    StartNumFormatter().mDateOrder = '0';  // month first, as the fixtures are written
  }
  void TearDown() override {
    StartNumFormatter().mDateOrder = savedOrder;
    SetFuzzyInvoiceMatching(false);
    ClearOutstandingInvoiceCache();
    TransactionImportTest::TearDown();
  }

  // The chart the diagnostics expect: the retained earnings account is the P&L system
  // account, and each ledger carries its account's system type.
  static void CompleteChart() {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Selection()->SelectAll();
    for (std::int32_t i = 0; i < account->Selection()->Count(); ++i) {
      ASSERT_TRUE(account->LoadAt(i));
      const std::string code = TextOf(*account, AccountFields::Code);
      if (code == "3900") {
        ASSERT_TRUE(account->LoadWithLock());
        SetField16(*account, AccountFields::System, TwoCharCode('P', 'L'));
        ASSERT_EQ(account->Write(), noErr);
        account->Selection()->UnlockCurrentRecord();
      }
      const std::uint16_t system = RawField16(*account, AccountFields::System);
      OwnedRecord ledger = FindRecordByText(kLedgerTable, LedgerFields::AccountCode, code);
      ASSERT_TRUE(ledger && ledger->LoadWithLock());
      SetField16(*ledger, LedgerFields::System, system);
      ASSERT_EQ(ledger->Write(), noErr);
      ledger->Selection()->UnlockCurrentRecord();
    }
  }

  static StatementReadOptions ReadOptions() {
    StatementReadOptions options;
    options.bankAccount = "1000";
    options.defaults.incomeAccount = "4000";
    options.defaults.expenseAccount = "5000";
    options.findRepeats = true;
    options.autoReconcile = true;
    return options;
  }
  // The lines of a statement read by the reader of its kind; messages receives its
  // messages.
  template <class Reader = CImportQIF>
  static StatementLines Read(const std::string& text, std::vector<std::string>* messages = nullptr,
                             const StatementReadOptions& options = ReadOptions()) {
    StatementLines lines;
    Reader reader(options, lines);
    if (reader.OpenSource(text)) EXPECT_TRUE(reader.Run());
    if (messages) *messages = reader.Messages();
    return lines;
  }
  static std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(BV_SOURCE_DIR) + "/import/testdata/statements/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // A rule: the pattern, mode bits, up to four accounts, amounts and priority.
  static void AddRule(const std::string& match, std::uint32_t mode, const std::vector<std::string>& accounts,
                      const std::vector<double>& amounts = {}, std::int16_t priority = 0,
                      const std::string& matchName = "") {
    OwnedRecord rule = NewRecordOnSelection(kAutoSplitTable);
    rule->Clear();
    SetTextField(*rule, AutoSplitFields::MatchFunction, match);
    SetField32(*rule, AutoSplitFields::SplitMode, mode);
    const std::int16_t accountFields[] = {AutoSplitFields::SplitAcct1, AutoSplitFields::SplitAcct2,
                                          AutoSplitFields::SplitAcct3, AutoSplitFields::SplitAcct4};
    for (std::size_t i = 0; i < accounts.size() && i < 4; ++i) SetTextField(*rule, accountFields[i], accounts[i]);
    const std::int16_t amountFields[] = {AutoSplitFields::SplitAmount1, AutoSplitFields::SplitAmount2,
                                         AutoSplitFields::SplitAmount3};
    for (std::size_t i = 0; i < amounts.size() && i < 3; ++i) SetDoubleField(*rule, amountFields[i], amounts[i]);
    SetField16(*rule, AutoSplitFields::Priority, std::uint16_t(priority));
    SetTextField(*rule, AutoSplitFields::MatchName, matchName);
    ASSERT_EQ(rule->Write(), noErr);
  }

  // A posted invoice of the type ("DI" to CUST, "CI" from SUPP) of one line of net at 15%;
  // its SequenceNumber.
  std::uint32_t PostedInvoice(const std::string& type, const std::string& ref, double net) {
    const bool sale = type == "DI";
    trn_import_test::Cells row = Transaction(type, ref, sale ? "CUST" : "SUPP", sale ? "1100" : "2000",
                                             {sale ? "4100" : "5100"}, {net});
    EXPECT_TRUE(Import(Source({row}), true)) << AllMessages();
    EXPECT_EQ(written.size(), 1u);
    return written.empty() ? 0 : written.back();
  }

  // The statement through the shared import operation; its error text.
  std::string ImportStatementText(const std::string& text, AssociativeList parameters = {},
                                  const std::string& path = {}) {
    output.clear();
    return APIImport(path.empty() ? text : "", path, kStatementMapKeyword, output, parameters);
  }

  static std::vector<std::uint32_t> Transactions() {
    Owned<CSelection> all(NewSelection(kTransactionTable));
    all->SelectAll();
    std::vector<std::uint32_t> out;
    for (std::int32_t i = 0; i < all->Count(); ++i) {
      all->SetCursor(i);
      out.push_back(all->CurrentSequenceNumber());
    }
    return out;
  }
  // Statement of the bank line ("1000-") of the transaction.
  static std::int32_t BankStatement(std::uint32_t sequence) {
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
      if (line->LoadAt(i) && TextOf(*line, DetailFields::Account) == "1000-")
        return RawValue<std::int32_t>(*line, DetailFields::Statement);
    }
    return 99;
  }

  // The trial balance of the current period is zero and every check of the diagnostics
  // passes.
  static void ExpectSoundBooks() {
    double total = 0;
    for (const auto& [ledger, balance] : Balances()) total += balance;
    EXPECT_NEAR(total, 0, 0.005);
    const std::string diagnosis = RunDocumentDiagnostics(true);
    std::istringstream lines(diagnosis);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      EXPECT_NE(line.find("OK"), std::string::npos) << diagnosis;
    }
  }

  char savedOrder = '0';
  std::string output;
};

}  // namespace statement_test
