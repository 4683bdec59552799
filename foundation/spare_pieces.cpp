#include "foundation/spare_pieces.h"

#include <algorithm>
#include <mutex>

#include "platform/thread_annotations.h"

namespace {

// Taken and given under a lock: a piece is a mebibyte of work, the lock's cost nothing
// beside it, and no holder then needs to know which thread another runs on. Constant
// initialised, so that it holds before any static constructor takes a piece.
CMutex sSpareLock;

std::vector<BytePiece>& Spare() REQUIRES(sSpareLock) {
  static std::vector<BytePiece> spare;
  return spare;
}

}  // namespace

namespace spare_pieces {

BytePiece Take(std::size_t room) {
  if (room <= kPieceBytes) {
    const CMutexLock held(sSpareLock);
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
  const CMutexLock held(sSpareLock);
  std::vector<BytePiece>& spare = Spare();
  if (spare.size() < kMostSpare) spare.push_back(std::move(piece));
}

std::size_t Count() {
  const CMutexLock held(sSpareLock);
  return Spare().size();
}

}  // namespace spare_pieces
