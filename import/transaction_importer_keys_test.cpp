// The transaction importer's write pass keeps its key entries in a batch that is merged into
// the indexes (storage/key_batch.h): documents imported with the batch and without it hold
// the same records, the same entries in every key of every table and the same balances, and
// pass the index check; so do they with a cap small enough to merge many times on the way.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "admin/document_diagnostics.h"
#include "import/transaction_import_test_util.h"
#include "storage/file_system.h"
#include "storage/key_batch.h"
#include "storage/key_index.h"
#include "storage/record_file.h"
#include "storage/storage_fast_paths.h"

namespace {

using namespace trn_import_test;

struct SKeyEntry {
  std::uint32_t record, slot;
  std::string key;
  bool operator==(const SKeyEntry&) const = default;
};

// Every key's entries of every table, walked in key order.
std::vector<std::vector<SKeyEntry>> EveryKey() {
  std::vector<std::vector<SKeyEntry>> keys;
  for (std::int16_t t = 0; t < gFileSys->tableCount; ++t) {
    CLFile* file = gFileSys->Table(t);
    if (!file) continue;
    for (std::int16_t k = 0; k < file->KeyCount(); ++k) {
      CKey* key = file->Key(k);
      std::vector<SKeyEntry> entries;
      std::uint32_t record = 0, slot = 0;
      for (key->First(&record); record != 0; key->Next(&record)) {
        key->Here(&record, &slot);
        entries.push_back({record, slot, std::string(reinterpret_cast<const char*>(key->KeyPtr()), key->EntrySize() - 8)});
      }
      keys.push_back(std::move(entries));
    }
  }
  return keys;
}

// A reference of a prefix and a number.
std::string Ref(const char* prefix, int number) { return std::string(prefix).append(std::to_string(number)); }

class TransactionImportKeysTest : public TransactionImportTest {
 protected:
  // A new document as the fixture makes it.
  void Again() {
    TearDown();
    SetUp();
  }
};

TEST_F(TransactionImportKeysTest, TheBatchedWritePassWritesWhatEntryByEntryWrites) {
  struct Case {
    const char* what;
    std::vector<Cells> (*rows)();
    std::size_t cap = kKeyBatchBytes;
  };
  const Case cases[] = {
      {"receipts and payments of one line",
       [] {
         std::vector<Cells> rows;
         for (int i = 0; i < 400; ++i)
           rows.push_back(i % 2 ? Transaction("CR", Ref("R", i), "", "1000", {i % 3 ? "4000" : "4100"}, {20.0 + i})
                                : Transaction("CP", Ref("P", i), "", "1000", {"5000"}, {10.0 + i}));
         return rows;
       }},
      {"invoices of two lines, merged every few hundred entries",
       [] {
         std::vector<Cells> rows;
         for (int i = 0; i < 150; ++i) rows.push_back(Invoice(Ref("INV", 1000 - i)));
         return rows;
       },
       4096},
  };
  StStorageFastPaths fastPaths(true);  // batches open only with them, whatever the environment says
  bool fresh = true;  // the fixture's document, not yet imported into
  for (const Case& c : cases) {
    std::vector<std::vector<SKeyEntry>> keys[2];
    std::vector<std::string> stored[2];
    std::map<std::string, double> balances[2];
    for (const bool batched : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (batched ? ", batched" : ", entry by entry"));
      if (!fresh) Again();
      fresh = false;
      StBatchedKeys batching(batched);
      {
        StKeyBatch cap(c.cap);  // the importer's own batch takes this one's cap
        ASSERT_TRUE(Import(Source(c.rows()), true)) << AllMessages();
      }
      ASSERT_EQ(written.size(), c.rows().size());
      keys[batched] = EveryKey();
      for (std::uint32_t sequence : written) stored[batched].push_back(StoredFields(sequence));
      balances[batched] = Balances();
      const std::string diagnosis = RunDocumentDiagnostics(true);
      EXPECT_NE(diagnosis.find("Indexes OK"), std::string::npos) << diagnosis;
      EXPECT_NE(diagnosis.find("Blocks OK"), std::string::npos) << diagnosis;
    }
    EXPECT_EQ(stored[true], stored[false]) << c.what;
    EXPECT_EQ(balances[true], balances[false]) << c.what;
    ASSERT_EQ(keys[true].size(), keys[false].size());
    for (std::size_t k = 0; k < keys[true].size(); ++k) EXPECT_TRUE(keys[true][k] == keys[false][k]) << c.what << ", key " << k;
  }
}

}  // namespace
