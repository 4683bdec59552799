// The session journal's bytes kept in memory since its last good sync (CSession): records
// are appended whole into pieces that are filled and never moved, so that a long
// transaction's bytes (a year's import journals tens of megabytes before its one sync) are
// neither copied again as they grow nor take more memory than they hold. Pieces of the usual
// size are taken from the spare pieces where some are (foundation/spare_pieces.h: memory a
// year's import has done with), not with BV_STORAGE_FAST_PATHS=0.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "foundation/spare_pieces.h"

// Owns the pieces; the session that keeps them is their only user (main thread).
class CKeptJournalBytes {
 public:
  // pieceBytes: the least capacity of a piece (a record longer than that gets a piece of
  // its own length).
  explicit CKeptJournalBytes(std::size_t pieceBytes = kPieceBytes);
  CKeptJournalBytes(const CKeptJournalBytes&) = delete;
  CKeptJournalBytes& operator=(const CKeptJournalBytes&) = delete;

  // The piece to append a record of at most room bytes to: the last one while it has the
  // room left without growing, else a new one. The caller appends at most room bytes. The
  // last piece's room is asked of every record, so that answer is found here.
  std::vector<unsigned char>& PieceFor(std::size_t room) {
    if (mLast && mLast->capacity() - mLast->size() >= room) return *mLast;
    return NewPieceFor(room);
  }
  // The bytes kept in all.
  std::size_t Size() const { return mBefore + (mLast ? mLast->size() : 0); }
  // The kept bytes from offset (below Size) to the end of their piece, at most limit of
  // them.
  std::span<const unsigned char> RunAt(std::size_t offset, std::size_t limit) const;
  // Forgets the first count bytes (at most Size), the bytes after them kept as they were;
  // pieces left empty go as Clear lets them go. The last piece's later bytes move to its
  // start where count ends inside it.
  void DropFront(std::size_t count);
  // Forgets every byte; the first piece's memory is kept for the next, and the others of
  // the usual size go back to the spare pieces (not with BV_STORAGE_FAST_PATHS=0).
  void Clear();

  static constexpr std::size_t kPieceBytes = spare_pieces::kPieceBytes;

 private:
  // PieceFor when the last piece lacks the room.
  std::vector<unsigned char>& NewPieceFor(std::size_t room);
  // Lets a piece that holds no kept byte go.
  void Release(BytePiece piece);

  std::size_t mPieceBytes;
  std::vector<BytePiece> mPieces;
  std::vector<unsigned char>* mLast = nullptr;  // the last piece (null: none)
  std::size_t mBefore = 0;  // the bytes of every piece but the last
};
