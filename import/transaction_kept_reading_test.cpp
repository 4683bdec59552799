// The import pass taking what the check pass read of each line: the books it writes are
// those of a run that reads every line twice, a line changed between the passes is read as
// the import pass finds it, and a run stopped by a failed check writes nothing.
#include "import/transaction_importer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "accounting/currency.h"
#include "accounting/reference_numbers.h"
#include "records/off_ledger.h"
#include "import/import_fast_paths.h"
#include "import/kept_readings.h"
#include "import/transaction_fields.h"
#include "import/transaction_import_test_util.h"

namespace {

using namespace trn_import_test;

// A transaction import whose source is rewritten, byte for byte in place, between its check
// pass and its import pass, as another program may rewrite the file meanwhile.
class CChangingImport : public CImportTrn {
 public:
  CChangingImport(Handle source, std::string from, std::string to)
      : mSource(source), mFrom(std::move(from)), mTo(std::move(to)) {}
  std::int32_t FinishPass(bool read) override {
    const std::int32_t errors = CImportTrn::FinishPass(read);
    if (Pass() != 0 || mFrom.empty()) return errors;
    std::string text(*mSource, std::size_t(GetHandleSize(mSource)));
    const std::size_t at = text.find(mFrom);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) std::memcpy(*mSource + at, mTo.data(), mTo.size());
    return errors;
  }

 private:
  Handle mSource;
  std::string mFrom, mTo;
};

class TransactionKeptReadingTest : public TransactionImportTest {
 protected:
  // Fixed values of the map, which the kept readings hold with the cells: one of the
  // transaction and one of every line.
  void SetUp() override {
    TransactionImportTest::SetUp();
    map.entries.push_back({kTransactionTable, TransactionFields::User1, 0, kMapFixedValue, 0, "Fixed one"});
    map.entries.push_back({kDetailTable, DetailFields::UserText, 0, kMapFixedValue, 0, "Fixed line"});
  }
  // Imports content, rewriting from into to between the passes; the stored fields of what
  // the run wrote, in order.
  std::vector<std::string> ImportChanging(const std::string& content, const std::string& from = {},
                                          const std::string& to = {}) {
    HandOverImportMap(map);
    result = ImportResult();
    CMemTextFile* source = MemTextFileWith(content);
    Owned<CChangingImport> importer(new CChangingImport(source->GetHandle(), from, to));
    importer->OpenSource(source);
    const bool ok = importer->Run(result);
    written = importer->Written();
    importer.reset();
    source->Dispose();
    std::vector<std::string> stored;
    if (!ok) return stored;
    for (std::uint32_t sequence : written) {
      OwnedRecord trans = Stored(sequence);
      stored.push_back(trans->GetFieldString(TransactionFields::Description) + " # " + StoredFields(sequence));
    }
    return stored;
  }

  // Rows of every kind the reading meets: several lines in one cell, a long multi-byte
  // description, codes in lower case, a name's column; the payment alone on 5000. The
  // references begin with tag.
  static std::vector<Cells> Rows(const std::string& tag) {
    std::vector<Cells> rows = {
        Transaction("DI", tag + "I1", "cust", "1100", {"4000", "4100"}, {100, 50}),
        Transaction("CI", tag + "B1", "SUPP", "2000", {"5100"}, {20}),
        Transaction("CP", tag + "P9", "SUPP", "1000", {"5000"}, {40}),
        Transaction("CR", tag + "R1", "", "1000", {"4100", "4000", "4100"}, {1, 2, 3}),
        Transaction("JN", "", "", "", {"5100", "4000"}, {80, -80}),
    };
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]["Description"] = "Row " + std::to_string(i);
    rows[0]["Description"].clear();
    for (int k = 0; k < 40; ++k) rows[0]["Description"] += "Zürich Straße ";
    rows[1]["Detail.TaxCode"] = "s";
    rows[3]["Name.Name"] = "Walk-in";
    return rows;
  }
};

