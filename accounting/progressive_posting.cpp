/*
 * Posts the selected transactions one time-limited slice at a time. PostTransactions_Progressive
 * opens one database transaction, hands each cursor position to PostAtCursor and gathers the
 * effects in a shared SSlice, whose carry is booked before that transaction ends. A process-wide
 * counter, raised and lowered by StPostingDepth objects, tells other code how deeply slices are
 * nested.
 */
#include "accounting/progressive_posting.h"

#include <cctype>
#include <chrono>
#include <string>

#include "accounting/posting_services.h"
#include "accounting/posting_slice.h"
#include "accounting/stock_effects.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "records/selection.h"
#include "storage/session.h"

using namespace posting_slice;

namespace {

std::int32_t gPostingDepth = 0;
const ProcessStateReset kResetPostingDepth([] { gPostingDepth = 0; });

}  // namespace

StPostingDepth::StPostingDepth() { ++gPostingDepth; }

StPostingDepth::~StPostingDepth() { --gPostingDepth; }

std::int32_t PostingDepth() { return gPostingDepth; }

bool IsDebtorCreditorPayment(const std::string& type) {
  if (type.size() != 3) return false;
  std::string upper = type;
  // The cast matters because toupper is undefined for negative char values other than EOF.
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  return upper == "CRD" || upper == "CPC" || upper == "CRC" || upper == "CPD";
}

std::int32_t PostTransactions_Progressive(CSelection& selection, std::int32_t& position, std::uint32_t& held,
                                          std::uint32_t& locked, std::int32_t cancelSequence,
                                          std::int32_t sliceMilliseconds, PostingMessages& messages) {
  // Declared first, so it is destroyed last: the depth still counts this slice while the database
  // transaction ends.
  StPostingDepth depth;
  SSlice slice(selection);
  slice.cancelSequence = cancelSequence;
  slice.messages = &messages;
  std::int32_t posted = 0;
  {
    // Ended whatever happens inside; a slice the journal could not keep is a failure.
    StSessionTransaction transaction(kTransPostTransactions);
    BeginSlice(slice);
    const auto start = std::chrono::steady_clock::now();
    try {
      while (position < selection.Count()) {
        selection.SetCursor(position);
        bool skipped = false;
        const bool done = PostAtCursor(slice, selection, held, locked, skipped);
        // Reached only when PostAtCursor returns; an exception leaves position on the transaction
        // that failed.
        ++position;
        if (done) ++posted;
        // Skipped transactions bypass the clock, so a run of them cannot end the slice.
        if (skipped) continue;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Checked only between transactions: with a 200 ms limit, one that finishes at 350 ms is
        // kept whole and the slice stops after it.
        if (elapsed > std::chrono::milliseconds(sliceMilliseconds)) break;
      }
      PostReorderReminders(slice.reorder);
    } catch (const Exception& failure) {
      LogMessage("[ERROR] posting stopped: %s", failure.what());
      messages.push_back({kLockConflict, kPostingAlertLockConflict});
    }
    // What the transactions posted before a stop carry is carried too.
    try {
      CarryKept(slice);
    } catch (const Exception& failure) {
      LogMessage("[ERROR] posting stopped: %s", failure.what());
      // A failure here after one in the loop adds a second lock conflict message; posted still
      // returns the count reached.
      messages.push_back({kLockConflict, kPostingAlertLockConflict});
    }
  }
  return posted;
}
