/*
 * Reads the database file block by block in physical order and reports what does not fit together,
 * without writing to it. One pass judges the blocks themselves: it sorts them by header tag,
 * follows the logical numbers of each table from block to block and looks into the data blocks.
 * The other pass uses the blocks only to find records, then reads each one through its table and
 * seeks its keys. Both log findings as they meet them and count them for a closing summary, and
 * both can be cancelled between blocks.
 */
#include "admin/database_structure_checks.h"

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/byte_order.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/key_index.h"
#include "storage/file_system.h"
#include "storage/page_cache.h"
#include "storage/packed_record.h"
#include "storage/record_file.h"
#include "storage/slot_manager.h"

namespace {

// Tables whose block sequence is followed, numbers 0 to 30. A data block with a higher table
// number is reported as bad, so this has to cover each table the file can hold.
constexpr int kTableCount = 31;

// Good for one Run: the counters and the last block numbers are not reset, so a second Run would
// find each table's sequence starting over and report it.
class CBlockWalk {
 public:
  CBlockWalk(MDiagnosticFeedback& feedback, CFileSys& fileSystem)
      : mFeedback(feedback), mFileSystem(fileSystem), mLastBlock(kTableCount, -1) {}

  void Run() {
    CBlockFile& file = *mFileSystem.blockFile;
    const std::uint32_t size = file.BlockSize();
    std::uint32_t length = 0;
    file.GetEOF(&length);
    // Signed, so that a file shorter than one block gives -1 instead of wrapping: the loop is
    // skipped and the summary says 0 blocks. A partial block at the end is left out; 10000 bytes
    // in blocks of 4096 give last = 1, two blocks.
    const std::int64_t last = std::int64_t(length / size) - 1;
    mFeedback.SetProgressMax(std::uint32_t(last < 0 ? 0 : last));
    if (mFeedback.verbose) {
      mFeedback.LogDetail(FormatLine("block size is: %d", int(size)));
      mFeedback.batching = true;
    }
    std::vector<unsigned char> block(size);
    for (std::int64_t b = 0; b <= last; ++b) {
      // The offset cannot overflow: b is at most last, so the product stays below the file length,
      // which is itself a 32-bit number.
      if (file.ReadBytes(std::uint32_t(b) * size, block.data(), size) != noErr) return;
      Check(std::uint32_t(b), block.data(), size);
      mFeedback.SetProgress(std::uint32_t(b));
      if (mFeedback.IsCancelled()) {
        mFeedback.batching = false;
        mFeedback.Log("### Diagnostic cancelled ###");
        return;
      }
    }
    mFeedback.batching = false;
    if (mFeedback.verbose) {
      mFeedback.LogDetail(FormatLine("%d data blocks", mData));
      mFeedback.LogDetail(FormatLine("%d index blocks", mIndex));
      mFeedback.LogDetail(FormatLine("%d blob blocks", mBlob));
      mFeedback.LogDetail(FormatLine("%d aux blocks", mAux));
      mFeedback.LogDetail(FormatLine("%u unused bytes in data blocks", mUnused));
    }
    // Only findings that went through Bad count here. A disagreement over free bytes is logged
    // directly, so a walk that reports one can still end with "Blocks OK".
    if (mBad > 0)
      mFeedback.Log("Serious problems found - bad blocks. Please restore from latest backup.");
    else
      mFeedback.Log(FormatLine("Blocks OK, %d blocks checked", int(last + 1)));
  }

 private:
  // Faults in a block's tag or sequence beep; wrong slot numbers do not, since one block can give
  // a line for each of its slots. Headless runs stay silent.
  void Bad(const std::string& line, bool beep) {
    if (beep && !HeadlessFlag) SysBeep();
    mFeedback.Log(line);
    ++mBad;
  }

  // The number comes from a block header on disk and may lie outside the schema, so anything
  // without a name is shown as its number.
  std::string TableName(int table) const {
    const SchemaDescriptor* schema = mFileSystem.schema;
    if (!schema || table < 0 || table >= schema->tableCount || !schema->tables[table].name) return std::to_string(table);
    return PStrToString(schema->tables[table].name);
  }