TEST_F(TransactionKeptReadingTest, TheImportPassStoresWhatReadingEachLineAgainStores) {
  std::vector<std::string> stored[2];
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    stored[fast] = ImportChanging(Source(Rows(fast ? "F" : "G")));
    ASSERT_EQ(stored[fast].size(), 5u) << AllMessages();
  }
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(stored[true][i], stored[false][i]) << i;
  EXPECT_EQ(stored[true][0].substr(0, 15), "Zürich Straße") << stored[true][0].substr(0, 40);
  for (const std::string& text : stored[true]) {
    EXPECT_NE(text.find("=Fixed one;"), std::string::npos) << text.substr(0, 60);
    EXPECT_NE(text.find("=Fixed line;"), std::string::npos) << text.substr(0, 60);
  }
}

TEST_F(TransactionKeptReadingTest, LinesBlankedOrDroppedBeforeTheWriteStoreWhatTheGeneralPathStores) {
  // An empty line and one on the contra account go before the checks, which then walk the
  // lines that are left (and the fixed value of every line reaches only those).
  std::vector<std::string> stored[2], lines[2];
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    const std::vector<Cells> rows = {
        Transaction("CR", fast ? "FR1" : "GR1", "", "1000", {"4100", "", "1000", "4000"}, {1, 0, 0, 2}),
        Transaction("CP", fast ? "FP1" : "GP1", "SUPP", "1000", {"1000", "5000"}, {0, 40}),
    };
    stored[fast] = ImportChanging(Source(rows));
    ASSERT_EQ(stored[fast].size(), 2u) << AllMessages();
    for (std::uint32_t sequence : written)
      for (const std::string& line : Lines(sequence)) lines[fast].push_back(line);
  }
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(stored[true][i].substr(4), stored[false][i].substr(4)) << i;
  EXPECT_EQ(lines[true], lines[false]);
  EXPECT_EQ(lines[true], (std::vector<std::string>{"4100- D0.00 C1.00 T0.15 G1.15", "4000- D0.00 C2.00 T0.30 G2.30",
                                                   "5000- D40.00 C0.00 T6.00 G46.00"}));
}

TEST_F(TransactionKeptReadingTest, ALineChangedBetweenThePassesIsImportedAsTheImportPassReadsIt) {
  // The kept lines compared by their digests and by their bytes, and the general path.
  const struct {
    bool fast, digests;
    const char* tag;
  } kWays[] = {{true, true, "D"}, {true, false, "F"}, {false, false, "G"}};
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.tag);
    StImportFastPaths fastPaths(way.fast);
    StImportLineDigests digests(way.digests);
    // The payment's account and amounts (40.00, tax 6.00, gross 46.00), the same length.
    const std::vector<std::string> stored = ImportChanging(Source(Rows(way.tag)), "\t5000\t", "\t5100\t");
    ASSERT_EQ(stored.size(), 5u) << AllMessages();
    EXPECT_EQ(Lines(written[2]), std::vector<std::string>{"5100- D40.00 C0.00 T6.00 G46.00"});
    EXPECT_EQ(Lines(written[0]).size(), 2u);
  }
}

TEST_F(TransactionKeptReadingTest, AFailedCheckWritesNothingAndReportsEachBadLine) {
  std::vector<Cells> rows = Rows("F");
  rows[1]["Detail.Account"] = "9999";
  rows[3]["Type"] = "XX";
  const std::int32_t before = Count(kTransactionTable), linesBefore = Count(kDetailTable);
  std::vector<std::string> said[2];
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    gMessages.clear();
    EXPECT_TRUE(ImportChanging(Source(rows)).empty());
    EXPECT_EQ(Count(kTransactionTable), before);
    EXPECT_EQ(Count(kDetailTable), linesBefore);
    EXPECT_TRUE(Said("Line 2: ")) << AllMessages();
    EXPECT_TRUE(Said("Line 4: ")) << AllMessages();
    said[fast] = gMessages;
  }
  EXPECT_EQ(said[true], said[false]);
}

}  // namespace

