#include "foundation/spare_pieces.h"

#include <algorithm>

namespace {

std::vector<BytePiece>& Spare() {
  static std::vector<BytePiece> spare;
  return spare;
}

}  // namespace

namespace spare_pieces {

BytePiece Take(std::size_t room) {
  std::vector<BytePiece>& spare = Spare();
  if (room <= kPieceBytes && !spare.empty()) {
    BytePiece piece = std::move(spare.back());
    spare.pop_back();
    return piece;
  }
  auto piece = std::make_unique<std::vector<unsigned char>>();
  piece->reserve(std::max(room, kPieceBytes));
  return piece;
}

void Give(BytePiece piece) {
  std::vector<BytePiece>& spare = Spare();
  if (!piece || piece->capacity() != kPieceBytes || spare.size() >= kMostSpare) return;
  piece->clear();
  spare.push_back(std::move(piece));
}

std::size_t Count() { return Spare().size(); }

}  // namespace spare_pieces