  void Check(std::uint32_t b, const unsigned char* block, std::uint32_t size) {
    const BlockHeader header = DecodeBlockHeader(block);
    const bool verbose = mFeedback.verbose;
    // Only the two data tags leave the switch by break and go on to the sequence check. The others
    // return, because their header values mean something else: in a BLOB block they are the used
    // count and the next block.
    switch (header.tag) {
      case kSuperBlockTag:
        if (verbose)
          mFeedback.LogDetail(FormatLine("Block: %d, SUPER, numFiles: %d, numKeys: %d", int(b), int(mFileSystem.tableCount),
                                     int(mFileSystem.totalKeyCount)));
        return;
      case kIndexPageBlockTag: {
        ++mIndex;
        if (!verbose) return;
        std::string pages;
        const std::uint32_t page = kIndexPageSize;
        // One character for each whole page after the block header: X when the word at offset 12
        // of the page is 0xFFFFFFFF, a dot otherwise.
        for (std::uint32_t at = kBlockHeaderSize; at + page <= size; at += page)
          pages += ReadLittle32(block + at + 12) == 0xFFFFFFFFu ? 'X' : '.';
        mFeedback.LogDetail(FormatLine("Block: %d, INDEX, pages: %s", int(b), pages.c_str()));
        return;
      }
      case kResourceMapBlockTag:
        ++mBlob;
        if (verbose)
          mFeedback.LogDetail(FormatLine("Block: %d, BLOB, used: %d, next: %d", int(b), int(header.value2), int(header.value4)));
        return;
      case kApplDataBlockTag:
      case kAuxApplDataBlockTag:
        ++mAux;
        if (verbose) mFeedback.LogDetail(FormatLine("Block: %d, %s", int(b), header.tag == kApplDataBlockTag ? "APPL" : "AUXAPPL"));
        return;
      case kFixedDataBlockTag:
        ++mData;
        CheckFixed(b, header, block, size);
        break;
      case kPackedDataBlockTag:
        ++mData;
        CheckPacked(b, header, block, size);
        break;
      default:
        Bad(FormatLine("Bad block type at block # %d", int(b)), true);
        return;
    }
    const int table = header.value2;
    // A table's blocks must appear in the file with logical numbers 0, 1, 2 and so on. The range
    // test comes first because it keeps the index inside mLastBlock.
    if (table >= kTableCount || std::int64_t(header.value4) != mLastBlock[std::size_t(table)] + 1)
      Bad(FormatLine("Missing Logical Block number in sequence for file %d", table), true);
    // The number found is kept even when it was wrong, so one gap gives one line: after 4, a block
    // 6 is reported and the following 7 passes.
    if (table < kTableCount) mLastBlock[std::size_t(table)] = std::int64_t(header.value4);
  }

  void CheckFixed(std::uint32_t b, const BlockHeader& header, const unsigned char* block, std::uint32_t size) {
    CLFile* file = mFileSystem.Table(std::int16_t(header.value2));
    CStorMan* manager = file ? file->StorageManager() : nullptr;
    // Without a manager the slots cannot be located, and a slot count of zero would divide by zero
    // below.
    if (!manager || manager->SlotsPerBlock() <= 0) return;
    const std::uint32_t perBlock = std::uint32_t(manager->SlotsPerBlock());
    for (std::uint32_t j = 0; j < perBlock; ++j) {
      // GetSlotAddr answers with a place in the file; the remainder turns it into an offset within
      // this block.
      const unsigned char* slot = block + manager->GetSlotAddr(b, j) % size;
      if (ReadLittle32(slot + kFreeOffset) != kRecordInUse) {
        mUnused += size / perBlock;
        continue;
      }
      const std::uint32_t stored = ReadLittle32(slot + kSlotOffset);
      // Slot numbers run on through the table's logical blocks: with 10 slots per block, slot 2 of
      // logical block 3 must hold 32. A block with a wrong logical number therefore reports its
      // used slots as well.
      const std::uint32_t expected = j + perBlock * header.value4;
      if (stored != expected)
        Bad(FormatLine("Incorrect slot number in file %d, LBN %d, %d != %d", int(header.value2), int(header.value4),
                   int(stored), int(expected)),
            false);
    }
  }

