// The journal's kept bytes in pieces: a record goes whole into the last piece while it
// fits in the piece's capacity, so appending never moves what is kept.
#include "storage/kept_journal_bytes.h"

#include <algorithm>

#include "storage/storage_fast_paths.h"

CKeptJournalBytes::CKeptJournalBytes(std::size_t pieceBytes) : mPieceBytes(pieceBytes) {}

std::vector<unsigned char>& CKeptJournalBytes::NewPieceFor(std::size_t room) {
  if (mLast) {
    std::vector<unsigned char>& last = *mLast;
    if (last.empty()) {
      last.reserve(std::max(mPieceBytes, room));
      return last;
    }
    mBefore += last.size();
  }
  if (gStorageFastPaths && mPieceBytes == kPieceBytes) {
    mPieces.push_back(spare_pieces::Take(room));
  } else {
    mPieces.push_back(std::make_unique<std::vector<unsigned char>>());
    mPieces.back()->reserve(std::max(mPieceBytes, room));
  }
  mLast = mPieces.back().get();
  return *mLast;
}

std::span<const unsigned char> CKeptJournalBytes::RunAt(std::size_t offset, std::size_t limit) const {
  for (const auto& piece : mPieces) {
    if (offset < piece->size()) {
      return {piece->data() + offset, std::min(piece->size() - offset, limit)};
    }
    offset -= piece->size();
  }
  return {};
}

void CKeptJournalBytes::Clear() {
  // The pieces past the first go back to the spare pieces, where they were taken from, so
  // that the next appends take them again instead of fresh pages.
  const bool giveBack = gStorageFastPaths && mPieceBytes == kPieceBytes;
  while (mPieces.size() > 1) {
    if (giveBack) spare_pieces::Give(std::move(mPieces.back()));
    mPieces.pop_back();
  }
  if (!mPieces.empty()) mPieces.front()->clear();
  mLast = mPieces.empty() ? nullptr : mPieces.front().get();
  mBefore = 0;
}
