// The packed record reader against the record file's own read: every record of a book found
// block by block, and records moved by a longer rewrite or deleted between finds; walks
// along the blocks in slot order and against it, each with the search's fast paths on and
// off (then every record is found through the offset index).
#include "selection/packed_record_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "records/field_numbers.h"
#include "selection/key_entries.h"
#include "selection/search_fast_paths.h"
#include "selection/selection_fixture_test_util.h"
#include "storage/block_file.h"
#include "storage/key_index.h"
#include "storage/mapped_blocks.h"
#include "storage/packed_record.h"

namespace {

using namespace selection_fixture;
using Bytes = std::vector<unsigned char>;

// The record data of the packed record, or of the record file's read when packed is null.
Bytes Unpacked(CLFile* file, const unsigned char* packed, std::uint32_t address) {
  Bytes image(std::size_t(file->RecordLength()), 0);
  if (packed) {
    EXPECT_TRUE(UnpackRecord(*file->Table(), packed, image.data(), image.size()));
  } else {
    file->SetCurrentSlot(address);
    if (file->ReadRecord(image.data() + kRecordHeaderBytes) != noErr) return {};
    file->SetCurrentSlot(0);
  }
  return Bytes(image.begin() + kRecordHeaderBytes, image.end());
}

// Each address's record data as one walk of the reader finds it, without a record file read
// between finds (an address the reader cannot find gives an empty image).
std::vector<Bytes> Walked(CLFile* file, const std::vector<std::uint32_t>& addresses) {
  CPackedRecordReader reader(file);
  std::vector<Bytes> found;
  for (const std::uint32_t address : addresses) {
    const unsigned char* packed = reader.Find(address);
    found.push_back(packed ? Unpacked(file, packed, 0) : Bytes{});
  }
  return found;
}

void ExpectWalksReadAsTheRecordFile(CLFile* file, std::vector<std::uint32_t> addresses) {
  std::vector<Bytes> read;
  for (const std::uint32_t address : addresses) read.push_back(Unpacked(file, nullptr, address));
  for (const bool reversed : {false, true}) {
    if (reversed) {
      std::reverse(addresses.begin(), addresses.end());
      std::reverse(read.begin(), read.end());
    }
    for (const bool fast : {true, false}) {
      SCOPED_TRACE(testing::Message() << (reversed ? "against slot order" : "in slot order")
                                      << (fast ? ", fast paths on" : ", fast paths off"));
      const StSearchFastPaths scope(fast);
      const std::vector<Bytes> found = Walked(file, addresses);
      ASSERT_EQ(found.size(), read.size());
      for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(found[i], read[i]) << "record " << i;
    }
  }
}

TEST(PackedRecordReader, FindsWhatTheRecordFileReadsAfterMovesAndDeletions) {
  LoadedBook loaded((std::filesystem::temp_directory_path() / "reader.doc").string(), 600);
  CLFile* file = loaded.db.Table(kTransactionTable);
  CPackedRecordReader reader(file);
  const std::vector<KeyEntry> entries = KeyEntries(file->Key(0));
  ASSERT_EQ(entries.size(), loaded.book.size());
  for (const KeyEntry& entry : entries) {
    const unsigned char* packed = reader.Find(entry.address);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(ReadPackedHeader(packed).slot, entry.slot);
    EXPECT_EQ(Unpacked(file, packed, 0), Unpacked(file, nullptr, entry.address));
    reader.Forget();  // the record file's read used the cache
  }

  // A record rewritten longer (a description of 200 bytes) leaves its block full of others;
  // one deleted is gone.
  const std::uint32_t moved = entries[3].address;
  const std::uint32_t deleted = entries[4].address;
  Bytes data = TransactionData(loaded.book[3]);
  PutText(At(data, kTransactionTable, TransactionFields::Description), std::string(200, 'x'));
  file->SetCurrentSlot(moved);
  ASSERT_EQ(file->Write(data.data(), kWriteWhole, false, 0, 0), noErr);
  file->SetCurrentSlot(deleted);
  ASSERT_EQ(file->Delete(), noErr);
  reader.Forget();  // the writes changed blocks
  const Bytes rewritten = Unpacked(file, reader.Find(moved), 0);
  reader.Forget();
  EXPECT_EQ(rewritten, Unpacked(file, nullptr, moved));
  EXPECT_EQ(rewritten[std::size_t(Field(kTransactionTable, TransactionFields::Description).offset - kRecordHeaderBytes)],
            200);
  EXPECT_EQ(reader.Find(deleted), nullptr);
  reader.Forget();

  // A block no line holds is read where it lies (BV_BLOCKS_IN_PLACE): the walk takes no line.
  CBlockFile* blocks = loaded.db.file;
  ASSERT_EQ(blocks->FlushCache(), noErr);
  const StFastPaths fastPaths(SFastPaths{});
  for (const bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace);
    const StBlocksInPlace switched(inPlace);
    blocks->CacheDispose();
    blocks->CacheInit(1024);
    CPackedRecordReader walker(file);
    const std::uint32_t fills = blocks->Fills();
    const unsigned char* packed = walker.Find(entries[0].address);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(blocks->Fills() == fills, inPlace);
    const Bytes found = Unpacked(file, packed, 0);
    EXPECT_EQ(found, Unpacked(file, nullptr, entries[0].address));
  }
}

TEST(PackedRecordReader, WalksAlongTheBlocksFindWhatTheRecordFileReads) {
  LoadedBook loaded((std::filesystem::temp_directory_path() / "reader_walk.doc").string(), 600);
  CLFile* file = loaded.db.Table(kTransactionTable);
  std::vector<std::uint32_t> addresses;
  for (const KeyEntry& entry : KeyEntries(file->Key(0))) addresses.push_back(entry.address);
  ASSERT_EQ(addresses.size(), loaded.book.size());
  ExpectWalksReadAsTheRecordFile(file, addresses);

  // Rewrites longer than their room move records out of their blocks' order; deletions
  // close the gaps behind them.
  for (std::size_t i = 5; i < addresses.size(); i += 37) {
    Bytes data = TransactionData(loaded.book[i]);
    PutText(At(data, kTransactionTable, TransactionFields::Description), std::string(150 + i % 50, 'y'));
    file->SetCurrentSlot(addresses[i]);
    ASSERT_EQ(file->Write(data.data(), kWriteWhole, false, 0, 0), noErr);
  }
  std::vector<std::uint32_t> kept;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (i % 53 != 11) {
      kept.push_back(addresses[i]);
      continue;
    }
    file->SetCurrentSlot(addresses[i]);
    ASSERT_EQ(file->Delete(), noErr);
  }
  file->SetCurrentSlot(0);
  ExpectWalksReadAsTheRecordFile(file, kept);
}

}  // namespace
