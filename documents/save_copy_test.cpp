// Save a Copy: the byte copy and the compacted copy open as saved documents with every
// record (the compacted one keeping each record's sequence number and the table's next
// number), check clean, and leave the open document as it was; an empty clone keeps the
// set-up records without balances, budgets, transactions or company and starts its periods
// at the balance date; a copy that cannot be written leaves no file; the proposed name
// keeps within the file name limit.
#include "documents/save_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "admin/document_diagnostics.h"
#include "documents/document_open.h"
#include "documents/document_session.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/name.h"
#include "records/off_ledger.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/destination_kinds_test_util.h"
#include "storage/file_spec.h"
#include "storage/session.h"

namespace {

using document_test::DocumentTest;

void AddTransactions(int count) {
  CRecord* record = TableRecord(kTransactionTable);
  for (int i = 0; i < count; ++i) {
    StSessionTransaction transaction(kTransPostTransactions);
    record->Clear();
    ASSERT_EQ(record->Write(), noErr);
  }
}

// The sequence numbers of the Transaction table, in selection order.
std::vector<std::uint32_t> TransactionNumbers() {
  CSelection* transactions = TableSelection(kTransactionTable);
  transactions->SelectAll();
  std::vector<unsigned char> data(4096);
  std::vector<std::uint32_t> numbers;
  for (std::int32_t i = 0; i < transactions->Count(); ++i)
    if (transactions->LoadRecordAt(i, data.data())) numbers.push_back(transactions->CurrentSequenceNumber());
  return numbers;
}

// Keeps only the Transaction records whose numbers are in keep.
void DeleteTransactionsBut(const std::set<std::uint32_t>& keep) {
  CSelection* transactions = TableSelection(kTransactionTable);
  std::vector<unsigned char> data(4096);
  for (std::uint32_t number : TransactionNumbers()) {
    if (keep.count(number)) continue;
    transactions->SelectAll();
    for (std::int32_t i = 0; i < transactions->Count(); ++i) {
      if (!transactions->LoadRecordAt(i, data.data()) || transactions->CurrentSequenceNumber() != number) continue;
      StSessionTransaction transaction(kTransPostTransactions);
      ASSERT_EQ(transactions->DeleteRecord(), noErr);
      break;
    }
  }
}

// Writes a new record of table after fill has set its fields.
template <class Fill>
void AddRecord(std::int16_t table, Fill fill) {
  CRecord* record = TableRecord(table);
  StSessionTransaction transaction(kTransPostTransactions);
  record->Clear();
  fill(*record);
  ASSERT_EQ(record->Write(), noErr);
}

// The first record of table loaded into its record object.
CRecord& FirstRecord(std::int16_t table) {
  CRecord* record = TableRecord(table);
  record->Selection()->SelectAll();
  EXPECT_GT(record->Selection()->Count(), 0) << table;
  record->LoadAt(0);
  return *record;
}

std::string Text(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  return PStrToString(record.ShortFieldText(field, text));
}

CFileSpec SpecOf(const std::string& path) {
  CFileSpec spec;
  spec.SetPath(path.c_str());
  return spec;
}

class SaveCopyTest : public DocumentTest {
 protected:
  // Closes the open document without saving and opens the copy at copyPath.
  void OpenCopy(const std::string& copyPath) {
    CloseDocument(false);
    const DocumentOpenOutcome outcome = OpenDocument(copyPath.c_str(), options);
    ASSERT_TRUE(outcome.opened) << outcome.code << " " << outcome.message;
    const std::string report = RunDocumentDiagnostics(true);
    EXPECT_EQ(report.rfind("Blocks OK, ", 0), 0u) << report;
    EXPECT_EQ(report.find("ERROR"), std::string::npos) << report;
  }
};

TEST_F(SaveCopyTest, AByteCopyOpensWithTheWorkSoFarAndTheDocumentGoesOn) {
  New();
  AddTransactions(2);
  const std::vector<std::uint32_t> numbers = TransactionNumbers();
  const std::string copy = folder + "/Books copy.brantovale";
  ASSERT_EQ(SaveCopyOfDocument(SpecOf(copy)), noErr);
  // The open document is still open and writable.
  EXPECT_EQ(gGlobal->StateCode(), kDocumentStateOpen);
  AddTransactions(1);
  EXPECT_EQ(TransactionNumbers().size(), 3u);

  OpenCopy(copy);
  EXPECT_EQ(TransactionNumbers(), numbers);
}

TEST_F(SaveCopyTest, ACompactedCopyKeepsEachRecordsNumberAndTheNextNumber) {
  New();
  AddTransactions(9);
  const std::vector<std::uint32_t> all = TransactionNumbers();
  ASSERT_EQ(all.size(), 9u);
  const std::set<std::uint32_t> kept = {all[2], all[6], all[8]};
  DeleteTransactionsBut(kept);
  const std::string copy = folder + "/Books compacted.brantovale";
  MRecordJournal* const journal = gRecordJournal;
  ASSERT_NE(journal, nullptr);
  ASSERT_EQ(SaveCompactedCopy(SpecOf(copy)), noErr);
  EXPECT_EQ(gRecordJournal, journal) << "the journal set aside for the copy comes back";
  EXPECT_EQ(gGlobal->StateCode(), kDocumentStateOpen);
  const std::string company = gGlobal->Text("name");

  OpenCopy(copy);
  const std::vector<std::uint32_t> numbers = TransactionNumbers();
  EXPECT_EQ(std::set<std::uint32_t>(numbers.begin(), numbers.end()), kept);
  EXPECT_EQ(TableSelection(kTransactionTable)->NextSequenceNumber(), all[8] + 1);
  EXPECT_EQ(gGlobal->Text("name"), company);
}

TEST_F(SaveCopyTest, ACopyThatCannotBeWrittenLeavesNoFile) {
  New();
  const std::string copy = folder + "/missing folder/Books copy.brantovale";
  CSession* const session = gSession;
  MRecordJournal* const journal = gRecordJournal;
  EXPECT_NE(SaveCopyOfDocument(SpecOf(copy)), noErr);
  EXPECT_NE(SaveCompactedCopy(SpecOf(copy)), noErr);
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_TRUE(LocalDocumentIsOpen());
  EXPECT_EQ(gSession, session);
  EXPECT_EQ(gRecordJournal, journal);
}

// Each way of saving a copy at every kind of path: a file there (or none) is replaced by the
// whole copy, and a link, folder, device, FIFO or socket is refused and left as it was.
TEST_F(SaveCopyTest, EveryWayOfCopyingKeepsToTheRuleAtEveryKindOfPath) {
  New();
  const std::function<bool(const std::string&)> ways[] = {
      [](const std::string& path) { return SaveCopyOfDocument(SpecOf(path)) == noErr; },
      [](const std::string& path) { return SaveCompactedCopy(SpecOf(path)) == noErr; },
      [](const std::string& path) { return SaveEmptyClone(SpecOf(path), MakeDate(31, 3, 2024), MakeDate(15, 6, 2024)); },
  };
  for (const auto& way : ways) {
    for (const destination_test::Case& c : destination_test::Cases()) {
      const std::string out = MakeScratchFolder();
      std::string path;
      if (!destination_test::Make(out, c, path)) continue;
      destination_test::ExpectKeptToTheRule(out, c, path, way(path));
    }
  }
  EXPECT_TRUE(LocalDocumentIsOpen());
}

TEST_F(SaveCopyTest, AnEmptyCloneKeepsTheSetUpWithoutBalancesTransactionsOrCompany) {
  New();
  gGlobal->SetText("name", "Clone Source Ltd");
  AddRecord(kAccountTable, [](CRecord& r) {
    SetTextField(r, AccountFields::Code, "BANK");
    SetTextField(r, AccountFields::BankAccountNumber, "12-3456-7890123-00");
  });
  AddRecord(kLedgerTable, [](CRecord& r) {
    SetTextField(r, LedgerFields::AccountCode, "BANK");
    auto& ledger = static_cast<CLedger&>(r);
    Money48 money{};
    DoubleToMoney(250.75, money);
    for (int slot : {0, 45, kCurrentBalanceSlot}) ledger.SetStoredBalance(slot, money);
    ledger.SetStoredBudget(3, 900, false);
    ledger.SetStoredBudget(kBudgetSlots - 1, 700, true);
  });
  AddRecord(kNameTable, [](CRecord& r) {
    SetTextField(r, NameFields::Code, "CUST");
    auto& name = static_cast<CName&>(r);
    name.SetD90Plus(10);
    name.SetDCurrent(32);
    SetMoneyField(r, NameFields::CCurrent, 17);
  });
  AddRecord(kProductTable, [](CRecord& r) {
    SetTextField(r, ProductFields::Code, "WIDGET");
    SetDoubleField(r, ProductFields::StockOnHand, 12);
    SetDoubleField(r, ProductFields::StockValue, 144);
  });
  AddRecord(kTaxRateTable, [](CRecord& r) {
    SetTextField(r, TaxRateFields::TaxCode, "Q");
    SetMoneyField(r, TaxRateFields::GSTReceived, 45);
    SetField16(r, TaxRateFields::ReportCycleStart, 205);
  });
  for (const char* kind : {"CUR", "KPI"}) {
    AddRecord(kOffLedgerTable, [&](CRecord& r) {
      SetTextField(r, OffLedgerFields::Kind, kind);
      SetTextField(r, OffLedgerFields::Name, kind);
      auto& figure = static_cast<COffLedger&>(r);
      figure.SetStoredValue(kCurrentBalanceSlot, 1.6);
      figure.SetStoredValue(10, 1.2);
      figure.SetStoredBudget(4, 8);
    });
  }
  AddTransactions(3);
  const std::int32_t accounts = TableSelection(kAccountTable)->TableRecordCount();
  const std::int16_t periodsPerYear = gPeriods->PeriodsPerYear();
  const std::int16_t current = gPeriods->Current();
  const std::string uuid = gGlobal->Text("documentUUID");

  // Balance date 31 March 2024, opened up to 15 June 2024.
  const Date1904 balanceDate = MakeDate(31, 3, 2024), today = MakeDate(15, 6, 2024);
  const std::string clone = folder + "/Books clone.brantovale";
  ASSERT_NE(gSession, nullptr);
  const std::int32_t journalled = gSession->nextOpNumber;
  CSession* const session = gSession;
  MRecordJournal* const journal = gRecordJournal;
  ASSERT_TRUE(SaveEmptyClone(SpecOf(clone), balanceDate, today));
  EXPECT_EQ(gSession, session);
  EXPECT_EQ(gRecordJournal, journal);
  // Nothing of the clone reaches the document's journal: a replay after a crash would put
  // the clone's periods and year names into the document.
  EXPECT_EQ(gSession->nextOpNumber, journalled);
  // The open document is as it was and goes on.
  EXPECT_EQ(gGlobal->Text("name"), "Clone Source Ltd");
  EXPECT_EQ(gGlobal->Text("documentUUID"), uuid);
  EXPECT_EQ(gPeriods->Current(), current);
  EXPECT_EQ(gGlobal->StateCode(), kDocumentStateOpen);
  EXPECT_EQ(Text(FirstRecord(kAccountTable), AccountFields::BankAccountNumber), "12-3456-7890123-00");
  AddTransactions(1);
  EXPECT_EQ(TransactionNumbers().size(), 4u);

  OpenCopy(clone);
  EXPECT_EQ(gGlobal->Text("name"), "");
  EXPECT_NE(gGlobal->Text("documentUUID"), uuid) << "the clone has a document UUID of its own";
  EXPECT_EQ(gGlobal->Short(kShortGSTCycleNum), 1);
  EXPECT_EQ(TableSelection(kTransactionTable)->TableRecordCount(), 0);
  EXPECT_EQ(TableSelection(kDetailTable)->TableRecordCount(), 0);
  // Every account is kept (the open may add the system accounts a document lacks).
  EXPECT_GE(TableSelection(kAccountTable)->TableRecordCount(), accounts);
  // Periods start at the balance date: the year ending 31 March 2024 is period 112, and
  // periods are open up to June.
  EXPECT_EQ(gPeriods->PeriodsPerYear(), periodsPerYear);
  EXPECT_EQ(gPeriods->EndDate(112), balanceDate);
  EXPECT_EQ(gPeriods->Current(), 203);
  EXPECT_GE(gPeriods->EndDate(gPeriods->Current()), today);

  EXPECT_EQ(Text(FirstRecord(kAccountTable), AccountFields::BankAccountNumber), "");
  auto& ledger = static_cast<CLedger&>(FirstRecord(kLedgerTable));
  EXPECT_EQ(Text(ledger, LedgerFields::AccountCode), "BANK");
  for (int slot : {0, 45, kCurrentBalanceSlot}) EXPECT_EQ(ledger.StoredBalance(slot), 0) << slot;
  EXPECT_EQ(ledger.StoredBudget(3, false), 0);
  EXPECT_EQ(ledger.StoredBudget(kBudgetSlots - 1, true), 0);
  CRecord& name = FirstRecord(kNameTable);
  for (std::int16_t field : {NameFields::D90Plus, NameFields::DCurrent, NameFields::DBalance, NameFields::CCurrent})
    EXPECT_EQ(name.GetNumber(field), 0) << field;
  CRecord& product = FirstRecord(kProductTable);
  EXPECT_EQ(product.GetNumber(ProductFields::StockOnHand), 0);
  EXPECT_EQ(product.GetNumber(ProductFields::StockValue), 0);
  CRecord& rate = FirstRecord(kTaxRateTable);
  EXPECT_EQ(Text(rate, TaxRateFields::TaxCode), "Q");
  EXPECT_EQ(rate.GetNumber(TaxRateFields::GSTReceived), 0);
  EXPECT_EQ(RawField16(rate, TaxRateFields::ReportCycleStart), 0);
  // A currency holds its current rate in every past period; another figure holds nothing
  // but its current value.
  CSelection* figures = TableSelection(kOffLedgerTable);
  figures->SelectAll();
  ASSERT_EQ(figures->Count(), 2);
  for (std::int32_t i = 0; i < 2; ++i) {
    auto& figure = static_cast<COffLedger&>(*TableRecord(kOffLedgerTable));
    ASSERT_TRUE(figure.LoadAt(i));
    const bool currency = Text(figure, OffLedgerFields::Kind) == "CUR";
    EXPECT_EQ(figure.StoredValue(kCurrentBalanceSlot), 1.6);
    EXPECT_EQ(figure.StoredValue(10), currency ? 1.6 : 0) << Text(figure, OffLedgerFields::Kind);
    EXPECT_EQ(figure.StoredValue(0), currency ? 1.6 : 0);
    EXPECT_EQ(figure.StoredBudget(4), 0);
  }
  // The year names are the clone's own, one record each.
  gPeriods->LoadYearNames();
  EXPECT_GE(gPeriods->YearNameCount(), 3);
  Str255 year = {0};
  EXPECT_EQ(PStrToString(gPeriods->GetYearName(1, year)), "2023/24");
  EXPECT_EQ(PStrToString(gPeriods->GetYearName(2, year)), "2024/25");
}

TEST_F(SaveCopyTest, AnEmptyCloneThatCannotBeMadeLeavesNoFileAndTheDocumentOpen) {
  New();
  const std::string clone = folder + "/missing folder/Books clone.brantovale";
  EXPECT_FALSE(SaveEmptyClone(SpecOf(clone), MakeDate(31, 3, 2024), MakeDate(15, 6, 2024)));
  EXPECT_FALSE(std::filesystem::exists(clone));
  EXPECT_TRUE(LocalDocumentIsOpen());
}

TEST(SuggestedCopyNameTest, LongNamesAreShortenedAndTheSuffixKeepsWithinTheLimit) {
  const std::string name300(300, 'a'), name252 = std::string(245, 'b') + "1234567";
  const struct {
    std::string name, suffix, expected;
  } cases[] = {
      {"Books", " copy", "Books copy"},
      {name300, " copy", std::string(239, 'a') + "-" + std::string(10, 'a') + " copy"},
      {name252, " copy", std::string(239, 'b') + "-bbb1234567 copy"},
      {std::string(250, 'c'), " clone", std::string(250, 'c') + " clon"},
  };
  for (const auto& c : cases) EXPECT_EQ(SuggestedCopyName(c.name, c.suffix), c.expected) << c.name.size();
}

}  // namespace
