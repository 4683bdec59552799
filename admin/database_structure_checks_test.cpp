// The structure checks over a new document: clean blocks and keys check clean, and each
// planted fault (a block tag outside the known ones, a logical block number out of
// sequence, a free-map count that disagrees with the block, a key taken out of its index)
// gives its line, with the summary each deserves.
#include "admin/database_structure_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "documents/document_test_util.h"
#include "foundation/byte_order.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/file_system.h"
#include "storage/key_index.h"
#include "storage/packed_record.h"
#include "storage/record_file.h"
#include "storage/slot_manager.h"

namespace {

// Works on the database file of the document that New opens, reached through gFileSys; the helpers
// may only be called after New.
class StructureCheckTest : public document_test::DocumentTest {
 protected:
  std::string Walk() {
    std::string text;
    CDiagnosticFeedback feedback(&text);
    WalkBlocks(feedback, *gFileSys);
    return text;
  }
  // The number of the first block with that tag, and the file's block count.
  static std::uint32_t FirstBlock(std::uint16_t tag, std::uint32_t* count = nullptr) {
    CBlockFile& file = *gFileSys->blockFile;
    std::uint32_t length = 0;
    file.GetEOF(&length);
    if (count) *count = length / file.BlockSize();
    for (std::uint32_t b = 0; b < length / file.BlockSize(); ++b) {
      unsigned char header[kBlockHeaderSize];
      EXPECT_EQ(file.ReadBytes(b * file.BlockSize(), header, kBlockHeaderSize), noErr);
      if (BlockTag(header) == tag) return b;
    }
    // This marks the test as failed but does not stop it, so the caller goes on with block 0.
    ADD_FAILURE() << "no block tagged " << tag;
    return 0;
  }
  // Changes a block's header in place and leaves the records behind it as they are. The assertions
  // end only this helper, not the test that called it.
  static void Rewrite(std::uint32_t block, const std::function<void(BlockHeader&)>& change) {
    CBlockFile& file = *gFileSys->blockFile;
    unsigned char bytes[kBlockHeaderSize];
    ASSERT_EQ(file.ReadBytes(block * file.BlockSize(), bytes, kBlockHeaderSize), noErr);
    BlockHeader header = DecodeBlockHeader(bytes);
    change(header);
    EncodeBlockHeader(header, bytes);
    ASSERT_EQ(file.WriteBytes(block * file.BlockSize(), bytes, kBlockHeaderSize), noErr);
  }
};

TEST_F(StructureCheckTest, PlantedFaultsGiveTheirLines) {
  New();
  std::uint32_t count = 0;
  const std::uint32_t packed = FirstBlock(kPackedDataBlockTag, &count);
  // The clean walk comes first, so that the lines seen later can only come from the planted
  // faults.
  EXPECT_EQ(Walk(), "Blocks OK, " + std::to_string(count) + " blocks checked\r\n");

  // The free map of the block's table kept another count: reported, not counted as bad.
  unsigned char bytes[kBlockHeaderSize];
  ASSERT_EQ(gFileSys->blockFile->ReadBytes(packed * gFileSys->blockFile->BlockSize(), bytes, kBlockHeaderSize), noErr);
  const std::int16_t table = std::int16_t(DecodeBlockHeader(bytes).value2);
  auto* manager = dynamic_cast<CPackMan*>(gFileSys->Table(table)->StorageManager());
  ASSERT_NE(manager, nullptr);
  const std::uint32_t address = packed * gFileSys->blockFile->BlockSize();
  const std::uint16_t kept = manager->GetFreeCountForBlock(address);
  // The clean walk showed that kept is the block's real free count, so the message must give kept
  // as found and kept - 4 as the table's figure.
  manager->SetFreeCountForBlock(address, std::uint16_t(kept - 4));
  EXPECT_EQ(Walk(), "free bytes disagrees " + std::to_string(kept) + " free vs " + std::to_string(kept - 4) +
                        " in table\r\nBlocks OK, " + std::to_string(count) + " blocks checked\r\n");
  // Put back so that the next walk reports only the next fault.
  manager->SetFreeCountForBlock(address, kept);

  // As the first packed block in the file, it is also the first of its table: its number goes from
  // 0 to 1 where 0 is expected. One line is enough only because no later block of that table
  // follows; it would be out of step too.
  Rewrite(packed, [](BlockHeader& header) { header.value4 += 1; });
  EXPECT_EQ(Walk(), "Missing Logical Block number in sequence for file " + std::to_string(table) +
                        "\r\nSerious problems found - bad blocks. Please restore from latest backup.\r\n");
  // The wrong logical number is still there, yet it gives no line now: a block with an unknown tag
  // is reported and left before the sequence check.
  Rewrite(packed, [](BlockHeader& header) { header.tag = 0xABCF; });
  EXPECT_EQ(Walk(), "Bad block type at block # " + std::to_string(packed) +
                        "\r\nSerious problems found - bad blocks. Please restore from latest backup.\r\n");
}

TEST_F(StructureCheckTest, AKeyTakenOutOfItsIndexIsMissing) {
  New();
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  account->Clear();
  SetTextField(*account, AccountFields::Code, "1000");
  ASSERT_EQ(account->Write(), noErr);
  const auto check = [] {
    std::string text;
    CDiagnosticFeedback feedback(&text);
    CheckIndexes(feedback, *gFileSys);
    return text;
  };
  const std::string clean = check();
  // Only the start is compared, since the number of keys depends on what a new document contains.
  ASSERT_EQ(clean.rfind("Indexes OK, ", 0), 0u) << clean;

  // The account's Code leaves the Code index.
  CLFile* accounts = gFileSys->Table(kAccountTable);
  const TableDescriptor& table = *accounts->Table();
  const FieldDescriptor* code = nullptr;
  for (int i = 0; i < table.fieldCount; ++i)
    if (PStrToString(table.fields[i].name) == "Code") code = &table.fields[i];
  ASSERT_NE(code, nullptr);
  CKey* key = accounts->Key(code->keyNumber);
  std::uint32_t address = 0;
  // The first entry in the Code index is the account written above, as the value 1000 in the
  // expected line confirms.
  ASSERT_EQ(key->First(&address), noErr);
  ASSERT_NE(address, 0u);
  accounts->SetCurrentSlot(address);
  std::vector<unsigned char> image(std::size_t(accounts->RecordLength()), 0);
  ASSERT_EQ(accounts->ReadRecord(image.data() + kRecordHeaderBytes), noErr);
  // Kept now because the check moves the table to other records.
  const std::uint32_t slot = accounts->CurrentSlot();
  // Takes out the entry for this value and address while the record stays in its table, so the
  // check still finds the record but no longer its key. The account's other indexed fields keep
  // their entries, hence a single line.
  key->Delete(image.data() + code->offset, address);
  EXPECT_EQ(check(), "missing key in record = " + std::to_string(slot) + ", file = 0, field = Code, val = 1000" +
                         "\r\nIndexes are bad. Try Reindexing.\r\n");
}

}  // namespace
