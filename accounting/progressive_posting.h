// Progressive posting: the transactions of a selection posted on a local document one
// slice at a time. A slice is one database transaction of kind 25 that works on from a
// position and returns once a transaction's handling ends past the slice length, or at the
// end of the selection. Each transaction is refused (unposted and untouched) or posted
// whole: every check that can refuse it runs before its first effect.
//
// Per transaction: skip rules (posted, held, locked period, orders and quotes), detail
// validation and stock-journal re-costing, the system lines, the name, account, job and
// balance checks, then the effects: names and aging, ledgers with the P&L carry, items and
// stock, jobs, stock valuation, completion of Type and Status, and the write (posting_slice.h;
// the posting of transactions as an import writes them: posting_as_written.h).
#pragma once

#include <cstdint>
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
