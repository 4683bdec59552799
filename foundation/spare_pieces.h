// Spare pieces: byte vectors of a mebibyte's capacity that one holder of long-lived kept
// bytes has done with, taken up by the next, so that the memory of a long run of work is
// reused instead of fresh pages the kernel must fault in and zero. A year's import gives
// back its kept readings as its second pass goes past them, and the session journal's kept
// bytes of the same import take them. Any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

using BytePiece = std::unique_ptr<std::vector<unsigned char>>;

namespace spare_pieces {

// The capacity of a piece given and taken.
constexpr std::size_t kPieceBytes = std::size_t(1) << 20;
// The most pieces kept spare; more given are freed.
constexpr std::size_t kMostSpare = 8;

// An empty piece with room for at least room bytes without growing: a spare one when room
// is at most kPieceBytes and one is spare, else new.
BytePiece Take(std::size_t room = kPieceBytes);
// Keeps piece, emptied, as a spare when it has kPieceBytes of capacity and fewer than
// kMostSpare are spare; frees it otherwise.
void Give(BytePiece piece);
// The pieces spare now.
std::size_t Count();

}  // namespace spare_pieces
