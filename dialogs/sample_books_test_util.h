// Test support for the windows that post to the books: a fresh copy of the sample document "Duvi Widgets" (made from the
// program's sample resource, as -W makes it; today is 31 January 2025 in it), opened with the
// program's services, and the checks every test of the books ends with: the trial balance is
// zero and the document diagnostics find nothing.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "admin/document_diagnostics.h"
#include "app/composition_root.h"
#include "books/allocated_cash.h"
#include "books/payment_under_construction.h"
#include "dialogs/invoice_allocation.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/sample_document.h"
#include "foundation/int_set.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "sample/sample_resource.h"
#include "storage/session.h"

namespace banking_test {

// Writes the item "DEPOSIT" ("Deposits received", not inventoried) that deposits on orders
// post to: sold into 4000, bought into 5000, with its sold and bought flags as given.
inline void AddDepositsProduct(std::int16_t flags) {
  Owned<CRecord> product = posting_books::NewRecord(kProductTable);
  product->Clear();
  SetTextField(*product, ProductFields::Code, "DEPOSIT");
  SetTextField(*product, ProductFields::Description, "Deposits received");
  SetTextField(*product, ProductFields::SalesAcct, "4000");
  SetTextField(*product, ProductFields::COGAcct, "5000");
  SetField32(*product, ProductFields::Flags, flags);
  ASSERT_EQ(product->Write(), noErr);
}

class SampleBooksTest : public document_test::DocumentTest {
 public:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallProgramServices();
    RegisterSampleDocumentResource();
    ASSERT_EQ(MakeSampleDocumentFile(path), noErr);
    DocumentOpenOutcome opened = Open();
    ASSERT_TRUE(opened.opened) << opened.code << " " << opened.message;
    period = CPeriods::Installed()->Current();
  }

  // The sum of every ledger's balance in the current period.
  double TrialBalance() const { return posting_books::TrialBalance(period); }

  // Every check of the diagnostics passes (the sample maker's test).
  static void ExpectDiagnosticsClean() {
    const std::string diagnosis = RunDocumentDiagnostics(true);
    const std::vector<std::string> passing = {"Blocks OK, ", "Indexes OK, ", "Ledgers OK", "Transactions OK"};
    std::istringstream lines(diagnosis);
    std::size_t passed = 0;
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (passed < passing.size() && line.rfind(passing[passed], 0) == 0) {
        ++passed;
      } else {
        ADD_FAILURE() << "the diagnostics found a fault:\n" << diagnosis;
        return;
      }
    }
    EXPECT_EQ(passed, passing.size()) << diagnosis;
  }

  void ExpectBooksBalance() {
    EXPECT_NEAR(TrialBalance(), 0, 0.005) << "the trial balance";
    ExpectDiagnosticsClean();
  }

  // A record's text field by its SequenceNumber.
  static std::string Text(std::int16_t table, std::int32_t sequence, std::int16_t field) {
    OwnedRecord record = FindBySequence(table, sequence);
    return record ? TextOf(*record, field) : std::string();
  }
  static double Number(std::int16_t table, std::int32_t sequence, std::int16_t field) {
    OwnedRecord record = FindBySequence(table, sequence);
    return record ? record->GetNumber(field) : 0;
  }
  // The SequenceNumber of the transaction with that OurRef (0 when none).
  static std::int32_t TransactionByRef(const std::string& ourRef) {
    Owned<CRecord> record = FindRecordByText(kTransactionTable, TransactionFields::OurRef, ourRef);
    return record ? std::int32_t(record->Selection()->CurrentSequenceNumber()) : 0;
  }
  // Writes a change to a stored transaction under its lock, in a database transaction.
  static void RewriteTransaction(std::int32_t sequence, const std::function<void(CRecord&)>& change) {
    StSessionTransaction write(kTransModifyRecord);
    OwnedRecord trans = FindBySequence(kTransactionTable, sequence);
    ASSERT_TRUE(trans && trans->LoadWithLock()) << sequence;
    change(*trans);
    EXPECT_EQ(trans->Write(), noErr);
    trans->Selection()->UnlockCurrentRecord();
  }
  // Whether the transaction can be put on hold: receipts and payments with a third letter never are.
  static bool CanBeHeld(std::int32_t sequence) {
    const std::string type = Text(kTransactionTable, sequence, TransactionFields::Type);
    return type.size() < 3 || (type.compare(0, 2, "CR") != 0 && type.compare(0, 2, "CP") != 0);
  }
  static double LedgerBalance(const std::string& concat, std::int16_t at) {
    return posting_books::LedgerBalance(concat, at);
  }

  // A receipt from the payment under construction into the bank account, dated date; its
  // SequenceNumber (0 when refused, which fails the test).
  std::int32_t ReceiveInto(const CTempChqInfo& payment, const std::string& bank, Date1904 date) {
    return ReceiveInto(payment, bank, date, period);
  }
  static std::int32_t ReceiveInto(const CTempChqInfo& payment, const std::string& bank, Date1904 date,
                                  std::int16_t inPeriod) {
    AllocatedCashOptions options;
    options.bank = bank;
    options.period = inPeriod;
    options.date = date;
    std::string refusal;
    const std::int32_t receipt = WriteAllocatedCash(payment, options, kReceiptTransactionKind, refusal);
    EXPECT_NE(receipt, 0) << refusal;
    return receipt;
  }

  // EDGE pays 5,000.00 for INV1035 (4,180.25) on 29 January 2025: 819.75 held for the
  // customer, its receipt "R9200".
  static void EdgeOverpays() {
    Owned<CTempChqInfo> surplus = AutoAllocateStatementLine("EDGE", "R9200", MakeDate(29, 1, 2025), 5000, "CR",
                                                            std::uint32_t(TransactionByRef("INV1035")), {});
    ASSERT_TRUE(surplus);
    ASSERT_GT(ReceiveInto(*surplus, "BANK1", MakeDate(29, 1, 2025), CPeriods::Installed()->Current()), 0);
  }

  static constexpr std::int16_t kReceiptTransactionKind = 22;
  std::int16_t period = 0;
};

