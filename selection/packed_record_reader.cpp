#include "selection/packed_record_reader.h"

#include "foundation/byte_order.h"
#include "selection/search_fast_paths.h"
#include "storage/block_file.h"
#include "storage/packed_record.h"
#include "storage/record_file.h"
#include "storage/slot_manager.h"

CPackedRecordReader::CPackedRecordReader(CLFile* file) {
  if (!file->IsPacked()) return;
  mPackMan = static_cast<CPackMan*>(file->StorageManager());
  mBlockFile = mPackMan ? mPackMan->blockFile : nullptr;
  if (!mBlockFile) mPackMan = nullptr;
  if (mPackMan) mBlockSize = mBlockFile->BlockSize();
}

const unsigned char* CPackedRecordReader::Find(std::uint32_t recordAddress) {
  if (!mPackMan || !mPackMan->slotMap || !(recordAddress & kPackedAddressBit)) return nullptr;
  const std::uint32_t slot = PackedSlotOf(recordAddress);
  const std::uint32_t blockAddress = mPackMan->GetBlockAddrForSlot(slot);
  if (blockAddress == 0) return nullptr;
  if (blockAddress != mBlockAddress) {
    // Read where it lies where the block file reads blocks so (no line filled for a walk
    // that only reads), else through a line.
    mBlock = mBlockFile->ViewBlock(blockAddress, &mVersion);
    mBlockAddress = blockAddress;
    mNext = kPackedBlockStart;
  }
  std::uint32_t length = 0;
  if (gFastPaths.search && PackedStepAt(mBlock, mBlockSize, mNext, length) == PackedWalkStep::kRecord &&
      ReadLittle32(mBlock + mNext + 4) == slot) {
    const unsigned char* record = mBlock + mNext;
    mNext += length;
    return record;
  }
  long offset = mPackMan->RecordOffset(slot, mVersion);
  if (offset < 0) {
    mPackMan->NoteRecordOffsets(mBlock, mVersion);
    offset = mPackMan->RecordOffset(slot, mVersion);
  }
  if (offset < 0) return nullptr;
  // A noted offset is of a record the block's walk found sound.
  mNext = std::uint32_t(offset) + ReadLittle16(mBlock + offset + 2);
  return mBlock + offset;
}
