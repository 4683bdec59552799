// Save a Copy: the byte copy and the compacted copy open as saved documents with every
// record (the compacted one keeping each record's sequence number and the table's next
// number), check clean, and leave the open document as it was; a copy that cannot be
// written leaves no file; the proposed name keeps within the file name limit.
#include "documents/save_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "admin/document_diagnostics.h"
#include "documents/document_open.h"
#include "documents/document_session.h"
#include "documents/document_test_util.h"
#include "documents/global.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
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
  ASSERT_EQ(SaveCompactedCopy(SpecOf(copy)), noErr);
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
  EXPECT_NE(SaveCopyOfDocument(SpecOf(copy)), noErr);
  EXPECT_NE(SaveCompactedCopy(SpecOf(copy)), noErr);
  EXPECT_FALSE(std::filesystem::exists(copy));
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
