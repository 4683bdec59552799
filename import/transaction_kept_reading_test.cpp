// The import pass taking what the check pass read of each line: the books it writes are
// those of a run that reads every line twice, a line changed between the passes is read as
// the import pass finds it, and a run stopped by a failed check writes nothing.
#include "import/transaction_importer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "import/import_fast_paths.h"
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
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast" : "general");
    StImportFastPaths fastPaths(fast);
    // The payment's account and amounts (40.00, tax 6.00, gross 46.00), the same length.
    const std::vector<std::string> stored = ImportChanging(Source(Rows(fast ? "F" : "G")), "\t5000\t", "\t5100\t");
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
