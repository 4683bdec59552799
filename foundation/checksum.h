// SignedAdler32: the check value of database blocks, of the content of resource lists and of
// the server wire trailer. It differs from RFC 1950 Adler-32 in that bytes add as signed
// values and the length is cut to 16 bits; stored values depend on it bit for bit.
#pragma once

#include <cstdint>

// The checksum of the first (length mod 65,536) bytes at data, continued from start (its
// low half the running sum, its high half the sum of sums). A null data gives 1; a length
// cut to 0 gives start. Equals Adler-32 when start is 1 and every byte is below 0x80.
std::uint32_t SignedAdler32(std::uint32_t start, const void* data, std::uint32_t length);

// A sum's runs: the bytes between two reductions (5,552 of them, the last run shorter) and
// what each run added to the two halves before its reduction, modulo 2^32. The halves wrap
// at 2^32 before they are reduced, so a sum's value alone does not say what a change of some
// of its bytes makes of it; its runs do, in steps proportional to the bytes changed.
struct SignedAdler32Runs {
  static constexpr std::uint32_t kRunBytes = 5552;
  static constexpr std::uint32_t kMaxRuns = 12;  // 65,535 bytes
  std::uint32_t start = 0;
  std::uint32_t length = 0;               // the bytes summed (cut to 16 bits); none kept while 0
  std::uint32_t bytes[kMaxRuns] = {};     // each run's bytes added as signed values
  std::uint32_t weighted[kMaxRuns] = {};  // each byte times how many of the run's b additions it is in
};

// SignedAdler32 of the data with the 4 bytes at wordOffset read as word instead (a block
// check sums the block with its own check field replaced), without copying the data. A
// null word, or one that does not lie within the summed length, replaces nothing. A
// non-null runs receives the sum's runs (its length 0 for a null data).
std::uint32_t SignedAdler32Replacing(std::uint32_t start, const void* data, std::uint32_t length,
                                     std::uint32_t wordOffset, const unsigned char* word,
                                     SignedAdler32Runs* runs = nullptr);

// SignedAdler32Replacing of the length bytes at data while they are copied to to (which
// does not overlap them), each read once. With a null data nothing is copied.
std::uint32_t SignedAdler32Copying(std::uint32_t start, void* to, const void* data, std::uint32_t length,
                                   std::uint32_t wordOffset, const unsigned char* word,
                                   SignedAdler32Runs* runs = nullptr);

// The sum that runs give, continued over the thenLength bytes at then (fewer than 5,552;
// none by default) as SignedAdler32 would continue it.
std::uint32_t SignedAdler32OfRuns(const SignedAdler32Runs& runs, const void* then = nullptr,
                                  std::uint32_t thenLength = 0);
// Corrects runs for the count summed bytes at offset having changed from those at before to
// those at after; bytes beyond the summed length are in no run and change nothing.
void ChangeSignedAdler32Runs(SignedAdler32Runs& runs, std::uint32_t offset, const void* before, const void* after,
                             std::uint32_t count);
// ChangeSignedAdler32Runs of a move down: the count bytes at offset replaced by the count bytes
// that followed them by shift (after[i] is before[shift + i], before holding count + shift old
// bytes). Where source and destination lie in one run, only the moved bytes' plain sum and
// the shift's ends are summed, not every byte twice.
void ShiftSignedAdler32Runs(SignedAdler32Runs& runs, std::uint32_t offset, const void* before, const void* after,
                            std::uint32_t count, std::uint32_t shift);
