// Progressive posting: the transactions of a selection posted on a local document one
// slice at a time. A slice is one database transaction of kind 25 that works on from a
// position and returns once a transaction's handling ends past the slice length, or at the
// end of the selection. Each transaction is refused (unposted and untouched) or posted
// whole: every check that can refuse it runs before its first effect.
//
// Per transaction: skip rules (posted, held, locked period, orders and quotes), detail
// validation and stock-journal re-costing, the system lines, the name, account, job and
// balance checks, then the effects: names and aging, ledgers with the P&L carry, items and
// stock, jobs, stock valuation, completion of Type and Status, and the write.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSelection;
class CSubFile;
class CTransaction;

// A refusal, warning or note of a slice, with its alert kind (posting_services.h).
struct SPostingMessage {
  std::string text;
  std::int16_t kind = 0;
};
using PostingMessages = std::vector<SPostingMessage>;

// The slice length the posting command asks for (milliseconds).
constexpr std::int32_t kPostingSliceMilliseconds = 200;

// Posts one slice of selection (write-locked by the caller) from position, advancing it
// past every transaction handled; held and locked count the transactions skipped as on
// hold or in a locked period. Every refusal, warning and note of the slice is appended to
// messages in order. cancelSequence names the receipt or payment a reversal undoes (-1:
// none). Returns the number posted. A record-layer Exception ends the slice with the lock
// conflict message; the database transaction is ended on every path.
std::int32_t PostTransactions_Progressive(CSelection& selection, std::int32_t& position, std::uint32_t& held,
                                          std::uint32_t& locked, std::int32_t cancelSequence,
                                          std::int32_t sliceMilliseconds, PostingMessages& messages);

// The nesting of running posting slices (1 in the outermost).
std::int32_t PostingDepth();

// Type is "CRD", "CPC", "CRC" or "CPD" (letter case ignored).
bool IsDebtorCreditorPayment(const std::string& type);

// What a posting run counts: the transactions it reached, those it posted, those the skip
// rules passed over as on hold or in a locked period, and its messages in order.
struct SPostingCounts {
  std::int32_t count = 0;
  std::int32_t posted = 0;
  std::uint32_t held = 0;
  std::uint32_t locked = 0;
  PostingMessages messages;
};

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