  void CheckPacked(std::uint32_t b, const BlockHeader& header, const unsigned char* block, std::uint32_t size) {
    const int table = header.value2;
    const std::string name = TableName(table);
    const bool verbose = mFeedback.verbose;
    if (verbose) mFeedback.LogDetail(FormatLine("Block: %d, PACKED_DATA, table: %s, LBN = %d", int(b), name.c_str(), int(header.value4)));
    std::uint32_t used = kPackedBlockStart;
    int records = 0;
    const TableDescriptor* descriptor =
        mFileSystem.schema && table < mFileSystem.schema->tableCount ? &mFileSystem.schema->tables[table] : nullptr;
    for (std::uint32_t at = kPackedBlockStart; at + kPackedHeaderSize <= size;) {
      const PackedHeader record = ReadPackedHeader(block + at);
      // Records lie end to end, so the first header that does not fit ends the scan. The lower
      // limit is tested while the length is still signed: a length of -8, once unsigned, would
      // wrap the sum to at - 8 and pass the size test, and a zero length would loop for ever.
      if (!IsPackedMagic(record.flags) || record.length < std::int16_t(kPackedHeaderSize) ||
          at + std::uint32_t(record.length) > size)
        break;
      ++records;
      used += std::uint32_t(record.length);
      if (verbose)
        mFeedback.LogDetail(FormatLine("%s slot: %d seq: %d size: %d rec: %s", name.c_str(), int(record.slot),
                                   int(record.sequenceNumber), int(record.length),
                                   descriptor ? PackedRecordAsText(*descriptor, block + at, std::size_t(record.length)).c_str()
                                              : ""));
      at += std::uint32_t(record.length);
    }
    // What is left after the block's start, which used already includes, the records and the end
    // word.
    const std::uint32_t free = size - used - kPackedEndWordSize;
    mUnused += free;
    if (verbose) mFeedback.LogDetail(FormatLine("%s records: %d, free bytes: %d", name.c_str(), records, int(free)));
    CLFile* file = mFileSystem.Table(std::int16_t(table));
    auto* manager = file ? dynamic_cast<CPackMan*>(file->StorageManager()) : nullptr;
    if (!manager) return;
    // The free map is asked by the block's byte address in the file, not by its number. It keeps
    // 16-bit counts, so the computed value is cut to 16 bits before the two are compared.
    const std::uint16_t kept = manager->GetFreeCountForBlock(b * size);
    if (std::uint16_t(free) != kept)
      mFeedback.Log(FormatLine("free bytes disagrees %d free vs %d in table", int(std::uint16_t(free)), int(kept)));
  }

  MDiagnosticFeedback& mFeedback;
  CFileSys& mFileSystem;
  // Last logical block number met for each table; -1 before the first, so that the first one
  // expected is 0.
  std::vector<std::int64_t> mLastBlock;
  int mBad = 0, mData = 0, mIndex = 0, mBlob = 0, mAux = 0;
  std::uint32_t mUnused = 0;
};

// Goes from records to keys: each record found in a data block is read through its table, and each
// of its indexed fields is looked up. The count in the summary is of lookups made, not of entries
// in the indexes.
class CIndexCheck {
 public:
  CIndexCheck(MDiagnosticFeedback& feedback, CFileSys& fileSystem) : mFeedback(feedback), mFileSystem(fileSystem) {}

  void Run() {
    CBlockFile& file = *mFileSystem.blockFile;
    const std::uint32_t size = file.BlockSize();
    std::uint32_t length = 0;
    file.GetEOF(&length);
    const std::uint32_t count = length / size;
    mFeedback.SetProgressMax(count);
    std::vector<unsigned char> block(size);
    for (std::uint32_t b = 0; b < count; ++b) {
      if (file.ReadBytes(b * size, block.data(), size) != noErr) return;
      const BlockHeader header = DecodeBlockHeader(block.data());
      if (header.tag == kFixedDataBlockTag) CheckFixedBlock(b, header);
      // Packed records have to be found by scanning the block's bytes, while the addresses of
      // fixed slots follow from the block number alone.
      if (header.tag == kPackedDataBlockTag) CheckPackedBlock(block.data(), size, header);
      if (mFeedback.IsCancelled()) {
        mFeedback.Log("### Diagnostic cancelled ###");
        return;
      }
      mFeedback.SetProgress(b + 1);
    }
    if (mErrors > 0)
      mFeedback.Log("Indexes are bad. Try Reindexing.");
    else
      mFeedback.Log(FormatLine("Indexes OK, %d keys checked", mKeys));
  }

