/*
 * Keeps one entry per block number, for a single block size at a time. Entries exist only while
 * mBlockSize is a nonzero power of two, so Forget and ForgetFrom check for emptiness before
 * dividing by it.
 */
#include "storage/verified_blocks.h"

#include <algorithm>

void CVerifiedBlocks::NoteAnew(std::uint64_t offset, std::uint32_t blockSize, std::uint32_t check,
                               const SignedAdler32Runs& runs) {
  if (blockSize != mBlockSize) {
    mBlocks.clear();
    const bool usable = blockSize != 0 && (blockSize & (blockSize - 1)) == 0 &&
                        blockSize <= kRuns * SignedAdler32Runs::kRunBytes;
    mBlockSize = usable ? blockSize : 0;
    mShift = usable ? std::uint32_t(__builtin_ctz(blockSize)) : 0;
  }
  const bool fits = mBlockSize != 0 && runs.start == 0 && runs.length == blockSize && offset % blockSize == 0;
  if (!fits) {
    // After an unusable size the vector is empty, so this returns before any division by zero.
    Forget(offset, blockSize);
    return;
  }
  const std::uint64_t number = offset >> mShift;
  // Skipped blocks get entries that are not known; with this entry present, Note stores inline
  // instead of calling back here.
  if (number >= mBlocks.size()) mBlocks.resize(number + 1);
  Note(offset, blockSize, check, runs);
}

void CVerifiedBlocks::Forget(std::uint64_t offset, std::uint64_t count) {
  if (count == 0 || mBlocks.empty()) return;
  // With 4,096-byte blocks, 200 bytes at 4,000 end at byte 4,199, so blocks 0 and 1 are forgotten.
  const std::uint64_t end = std::min<std::uint64_t>((offset + count - 1) / mBlockSize + 1, mBlocks.size());
  for (std::uint64_t number = offset / mBlockSize; number < end; ++number) mBlocks[number].known = false;
}

void CVerifiedBlocks::ForgetFrom(std::uint64_t offset) {
  if (mBlocks.empty()) return;
  // A cut inside a block drops that block too.
  const std::uint64_t first = offset / mBlockSize;
  if (first < mBlocks.size()) mBlocks.resize(first);
}

bool CVerifiedBlocks::Find(std::uint64_t offset, std::uint32_t blockSize, std::uint32_t* check,
                           SignedAdler32Runs* runs) const {
  if (blockSize != mBlockSize || blockSize == 0 || (offset & (blockSize - 1)) != 0) return false;
  const std::uint64_t number = offset >> mShift;
  if (number >= mBlocks.size() || !mBlocks[number].known) return false;
  const Known& known = mBlocks[number];
  *check = known.check;
  *runs = SignedAdler32Runs{};
  runs->length = blockSize;
  std::copy(known.bytes, known.bytes + kRuns, runs->bytes);
  std::copy(known.weighted, known.weighted + kRuns, runs->weighted);
  return true;
}
