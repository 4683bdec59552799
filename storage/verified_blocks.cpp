#include "storage/verified_blocks.h"

#include <algorithm>

void CVerifiedBlocks::Note(std::uint64_t offset, std::uint32_t blockSize, std::uint32_t check,
                           const SignedAdler32Runs& runs) {
  if (blockSize != mBlockSize) {
    mBlocks.clear();
    mBlockSize = blockSize;
  }
  const bool fits = blockSize != 0 && runs.start == 0 && runs.length == blockSize &&
                    blockSize <= kRuns * SignedAdler32Runs::kRunBytes && offset % blockSize == 0;
  if (!fits) {
    Forget(offset, blockSize);
    return;
  }
  const std::uint64_t number = offset / blockSize;
  if (number >= mBlocks.size()) mBlocks.resize(number + 1);
  Known& known = mBlocks[number];
  known.check = check;
  std::copy(runs.bytes, runs.bytes + kRuns, known.bytes);
  std::copy(runs.weighted, runs.weighted + kRuns, known.weighted);
  known.known = true;
}

void CVerifiedBlocks::Forget(std::uint64_t offset, std::uint64_t count) {
  if (count == 0 || mBlocks.empty()) return;
  const std::uint64_t end = std::min<std::uint64_t>((offset + count - 1) / mBlockSize + 1, mBlocks.size());
  for (std::uint64_t number = offset / mBlockSize; number < end; ++number) mBlocks[number].known = false;
}

void CVerifiedBlocks::ForgetFrom(std::uint64_t offset) {
  if (mBlocks.empty()) return;
  const std::uint64_t first = offset / mBlockSize;
  if (first < mBlocks.size()) mBlocks.resize(first);
}

bool CVerifiedBlocks::Find(std::uint64_t offset, std::uint32_t blockSize, std::uint32_t* check,
                           SignedAdler32Runs* runs) const {
  if (blockSize != mBlockSize || blockSize == 0 || offset % blockSize != 0) return false;
  const std::uint64_t number = offset / blockSize;
  if (number >= mBlocks.size() || !mBlocks[number].known) return false;
  const Known& known = mBlocks[number];
  *check = known.check;
  *runs = SignedAdler32Runs{};
  runs->length = blockSize;
  std::copy(known.bytes, known.bytes + kRuns, runs->bytes);
  std::copy(known.weighted, known.weighted + kRuns, runs->weighted);
  return true;
}