namespace {

// The import pass writing the transactions the check pass finished and checked, against
// the same file finished and checked again in the import pass: each case in books of its
// own each way, so that references, sequence numbers and balances compare as they are.
class TransactionCheckedReuseTest : public TransactionImportTest {
 protected:
  struct SCase {
    const char* what;
    std::vector<Cells> rows;
    std::function<void(CMapList&)> mapChange = {};
    std::function<void()> books = {};  // what the case needs of the books before its run
  };
  // What a run says and leaves, a line each: its answer and counts, its messages, every
  // stored transaction and line whole, the ledgers' balances and the reference counters.
  std::vector<std::string> Run(const SCase& test) {
    if (test.mapChange) test.mapChange(map);
    if (test.books) test.books();
    gMessages.clear();
    const bool ok = Import(Source(test.rows), true);
    std::vector<std::string> outcome = {"ok " + std::to_string(ok) + " created " + std::to_string(result.created) +
                                        " errors " + std::to_string(result.errors)};
    for (const std::string& message : gMessages) outcome.push_back("said " + message);
    for (std::uint32_t sequence : written) {
      OwnedRecord trans = Stored(sequence);
      outcome.push_back("stored " + TextOf(*trans, TransactionFields::OurRef) + " " +
                        trans->GetFieldString(TransactionFields::Description) + " " + StoredFields(sequence));
    }
    for (const auto& [ledger, balance] : Balances()) outcome.push_back("ledger " + ledger + " " + std::to_string(balance));
    const ReferenceGlobals& counters = ReferenceServices().Globals();
    outcome.push_back("counters " + std::to_string(counters.bkCounter) + " " + std::to_string(counters.jnCounter) + " " +
                      std::to_string(counters.jnCounterCopy) + " " + counters.ap + " " + counters.ci + " " +
                      counters.cr + " " + counters.rt + " " + counters.di + " " + counters.so + " " + counters.jb);
    return outcome;
  }
  // The map change working out the transaction's field.
  static std::function<void(CMapList&)> WorkedOut(std::int16_t field) {
    return [field](CMapList& m) {
      for (CMapEntry& entry : m.entries)
        if (entry.table == kTransactionTable && entry.field == field) entry.kind = kMapWorkItOut;
    };
  }
  static void HoldName(const std::string& code) {
    OwnedRecord name = FindOneByCode(kNameTable, NameFields::Code, code);
    ASSERT_TRUE(name && name->LoadWithLock());
    const std::int16_t hold = 1;
    name->SetField(NameFields::Hold, &hold);
    ASSERT_EQ(name->Write(), noErr);
    name->Selection()->UnlockCurrentRecord();
  }
  void FreshBooks() {
    TransactionImportTest::TearDown();
    TransactionImportTest::SetUp();
  }
  // Books of many currencies with a bank account in code, at rate in the current period
  // (none: 0).
  static void ForeignBank(const std::string& code, double rate) {
    Currencies().multiCurrency = true;
    OwnedRecord currency = NewRecordOnSelection(kOffLedgerTable);
    currency->Clear();
    SetText(*currency, OffLedgerFields::Kind, "CUR");
    SetText(*currency, OffLedgerFields::Name, code);
    if (rate != 0) dynamic_cast<COffLedger&>(*currency).WBalance(202, rate);
    ASSERT_EQ(currency->Write(), noErr);
    AddAccount("1210", "BK", "BK");
    OwnedRecord bank = NewRecordOnSelection(kAccountTable);
    Str255 key;
    StringToPStr("1210", key);
    ASSERT_EQ(bank->Selection()->Search(kSearchNew, AccountFields::Code, kRelationEqual, std::intptr_t(key)), noErr);
    ASSERT_TRUE(bank->LoadWithLock());
    SetText(*bank, AccountFields::Currency, code);
    ASSERT_EQ(bank->Write(), noErr);
    bank->Selection()->UnlockCurrentRecord();
  }
};

TEST_F(TransactionCheckedReuseTest, EachFileImportsAsWhenTheImportPassChecksAgain) {
  const auto receipt = [](const std::string& ref, double net) {
    return Transaction("CR", ref, "", "1000", {"4000"}, {net});
  };
  const auto payment = [](const std::string& ref, double net) {
    return Transaction("CP", ref, "SUPP", "1000", {"5000"}, {net});
  };
  const std::vector<Cells> bench = {receipt("R1", 10), payment("P1", 10.37), receipt("R2", 3), payment("P2", 7)};
  Cells badRow = payment("P3", 5);
  badRow["Detail.Account"] = "5999";
  Cells autoJournal = Transaction("JN", "", "", "", {"5000", "4000"}, {80, -80});
  Cells locked = receipt("L1", 4);
  locked["TransDate"] = DateText(15, 1, 2024);
  Cells longText = receipt("D1", 6);
  longText["Description"].clear();
  for (int k = 0; k < 30; ++k) longText["Description"] += "Zürich Straße ";
  Cells foreign = Transaction("CR", "F1", "", "1210", {"4000"}, {20});
  foreign["Currency"] = "USD";
  Cells keyed = receipt("K1", 1), keyedMore = receipt("K1", 2);
  keyed["Gross"] = keyedMore["Gross"] = "3.45";
  const std::vector<SCase> cases = {
      {"the bench's receipts and payments", bench},
      {"a bad row", {receipt("R1", 10), badRow, payment("P4", 1)}},
      {"journals with automatic references among receipts",
       {receipt("R1", 10), autoJournal, payment("P1", 2), autoJournal, receipt("R2", 1)}},
      {"a name made by the file",
       {Transaction("DI", "I1", "NEWCO", "1100", {"4000"}, {10}), receipt("R1", 2)},
       [](CMapList& m) { m.options |= kMapCreateNames; }},
      {"a locked period", {receipt("R1", 10), locked}, {}, [] { LockPeriodsBeforeCurrent(); }},
      {"a long description", {receipt("R1", 10), longText, payment("P1", 1)}},
      {"a foreign currency", {receipt("R1", 10), foreign, payment("P1", 1)}, {}, [] { ForeignBank("USD", 0.625); }},
      // Refused by the import pass's write, after a clean check.
      {"a foreign currency without a rate", {receipt("R1", 10), foreign}, {}, [] { ForeignBank("USD", 0); }},
      {"a key column", {keyed, keyedMore, receipt("K2", 5)}, [](CMapList& m) { m.keyField = 1; }},
      // A payment's reference is read in the check pass and handed out in the import pass;
      // a hold is worked out in the import pass only.
      {"payments whose references are worked out",
       {payment("", 1), receipt("R1", 2), payment("", 3)},
       WorkedOut(TransactionFields::OurRef)},
      {"invoices of a name on hold, the hold worked out",
       {Invoice("I1"), receipt("R1", 1), Invoice("I2")},
       WorkedOut(TransactionFields::Hold),
       [] { HoldName("CUST"); }},
      {"invoices whose numbers are checked",
       {Invoice("I1"), receipt("R1", 1), Invoice("I2")},
       [](CMapList& m) { m.options |= kMapCheckInvoiceNumbers; }},
      // Lean, an invoice after a receipt kept finished holds no reading: it is read again.
      {"receipts and invoices whose numbers are checked, in turn",
       {receipt("R1", 1), receipt("R2", 2), Invoice("I1"), receipt("R3", 3), Invoice("I2"), Invoice("I3"),
        receipt("R4", 4), receipt("R5", 5), Invoice("I4")},
       [](CMapList& m) { m.options |= kMapCheckInvoiceNumbers; }},
  };
  // Checked again, kept finished, and kept finished holding no reading where it may be kept.
  struct SWay {
    bool reuse, lean;
  };
  const SWay ways[] = {{false, false}, {true, false}, {true, true}};
  for (const SCase& test : cases) {
    SCOPED_TRACE(test.what);
    std::vector<std::string> outcome[3];
    for (std::size_t way = 0; way < 3; ++way) {
      StImportCheckedReuse checked(ways[way].reuse);
      StImportLeanKeeping lean(ways[way].lean);
      FreshBooks();
      outcome[way] = Run(test);
      Currencies().multiCurrency = false;
    }
    EXPECT_EQ(outcome[1], outcome[0]);
    EXPECT_EQ(outcome[2], outcome[0]);
    EXPECT_NE(outcome[0].front(), "ok 0 created 0 errors 0") << "the case neither imported nor said anything";
  }
}

}  // namespace
