// The blocks of one mapped file whose bytes there are known: each block's check and the runs
// of its sum as the file holds them, noted when the block was copied out of the mapping with
// its check verified, or put into it with its check stamped or corrected, and forgotten when
// the block is written otherwise. A change of a few bytes of a known block copies those bytes
// alone out of the mapping (CMappedBlocks::ReadKnown) and corrects the check from the runs,
// instead of copying the whole block and summing it to verify it again. The file's stored
// check must still be the noted one when the block is read so: a block changed on disk behind
// the holder with its check field left as it was is not seen until the block is read whole.
//
// Blocks of up to two runs (11,104 bytes) are noted. Owned by CMappedBlocks, which forgets
// them all with its mapping; belongs to the holder's thread.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/checksum.h"

class CVerifiedBlocks {
 public:
  // The block of blockSize bytes at offset (a multiple of its size) holds, in the file, bytes
  // whose check is check and whose sum has these runs (start 0, the whole block). Runs of
  // another shape forget the block instead; a block size other than the one noted before
  // forgets every block.
  // Inline: every block the cache reads out of the mapping is noted.
  void Note(std::uint64_t offset, std::uint32_t blockSize, std::uint32_t check, const SignedAdler32Runs& runs) {
    const std::uint64_t number = offset >> mShift;
    if (blockSize != mBlockSize || runs.start != 0 || runs.length != blockSize || (offset & (blockSize - 1)) != 0 ||
        number >= mBlocks.size()) {
      NoteAnew(offset, blockSize, check, runs);
      return;
    }
    Known& known = mBlocks[number];
    known.check = check;
    known.bytes[0] = runs.bytes[0];
    known.bytes[1] = runs.bytes[1];
    known.weighted[0] = runs.weighted[0];
    known.weighted[1] = runs.weighted[1];
    known.known = true;
  }
  // Forgets the blocks that meet the count bytes at offset.
  void Forget(std::uint64_t offset, std::uint64_t count);
  // Forgets the blocks that reach offset or beyond (the file cut short there).
  void ForgetFrom(std::uint64_t offset);
  void Clear() { mBlocks.clear(); }
  // True, with its check and runs, when the block of blockSize bytes at offset is known.
  bool Find(std::uint64_t offset, std::uint32_t blockSize, std::uint32_t* check, SignedAdler32Runs* runs) const;

 private:
  // Note of a block of another size or shape, or beyond the blocks noted so far.
  void NoteAnew(std::uint64_t offset, std::uint32_t blockSize, std::uint32_t check, const SignedAdler32Runs& runs);

  static constexpr std::uint32_t kRuns = 2;
  struct Known {
    std::uint32_t check = 0;
    std::uint32_t bytes[kRuns] = {};
    std::uint32_t weighted[kRuns] = {};
    bool known = false;
  };
  std::uint32_t mBlockSize = 0;  // of the blocks noted: a power of two of at most kRuns runs
  std::uint32_t mShift = 0;      // its logarithm
  std::vector<Known> mBlocks;    // by block number
};
