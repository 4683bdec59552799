// CKeptReadings: what the check pass of a transaction import read from each source line,
// kept for the import pass, which then takes a line whose bytes are unchanged from here
// instead of reading and converting its cells again. The transaction importer decides what
// may be kept and restores it (transaction_kept_reading.cpp); this unit holds the bytes.
//
// A reading is kept as the runs of bytes it changed in fixed images: the cleared
// transaction and name template (the references, taken from the first line of the check
// pass; a line whose cleared records differ from them, in either pass, is read as usual)
// and the blank line, with the fields it marked and the line's bytes as read. Runs are
// (offset: 2 bytes, length: 2 bytes, the bytes), little-endian, records being shorter than
// 64 KiB. The parts that most lines repeat (the marked fields) are kept once and shared
// while they come again. The bytes are kept in pieces of a mebibyte, never moved, each part
// within one; the import pass, which takes the readings in line order, gives the pieces it
// has gone past to the spare pieces (foundation/spare_pieces.h) for the session journal's
// kept bytes to take. Owned by the importer; main thread.
//
// A reading whose line the check pass finished and checked without a word may also hold the
// finished transaction and lines (their runs over the same references), which the import
// pass then writes as they are instead of finishing and checking them again; the importer
// decides which may (transaction_kept_reading.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/path_switches.h"
#include "foundation/spare_pieces.h"
#include "import/field_marks.h"

// On unless the environment says BV_IMPORT_CHECKED_REUSE=0 when the process starts or its
// state is reset (and only with the import's fast paths): the import pass writes the
// transactions the check pass finished and checked, kept with their readings, without
// finishing and checking them again.
using StImportCheckedReuse = StPathSwitch<&SFastPaths::importCheckedReuse>;
// On unless the environment says BV_IMPORT_LEAN_KEEPING=0 when the process starts or its
// state is reset (and only with the import's fast paths): a check pass that keeps finished
// transactions holds no copy of a line's reading while its transaction may be kept
// (transaction_kept_reading.cpp). The same books either way.
using StImportLeanKeeping = StPathSwitch<&SFastPaths::importLeanKeeping>;
// On unless the environment says BV_IMPORT_PASSED_READINGS=0 when the process starts or its
// state is reset: the pieces of the readings the import pass has gone past are given to the
// spare pieces as it goes, as the pieces of their bytes are, instead of at the import's end.
using StImportPassedReadings = StPathSwitch<&SFastPaths::importPassedReadings>;
// On unless the environment says BV_IMPORT_LINE_DIGESTS=0 when the process starts or its
// state is reset: a reading keeps a digest of its source line (KeepLine) instead of the
// line's bytes, which are most of a reading (a line of a three-line journal about 330 bytes
// of 530), so that a long file's readings stay under the cap and are not read again.
using StImportLineDigests = StPathSwitch<&SFastPaths::importLineDigests>;

// The digest of a line's bytes kept for it: its length (8 bytes, little-endian), then two
// 64-bit sums of its 8-byte words, each word taken in by a step that is one-to-one for any
// state (so that lines of one length that differ in one word always differ), with its own
// multiplier and rotation, and each sum mixed at the end.
constexpr std::size_t kLineDigestBytes = 24;
void DigestLine(std::span<const std::uint8_t> line, std::uint8_t (&digest)[kLineDigestBytes]);

// Appends to out the runs of bytes where now differs from reference (n bytes each). The
// same runs either way: the whole 64-byte chunks in one pass with AVX2 where the processor
// has it, else blocks that agree passed with memcmp (BV_IMPORT_FAST_PATHS=0 too).
void AppendChangedRuns(const std::uint8_t* reference, const std::uint8_t* now, std::size_t n,
                       std::vector<std::uint8_t>& out);
// Writes runs (as AppendChangedRuns made them) over target, which holds n bytes; false,
// target unchanged past the first bad run, when a run does not fit.
bool ApplyChangedRuns(std::span<const std::uint8_t> runs, std::uint8_t* target, std::size_t n);

class CKeptReadings {
 public:
  // Past this many bytes kept, later lines are not kept (they are read again).
  static constexpr std::size_t kByteLimit = std::size_t(256) << 20;

  // A part of the kept bytes: at is the piece's number times kPieceBytes plus the part's
  // place in the piece.
  struct SPart {
    std::uint32_t at = 0, length = 0;
  };
  // One line's reading; parts of Bytes().
  struct SReading {
    SPart line;      // the line's bytes as read
    SPart trans;     // runs over the transaction reference
    SPart name;      // runs over the name template reference
    SPart assigned;  // the transaction's assigned fields, 2 bytes each
    SPart givenName;
    SPart givenDetail;  // by map line, 8 bytes each
    SPart lines;     // each line: its key (4 bytes), its runs' length (4 bytes), the runs
    std::uint32_t lineValues = 0;
    // Set: trans and lines hold the transaction and lines as the check pass finished and
    // checked them (laid out as a reading's), and name and the marks are empty: a reading
    // takes no room for both.
    bool finished = false;
    // Set: line holds the line's digest (KeepLine), not its bytes.
    bool lineDigest = false;
  };
  // The readings are kept by line number in pieces as the bytes are, this many a piece.
  static constexpr std::size_t kPieceReadings = spare_pieces::kPieceBytes / sizeof(SReading);

  CKeptReadings() = default;
  CKeptReadings(const CKeptReadings&) = delete;
  CKeptReadings& operator=(const CKeptReadings&) = delete;

