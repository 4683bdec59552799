// The posting of transactions as an import writes them (posting_slice.h's checks and effects,
// the ledgers gathered and written once a slice). Used by the transaction import's pass that
// writes and posts.
#pragma once

#include <cstdint>
#include <memory>

#include "accounting/progressive_posting.h"

class CSelection;
class CSubFile;
class CTransaction;

// The posting of transactions as they are written (an import that posts what it writes):
// each is posted just before its first write (then written once, already posted) or, where
// its posting needs it stored, just after it, from the lines it is written with instead of
// lines read back, by the same checks, skip rules and effects as a progressive slice; the
// ledgers its lines post into are gathered and each written once a slice (a slice ends once
// a transaction's handling ends past the slice length, and at Finish). The caller's
// database transaction holds what it writes with the posting's.
class CPostingAsWritten {
 public:
  // written: the selection the transactions are written through.
  explicit CPostingAsWritten(CSelection& written);
  ~CPostingAsWritten();
  CPostingAsWritten(const CPostingAsWritten&) = delete;
  CPostingAsWritten& operator=(const CPostingAsWritten&) = delete;

  // Posts the transaction just written, the selection's current record, whose lines are
  // rows as written (rewritten when the posting changes them); whether it was posted. A
  // refused or skipped transaction stays as written.
  bool PostCurrent(CSubFile& rows);

  // What PostBeforeWrite did.
  enum class EBeforeWrite { kPosted, kNotPosted, kAfterWrite };
  // Posts trans, about to be added through the selection with its lines rows, before its
  // first write where nothing its posting does needs it stored: sequence gets the
  // SequenceNumber the add will take, which its effects carry, and the answer says
  // whether it was posted (refused or skipped: trans as it was given); the caller then
  // adds trans and writes rows, each once. kAfterWrite, with nothing done: write it, then
  // PostCurrent. A refusal or skip comes before the posting sets any field of trans; one
  // stopped on the way (kNotPosted with the lock conflict message) gets back the fields it
  // sets, or with BV_POSTING_FAST_PATHS=0 its whole image as given. lines, when given, are
  // the detail records rows were just made from (the same bytes): a posting that only reads
  // the lines reads them in place of the rows' bytes (BV_POSTING_FAST_PATHS), leaving both.
  EBeforeWrite PostBeforeWrite(CTransaction& trans, CSubFile& rows, std::uint32_t& sequence,
                               CSubFile* lines = nullptr);
  // Ends the last slice; what the run counted.
  SPostingCounts Finish();

 private:
  // PostCurrent (unwritten null) or PostBeforeWrite (lines: what it was given).
  bool Post(CSubFile& rows, CTransaction* unwritten, std::int32_t sequence, CSubFile* lines);
  void EndSlice();
  struct SState;
  std::unique_ptr<SState> mState;
};