// A user without "Unlimited Write-offs" under a write-off limit of 5.00, put back afterwards.
struct WriteOffLimitOf5WithoutPrivilege110 {
  double limit = gGlobal->Double(kDoubleWriteOffLimit);
  WriteOffLimitOf5WithoutPrivilege110() {
    TheHeadlessUIPort().Reset();
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
    GrantAllPrivileges();
    CurrentPrivileges->Clear(110 - 32);
    gGlobal->SetDouble(kDoubleWriteOffLimit, 5);
  }
  ~WriteOffLimitOf5WithoutPrivilege110() {
    gGlobal->SetDouble(kDoubleWriteOffLimit, limit);
    ResetPrivilegeState();
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
    TheHeadlessUIPort().Reset();
  }
};

// The lines of a transaction in Sort order, each as describe shows it.
inline std::vector<std::string> LinesInSortOrder(std::int32_t sequence,
                                                 const std::function<std::string(CRecord&)>& describe) {
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  CSelection* lines = line->Selection();
  lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
  std::vector<std::string> texts(std::size_t(lines->Count()));
  for (std::int32_t i = 0; i < lines->Count(); ++i) {
    if (!line->LoadAt(i)) continue;
    const std::size_t sort = RawValue<std::uint16_t>(*line, DetailFields::Sort);
    if (sort >= 1 && sort <= texts.size()) texts[sort - 1] = describe(*line);
  }
  return texts;
}

// The number of records in the table.
inline std::int32_t CountAll(std::int16_t table) {
  Owned<CSelection> all(NewSelection(table));
  all->SelectAll();
  return all->Count();
}

// A receipt from the customer allocated oldest invoice first, entered into the sample's
// receipts holding account UNBANK on 30/1/25 in the period; its SequenceNumber (0 failed).
inline std::int32_t ReceiveIntoHolding(const std::string& code, const std::string& reference, double amount,
                                       std::int16_t method, std::int16_t period, const std::string& drawer = "") {
  constexpr std::int16_t kReceiptKind = 22;
  Owned<CTempChqInfo> payment =
      AutoAllocateStatementLine(code, reference, MakeDate(30, 1, 2025), amount, "CR", 0, {});
  EXPECT_TRUE(payment) << code;
  if (!payment) return 0;
  AllocatedCashOptions options;
  options.bank = "UNBANK";
  options.period = period;
  options.date = payment->date;
  options.withDetails = true;
  options.details.kind = method;
  options.details.chequeNumber = method == 1 ? "" : "100" + reference;
  options.toFrom = drawer;
  std::string refusal;
  const std::int32_t receipt = WriteAllocatedCash(*payment, options, kReceiptKind, refusal);
  EXPECT_NE(receipt, 0) << refusal;
  return receipt;
}

}  // namespace banking_test