  // Forgets every reading and the references; the pieces are given back.
  void Clear();
  // Whether the cleared images equal the references, which the first call makes. A nonzero
  // nameCopy says that name holds the same bytes as at the last call with the same nameCopy
  // (a copy of one cleared image): its answer is then taken again, not compared; transCopy
  // says the same of trans.
  bool MatchesReferences(std::span<const std::uint8_t> trans, std::span<const std::uint8_t> name,
                         std::uint32_t nameCopy = 0, std::uint32_t transCopy = 0);
  // The same for the transaction alone, the name template left as it is; false before the
  // references are made.
  bool MatchesTransReference(std::span<const std::uint8_t> trans, std::uint32_t transCopy);
  std::span<const std::uint8_t> TransReference() const { return mTransReference; }
  std::span<const std::uint8_t> NameReference() const { return mNameReference; }
  // The blank line the lines' runs are taken over, made by the caller once.
  std::vector<std::uint8_t>& LineReference() { return mLineReference; }

  // Building the reading of source line `number` (1-based): Begin, the parts in any order,
  // then Finish, which keeps it; Begin is false when no more may be kept. A part longer than
  // a piece is not kept, nor then the reading.
  bool Begin();
  SPart Append(const void* bytes, std::size_t length);
  SPart AppendRuns(std::span<const std::uint8_t> reference, const std::uint8_t* now);
  // Append, or the last part appended so into the same slot when it holds the same bytes.
  SPart AppendShared(std::size_t slot, const void* bytes, std::size_t length);
  // AppendShared of the marked fields, 2 bytes each in ForEach's order; when they are the
  // marks last appended so into the slot, its part, without listing the fields again.
  SPart AppendMarks(std::size_t slot, const CFieldMarks& marks);
  // The lines' part, built a line at a time: AddLine adds a line's key, the length of its
  // runs and its runs over the line reference; AppendLines appends them as one part and
  // starts again.
  void AddLine(std::uint32_t key, const std::uint8_t* now);
  SPart AppendLines();
  // The line part of reading for the line's bytes: with the switch on its digest (and
  // reading.lineDigest set), else the bytes (Append).
  void KeepLine(SReading& reading, std::span<const std::uint8_t> line);
  // Keeps reading as source line number's (a reading with no line part is not kept).
  void Finish(std::uint32_t number, const SReading& reading);

  // The fields of a part of marks (as AppendMarks or AppendShared in slot made it, 2 bytes
  // a field) marked: worked out again only for another part than the slot's last, so that
  // marks most lines share are marked at once.
  const CFieldMarks& MarksOf(std::size_t slot, SPart part);
  // The reading kept of source line `number` whose bytes are `line` (or whose digest is
  // line's), or null (as for a reading before one Passed).
  const SReading* Find(std::uint32_t number, std::span<const std::uint8_t> line) const;
  std::span<const std::uint8_t> Bytes(SPart part) const {
    if (part.length == 0) return {};
    return {mPieces[part.at / kPieceBytes]->data() + part.at % kPieceBytes, part.length};
  }
  // The readings of the lines before reading's (line number's) are no longer asked for: the
  // pieces that hold only their parts, and those of only their readings, are given back.
  void Passed(std::uint32_t number, const SReading& reading);

 private:
  static constexpr std::size_t kPieceBytes = spare_pieces::kPieceBytes;
  // The piece to append length bytes to (a new one when the last has not the room); null
  // when length is more than a piece holds.
  std::vector<std::uint8_t>* PieceFor(std::size_t length);
  // Whether part lies in the last piece (where a part is shared, so that every part of a
  // reading lies in its first piece or after it).
  bool InLastPiece(SPart part) const;
  // Where the next byte appended to piece goes, as a part's at.
  std::uint32_t EndOf(const std::vector<std::uint8_t>& piece) const {
    return std::uint32_t((mPieces.size() - 1) * kPieceBytes + piece.size());
  }
  std::vector<BytePiece> mPieces;  // null: given back
  std::size_t mFirstHeld = 0;      // the pieces before it are given back
  bool mPartRefused = false;       // a part of the reading under way was not kept
  // The readings by line number (1-based), in pieces of kPieceReadings taken as the lines
  // reach them and never moved, so that a long file's readings are not copied and touched
  // again as they grow; each piece holds the readings up to its last kept one, a reading not
  // kept with an empty line part (a kept one never has).
  std::vector<BytePiece> mReadingPieces;  // null: given back, or none kept there
  std::size_t mFirstReadingHeld = 0;     // the reading pieces before it are given back
  std::vector<std::uint8_t> mTransReference, mNameReference, mLineReference;
  static constexpr std::size_t kSharedSlots = 3;
  SPart mShared[kSharedSlots];  // by AppendShared's slot: its last part
  // By slot: the marks of its last part when AppendMarks appended it.
  CFieldMarks mSharedMarks[kSharedSlots];
  bool mSharedAreMarks[kSharedSlots] = {};
  // By slot: the part MarksOf worked out last, and its marks.
  SPart mMarksPart[kSharedSlots];
  bool mHaveMarksPart[kSharedSlots] = {};
  CFieldMarks mPartMarks[kSharedSlots];
  std::vector<std::int16_t> mMarkedFields;  // AppendMarks' scratch
  std::vector<std::uint8_t> mLines;         // AddLine's
  bool mHaveReferences = false;
  // A copy number of the last comparison of an image, and its answer.
  struct SCopyAnswer {
    std::uint32_t copy = 0;
    bool matched = false;
    bool Matches(std::uint32_t now, std::span<const std::uint8_t> image, const std::vector<std::uint8_t>& reference);
  };
  SCopyAnswer mNameAnswer, mTransAnswer;
};
