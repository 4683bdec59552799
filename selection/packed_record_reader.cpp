#include "selection/packed_record_reader.h"

#include "storage/block_file.h"
#include "storage/record_file.h"
#include "storage/slot_manager.h"

CPackedRecordReader::CPackedRecordReader(CLFile* file) {
  if (!file->IsPacked()) return;
  mPackMan = static_cast<CPackMan*>(file->StorageManager());
  mBlockFile = mPackMan ? mPackMan->blockFile : nullptr;
  if (!mBlockFile) mPackMan = nullptr;
}

const unsigned char* CPackedRecordReader::Find(std::uint32_t recordAddress) {
  if (!mPackMan || !mPackMan->slotMap || !(recordAddress & kPackedAddressBit)) return nullptr;
  const std::uint32_t slot = PackedSlotOf(recordAddress);
  const std::uint32_t blockAddress = mPackMan->GetBlockAddrForSlot(slot);
  if (blockAddress == 0) return nullptr;
  if (blockAddress != mBlockAddress) {
    mBlock = mBlockFile->GetCachedBlock(blockAddress, &mVersion);
    mBlockAddress = blockAddress;
  }
  long offset = mPackMan->RecordOffset(slot, mVersion);
  if (offset < 0) {
    mPackMan->NoteRecordOffsets(mBlock, mVersion);
    offset = mPackMan->RecordOffset(slot, mVersion);
  }
  return offset < 0 ? nullptr : mBlock + offset;
}
