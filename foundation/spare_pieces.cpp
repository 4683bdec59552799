#include "foundation/spare_pieces.h"

#include <algorithm>
#include <mutex>

namespace {

std::vector<BytePiece>& Spare() {
  static std::vector<BytePiece> spare;
  return spare;
}

// Taken and given under a lock: a piece is a mebibyte of work, the lock's cost nothing
// beside it, and no holder then needs to know which thread another runs on.
std::mutex& SpareLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

namespace spare_pieces {

BytePiece Take(std::size_t room) {
  if (room <= kPieceBytes) {
    const std::lock_guard<std::mutex> held(SpareLock());
    std::vector<BytePiece>& spare = Spare();
    if (!spare.empty()) {
      BytePiece piece = std::move(spare.back());
      spare.pop_back();
      return piece;
    }
  }
  auto piece = std::make_unique<std::vector<unsigned char>>();
  piece->reserve(std::max(room, kPieceBytes));
  return piece;
}

void Give(BytePiece piece) {
  if (!piece || piece->capacity() != kPieceBytes) return;
  piece->clear();
  const std::lock_guard<std::mutex> held(SpareLock());
  std::vector<BytePiece>& spare = Spare();
  if (spare.size() < kMostSpare) spare.push_back(std::move(piece));
}

std::size_t Count() {
  const std::lock_guard<std::mutex> held(SpareLock());
  return Spare().size();
}

}  // namespace spare_pieces
