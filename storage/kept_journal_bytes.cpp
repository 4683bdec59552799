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
  if (gFastPaths.storage && mPieceBytes == kPieceBytes) {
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

void CKeptJournalBytes::DropFront(std::size_t count) {
  if (count >= Size()) return Clear();
  std::size_t whole = 0;  // the pieces dropped whole
  while (count >= mPieces[whole]->size() && mPieces[whole].get() != mLast) count -= mPieces[whole++]->size();
  for (std::size_t i = 0; i < whole; ++i) Release(std::move(mPieces[i]));
  mPieces.erase(mPieces.begin(), mPieces.begin() + std::ptrdiff_t(whole));
  std::vector<unsigned char>& first = *mPieces.front();
  first.erase(first.begin(), first.begin() + std::ptrdiff_t(count));  // within its capacity: never moved
  mBefore = 0;
  for (const auto& piece : mPieces) {
    if (piece.get() != mLast) mBefore += piece->size();
  }
}

void CKeptJournalBytes::Release(BytePiece piece) {
  // Back to the spare pieces, where it was taken from, so that the next appends take it
  // again instead of fresh pages.
  if (gFastPaths.storage && mPieceBytes == kPieceBytes) spare_pieces::Give(std::move(piece));
}

void CKeptJournalBytes::Clear() {
  while (mPieces.size() > 1) {
    Release(std::move(mPieces.back()));
    mPieces.pop_back();
  }
  if (!mPieces.empty()) mPieces.front()->clear();
  mLast = mPieces.empty() ? nullptr : mPieces.front().get();
  mBefore = 0;
}