 private:
  void CheckFixedBlock(std::uint32_t b, const BlockHeader& header) {
    CLFile* file = mFileSystem.Table(std::int16_t(header.value2));
    CStorMan* manager = file ? file->StorageManager() : nullptr;
    if (!manager) return;
    // Each slot is tried, in use or not; CheckRecord drops those whose read fails.
    for (std::int32_t j = 0; j < manager->SlotsPerBlock(); ++j)
      CheckRecord(*file, std::int16_t(header.value2), manager->GetSlotAddr(b, std::uint32_t(j)));
  }

  void CheckPackedBlock(const unsigned char* block, std::uint32_t size, const BlockHeader& header) {
    CLFile* file = mFileSystem.Table(std::int16_t(header.value2));
    if (!file) return;
    for (std::uint32_t at = kPackedBlockStart; at + kPackedHeaderSize <= size;) {
      const PackedHeader record = ReadPackedHeader(block + at);
      if (!IsPackedMagic(record.flags) || record.length < std::int16_t(kPackedHeaderSize) ||
          at + std::uint32_t(record.length) > size)
        break;
      // A packed record is addressed by its slot number with the top bit set, not by its place in
      // the block: slot 5 becomes 0x80000005. The keys hold the same form, which is why found can
      // be compared with address directly.
      CheckRecord(*file, std::int16_t(header.value2), record.slot | 0x80000000u);
      at += std::uint32_t(record.length);
    }
  }

  // The record at address, made current and read whole (its header included), then each
  // indexed field sought in its key with the record's address.
  void CheckRecord(CLFile& file, std::int16_t table, std::uint32_t address) {
    file.SetCurrentSlot(address);
    std::vector<unsigned char> image(std::size_t(file.RecordLength()), 0);
    if (file.ReadRecord(image.data() + kRecordHeaderBytes) != noErr) return;
    // ReadRecord fills in only what follows the header, so the header is rebuilt from the table's
    // position. Field offsets count from the start of the whole record and would point at the
    // wrong bytes without that space in front.
    RecordHeader header;
    header.Slot = file.CurrentSlot();
    header.SequenceNumber = file.CurrentSequenceNumber();
    header.FREE = kRecordInUse;
    WriteRecordHeader(image.data(), header);
    const TableDescriptor& descriptor = *file.Table();
    for (int i = 0; i < descriptor.fieldCount; ++i) {
      const FieldDescriptor& field = descriptor.fields[i];
      if (!field.IsIndexed()) continue;
      ++mKeys;
      CKey* key = file.Key(field.keyNumber);
      // The address is sought along with the value, because several records may share a value and
      // only the entry of this record will do.
      key->Seek(image.data() + field.offset, address);
      std::uint32_t found = 0, slotValue = 0;
      key->Here(&found, &slotValue);
      if (key->HasPosition() && found == address) continue;
      Str255 value = {0};
      schm_print(field, value, image.data() + field.offset);
      const std::string name = field.name ? PStrToString(field.name) : std::to_string(i);
      // A position on another record means that the index leads astray; no position means that the
      // seek ended without an entry. The top bit is masked off so that the log shows the plain
      // slot number.
      if (key->HasPosition())
        mFeedback.Log(FormatLine("key's record ptr %u for record = %u points to wrong block, file = %d, field = %s, val = %s",
                             unsigned(found & 0x7FFFFFFFu), unsigned(header.Slot), int(table), name.c_str(),
                             PStrToString(value).c_str()));
      else
        mFeedback.Log(FormatLine("missing key in record = %d, file = %d, field = %s, val = %s", int(header.Slot), int(table),
                             name.c_str(), PStrToString(value).c_str()));
      ++mErrors;
    }
  }

  MDiagnosticFeedback& mFeedback;
  CFileSys& mFileSystem;
  int mKeys = 0, mErrors = 0;
};

}  // namespace

void CheckIndexes(MDiagnosticFeedback& feedback, CFileSys& fileSystem) {
  // Without a block file there is nothing to read, and the feedback gets no line at all, not even
  // a summary.
  if (!fileSystem.blockFile) return;
  CIndexCheck(feedback, fileSystem).Run();
}

void WalkBlocks(MDiagnosticFeedback& feedback, CFileSys& fileSystem) {
  if (!fileSystem.blockFile) return;
  CBlockWalk(feedback, fileSystem).Run();
}
