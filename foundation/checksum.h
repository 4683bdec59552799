// SignedAdler32: the check value of database blocks, of the content of resource lists and of
// the server wire trailer. It differs from RFC 1950 Adler-32 in that bytes add as signed
// values and the length is cut to 16 bits; stored values depend on it bit for bit.
#pragma once

#include <cstdint>

// The checksum of the first (length mod 65,536) bytes at data, continued from start (its
// low half the running sum, its high half the sum of sums). A null data gives 1; a length
// cut to 0 gives start. Equals Adler-32 when start is 1 and every byte is below 0x80.
std::uint32_t SignedAdler32(std::uint32_t start, const void* data, std::uint32_t length);

// SignedAdler32 of the data with the 4 bytes at wordOffset read as word instead (a block
// check sums the block with its own check field replaced), without copying the data. A
// null word, or one that does not lie within the summed length, replaces nothing.
std::uint32_t SignedAdler32Replacing(std::uint32_t start, const void* data, std::uint32_t length,
                                     std::uint32_t wordOffset, const unsigned char* word);

// SignedAdler32Replacing of the length bytes at data while they are copied to to (which
// does not overlap them), each read once. With a null data nothing is copied.
std::uint32_t SignedAdler32Copying(std::uint32_t start, void* to, const void* data, std::uint32_t length,
                                   std::uint32_t wordOffset, const unsigned char* word);
