// The kept journal bytes against a flat copy: records of every length appended into small
// pieces (some longer than a piece) read back as runs from any offset, and cleared.
#include "storage/kept_journal_bytes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "foundation/spare_pieces.h"
#include "storage/storage_fast_paths.h"

namespace {

TEST(KeptJournalBytesTest, RunsFromAnyOffsetReadBackWhatWasAppended) {
  std::mt19937 rng(2026);
  CKeptJournalBytes kept(100);
  for (int round = 0; round < 2; ++round) {
    std::vector<unsigned char> flat;
    std::vector<const unsigned char*> firstBytes;  // where each piece's first record lies
    for (int record = 0; record < 300; ++record) {
      const std::size_t length = record % 50 == 7 ? 250 : rng() % 60;  // now and then past a piece
      std::vector<unsigned char>& piece = kept.PieceFor(length);
      const unsigned char* before = piece.data();
      for (std::size_t i = 0; i < length; ++i) piece.push_back(static_cast<unsigned char>(rng()));
      if (piece.data() != before && before != nullptr) ADD_FAILURE() << "a piece moved at record " << record;
      flat.insert(flat.end(), piece.end() - std::ptrdiff_t(length), piece.end());
      ASSERT_EQ(kept.Size(), flat.size());
    }
    for (std::size_t limit : {1u, 7u, 64u, 1000u}) {
      for (std::size_t start : {std::size_t(0), std::size_t(99), flat.size() / 2, flat.size() - 1}) {
        std::vector<unsigned char> read;
        for (std::size_t at = start; at < flat.size();) {
          const std::span<const unsigned char> run = kept.RunAt(at, limit);
          ASSERT_FALSE(run.empty()) << at;
          ASSERT_LE(run.size(), limit);
          read.insert(read.end(), run.begin(), run.end());
          at += run.size();
        }
        EXPECT_TRUE(std::equal(read.begin(), read.end(), flat.begin() + std::ptrdiff_t(start), flat.end()))
            << "from " << start << " by " << limit;
      }
    }
    EXPECT_TRUE(kept.RunAt(flat.size(), 10).empty());
    kept.Clear();
    EXPECT_EQ(kept.Size(), 0u);
  }
}

// Dropping the first bytes anywhere (all of them, at a piece's end, inside a piece or inside
// the last) keeps the bytes after them as appended, and appends go on after them.
TEST(KeptJournalBytesTest, DroppedFrontBytesLeaveTheRestAsAppended) {
  std::mt19937 rng(7);
  CKeptJournalBytes kept(100);
  std::vector<unsigned char> flat;
  for (int round = 0; round < 40; ++round) {
    for (int record = 0; record < 12; ++record) {
      const std::size_t length = record == 5 ? 180 : rng() % 60;
      std::vector<unsigned char>& piece = kept.PieceFor(length);
      for (std::size_t i = 0; i < length; ++i) piece.push_back(static_cast<unsigned char>(rng()));
      flat.insert(flat.end(), piece.end() - std::ptrdiff_t(length), piece.end());
    }
    const std::size_t drop = round % 7 == 0 ? flat.size() : rng() % (flat.size() + 1);
    kept.DropFront(drop);
    flat.erase(flat.begin(), flat.begin() + std::ptrdiff_t(drop));
    ASSERT_EQ(kept.Size(), flat.size()) << round;
    std::vector<unsigned char> read;
    for (std::size_t at = 0; at < kept.Size();) {
      const std::span<const unsigned char> run = kept.RunAt(at, 1000);
      ASSERT_FALSE(run.empty());
      read.insert(read.end(), run.begin(), run.end());
      at += run.size();
    }
    ASSERT_EQ(read, flat) << round;
  }
}

// Pieces of the usual size come from the spare pieces while some are and go back to them
// when cleared (not with the switch off), a longer record's piece is its own, and the bytes
// read back alike either way.
TEST(KeptJournalBytesTest, PiecesAreTakenFromTheSparePiecesWhereSomeAre) {
  std::vector<BytePiece> before;  // other holders' spares, out of the way till the end
  while (spare_pieces::Count() > 0) before.push_back(spare_pieces::Take());
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast);
    StStorageFastPaths paths(fast);
    std::vector<BytePiece> made;
    for (int i = 0; i < 3; ++i) made.push_back(spare_pieces::Take());
    for (BytePiece& piece : made) spare_pieces::Give(std::move(piece));
    ASSERT_EQ(spare_pieces::Count(), 3u);
    CKeptJournalBytes kept;
    std::vector<unsigned char> flat;
    for (const std::size_t length : {std::size_t(700000), std::size_t(700000), std::size_t(1500000), std::size_t(10)}) {
      std::vector<unsigned char>& piece = kept.PieceFor(length);
      for (std::size_t i = 0; i < length; ++i) piece.push_back(static_cast<unsigned char>(i * 7 + length));
      flat.insert(flat.end(), piece.end() - std::ptrdiff_t(length), piece.end());
    }
    // The two first records a piece each (a mebibyte holds one), the long one a piece of its
    // own length, the last a piece after it: three spares taken.
    EXPECT_EQ(spare_pieces::Count(), fast ? 0u : 3u);
    std::vector<unsigned char> read;
    for (std::size_t at = 0; at < kept.Size();) {
      const std::span<const unsigned char> run = kept.RunAt(at, flat.size());
      read.insert(read.end(), run.begin(), run.end());
      at += run.size();
    }
    EXPECT_EQ(read, flat);
    // Cleared, the pieces of the usual size but the first (kept for the next) go back.
    kept.Clear();
    EXPECT_EQ(spare_pieces::Count(), fast ? 2u : 3u);  // off: the three were never taken
    std::vector<unsigned char>& again = kept.PieceFor(10);
    EXPECT_GE(again.capacity(), spare_pieces::kPieceBytes);
    EXPECT_EQ(spare_pieces::Count(), fast ? 2u : 3u);
    while (spare_pieces::Count() > 0) spare_pieces::Take();
  }
  for (BytePiece& piece : before) spare_pieces::Give(std::move(piece));
}

}  // namespace
