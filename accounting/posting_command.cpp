/*
 * Takes a posting run from its checks to its closing messages. PostSelectedTransactions locks the
 * selection, screens it unless the mode is silent, then posts slice by slice, here or through the
 * server. Every slice moves the same position on and adds to the same held and locked counts and
 * message list. The selection is unlocked before EndPostingRun turns the counts into messages,
 * announces the changed tables and shows what was gathered.
 */
#include "accounting/posting_command.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "accounting/last_posting_time.h"
#include "accounting/periods.h"
#include "accounting/posted_transactions_chore.h"
#include "accounting/posting_services.h"
#include "accounting/progressive_posting.h"
#include "accounting/reference_numbers.h"
#include "foundation/app_flags.h"
#include "foundation/base64.h"
#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "foundation/server_op_codes.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"

namespace {

constexpr std::int16_t kPostingProgressMessage = 12;
constexpr int kStockTransferJournal = 6;
constexpr std::int32_t kRefreshOnly = 1001;

const char* const kLockedMessage = "Sorry, You can not post the transactions at this time";
const char* const kLockedDetail = "Another user has exclusive write access to some of the transactions.";

// What the pre-scan counts.
struct SPreScan {
  std::int32_t posted = 0;
  std::int32_t held = 0;
  std::int32_t orders = 0;
  std::int32_t locked = 0;
  bool stockTransfer = false;
};

// The counts overlap: a transaction on hold in a locked period adds to both held and locked. One
// record attached to the selection is reused, so trans holds whatever ReadCurrent last loaded.
SPreScan PreScan(CSelection& selection) {
  SPreScan counts;
  Owned<CRecord> record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(&selection);
  CTransaction& trans = static_cast<CTransaction&>(*record);
  CPeriods* periods = CPeriods::Installed();
  for (selection.GoToFirst(); !selection.EndSelection(); selection.NextRecord()) {
    // An unreadable record enters none of these counts, though it is still part of the selection's
    // Count.
    if (trans.ReadCurrent() != noErr) continue;
    const std::uint16_t type = trans.TypeCode();
    if (trans.IsPosted()) ++counts.posted;
    if (trans.IsOnHold()) ++counts.held;
    if (type == TwoCharCode('P', 'O') || type == TwoCharCode('Q', 'U') || type == TwoCharCode('S', 'O')) ++counts.orders;
    if (periods && periods->IsLockedPeriod(std::int16_t(RawField16(trans, TransactionFields::Period)))) ++counts.locked;
    // The journal kind lies in bits 8 to 10 of Flags: 0x0600 shifted right by 8 is 6, which the
    // mask 7 keeps.
    if (type == TwoCharCode('J', 'N') &&
        int((RawField32(trans, TransactionFields::Flags) >> 8) & 7) == kStockTransferJournal) {
      counts.stockTransfer = true;
    }
  }
  return counts;
}

Owned<CSelection> CloneOf(CSelection& selection) {
  return Owned<CSelection>(static_cast<CSelection*>(selection.Clone()));
}

// The arguments always go in as count, a, b, so a format must use them in that order; those it
// does not name are ignored. The text is cut at 255 characters.
std::string Format(const char* format, std::int32_t count, const char* a, const char* b = "") {
  char text[256];
  std::snprintf(text, sizeof text, format, int(count), a, b);
  return text;
}

// Steps 2.1 to 2.3; false refuses the run (with its message shown). counts gets the
// pre-scan's counts.
bool ScreenAndConfirm(CSelection& selection, std::int32_t mode, std::int32_t count, SPreScan& counts) {
  counts = PreScan(selection);
  // The permission is asked for only when the scan met a stock-transfer journal, since asking
  // shows its own refusal.
  if (counts.stockTransfer && !PostingServices().MayTransferStock()) return false;
  if (gHelperScript && gHelperScript->HasHandler("AllowPostTransactions")) {
    Owned<CSelection> clone = CloneOf(selection);
    if (!gHelperScript->AllowPostTransactions(*clone)) return false;
  }
  std::string question;
  // With 2 of 5 already posted the user is asked about the rest; with 5 of 5 the next branch
  // refuses. The orders test further down is reached only when nothing is posted.
  if (counts.posted > 0 && counts.posted < count) {
    question = Format("%d of the transactions %s already posted. Do you want to go ahead and post the unposted "
                      "transactions?",
                      counts.posted, counts.posted == 1 ? "is" : "are");
  } else if (counts.posted > 0) {
    const std::string text =
        std::string("The highlighted transaction") + (counts.posted == 1 ? " is" : "s are") + " already posted";
    DoAlert(text.c_str(), "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  } else if (counts.orders > 0) {
    DoAlert("Can't post orders or quotes. Please just select unposted transactions.", "", 1, nullptr, kDefaultButtons,
            nullptr, nullptr, 0);
    return false;
  } else {
    question = "Are you sure you want to post the highlighted transactions?";
  }
  // kPostScreened leaves here: the refusals above applied to it, but the question is never shown.
  if (mode != kPostInteractively) return true;
  // With nobody to answer, a clean selection counts as confirmed, while one holding any posted
  // transaction is refused.
  if (HeadlessFlag) return counts.posted == 0;
  const std::string detail = Format("%d transaction(s) selected for posting.", count, "");
  return DoAlert(question.c_str(), detail.c_str(), 0, nullptr, "Post", "Cancel", nullptr, 0) == 1;
}

// A "message" reply of this length or more is no message the server can have meant.
constexpr std::size_t kLongestSliceMessageHex = 512;

// A missing or non-numeric value gives 0. For "index" that means position 0, which the posting
// loop takes as no progress and ends on.
std::int32_t ReplyNumber(const ServerParams& reply, const char* name) {
  const auto found = reply.find(name);
  return found == reply.end() ? 0 : std::int32_t(std::strtol(found->second.c_str(), nullptr, 10));
}

// One slice on a server document: the server posts from position on and answers the new
// position, the counters and the slice's message; the number posted, or -1 when the
// request failed (the run ends).
std::int32_t PostSliceOnServer(CSelection& selection, std::int32_t& position, std::uint32_t& held,
                               std::uint32_t& locked, std::int32_t cancelSequence, PostingMessages& messages) {
  const std::string initials = PostingServices().PostingUserInitials();
  const CPeriods* periods = CPeriods::Installed();
  // position, held and locked are sent as totals so far, because the reply's values replace them.
  // Without installed periods "#allowLocked" is sent as 0.
  const OrderedServerParams params = {
      {"post_sel", std::to_string(selection.ServerIdForRequest())},
      {"index", std::to_string(position)},
      {"held", std::to_string(held)},
      {"inlocked", std::to_string(locked)},
      {"cancelSeq", std::to_string(cancelSequence)},
      {"timeout", std::to_string(kPostingSliceMilliseconds)},
      {"#postedby", HexEncodeBytes(initials.data(), initials.size())},
      {"#allowLocked", periods && periods->LockExempt() ? "1" : "0"},
  };
  ServerParams reply;
  // Returning here leaves position and both counters as they were, so the run reports what earlier
  // slices achieved.
  if (!ReferenceServices().ServerRequestInOrder(kServerOpPostSlice, params, &reply)) return -1;
  locked = std::uint32_t(ReplyNumber(reply, "inlocked"));
  held = std::uint32_t(ReplyNumber(reply, "held"));
  position = ReplyNumber(reply, "index");
  const std::string& message = reply["message"];
  // The length is that of the hex text, two digits a byte, so 510 digits (255 bytes) still pass
  // and 512 do not. An overlong message is dropped, but the slice's counters stand.
  if (message.size() >= kLongestSliceMessageHex) {
    LogMessage("[ERROR] overlength response");
  } else if (!message.empty()) {
    messages.push_back({HexToString(message.c_str()), std::int16_t(ReplyNumber(reply, "alert"))});
  }
  return ReplyNumber(reply, "numPosted");
}

// count is the size of the whole run, not the number skipped: one skipped out of five still uses
// the counted wording, "1 of the selected transactions was ...". several must take a number and
// then the verb twice.
void ReportSkipped(PostingMessages& messages, std::int32_t count, std::uint32_t skipped, const char* single,
                   const char* several) {
  if (skipped == 0) return;
  if (count == 1) {
    messages.push_back({single, kPostingAlertError});
    return;
  }
  const char* verb = skipped == 1 ? "was" : "were";
  messages.push_back({Format(several, std::int32_t(skipped), verb, verb), kPostingAlertError});
}

void QueuePostedReport(CSelection& selection) {
  if (!PostedReportWanted()) return;
  Owned<CSelection> posted = CloneOf(selection);
  // A Pascal string: the length byte 1, then the letter. The search gets its address, so it must
  // outlive the call.
  const Str255 status = {1, 'P'};
  posted->Search(kSearchNarrow, TransactionFields::Status, kRelationEqual, std::intptr_t(status));
  // The chore takes over the clone, so the report does not depend on the caller's selection
  // staying alive.
  PostingServices().AddChore(std::make_unique<CPostedTransactionsChore>(std::move(posted)));
}

void AnnounceChanges() {
  if (HeadlessFlag) return;
  MPostingServices& services = PostingServices();
  services.NotifyTablesChanged(kTransactionTable, 0);
  services.NotifyTablesChanged(kJobSheetTable, 0);
  for (std::int16_t table : {kNameTable, kLedgerTable, kProductTable, kJobTable}) {
    services.NotifyTablesChanged(table, kRefreshOnly);
  }
}

void ShowMessages(const PostingMessages& messages) {
  for (const SPostingMessage& message : messages) {
    // The first line break parts the headline from the detail, as in kLockConflict; a text without
    // one is all headline.
    const std::size_t split = message.text.find('\n');
    const std::string text = message.text.substr(0, split);
    const std::string detail = split == std::string::npos ? "" : message.text.substr(split + 1);
    // Lock conflicts and damage are shown at once; every other kind, including 0 from a reply
    // without "alert", goes through the services.
    if (message.kind == kPostingAlertLockConflict) {
      AlertLockedRecord(text.c_str(), detail.c_str(), 0);
    } else if (message.kind == kPostingAlertDamage) {
      DoAlert(text.c_str(), detail.c_str(), 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    } else {
      PostingServices().PostAlertChore(text, detail);
    }
  }
}

}  // namespace

bool PostSelectedTransactions(CSelection& selection, std::int32_t mode, std::int32_t cancelSequence) {
  if (!selection.LockSelection()) {
    AlertLockedRecord(kLockedMessage, kLockedDetail, 0);
    return false;
  }
  // From here on each way out must unlock the selection: the refusal below does so itself, the
  // others after the loop.
  selection.Tabularise();
  const std::int32_t count = selection.Count();
  SPreScan counts;
  // A silent run skips the scan too, so counts stays zero and the progress range below is the full
  // count.
  if (mode != kPostSilently && !ScreenAndConfirm(selection, mode, count, counts)) {
    selection.UnlockSelection();
    return false;
  }
  const bool progress = count > 1;
  if (progress) {
    StartProgress(kPostingProgressMessage, count - counts.locked - counts.held - counts.posted, 0);
    gProgress->mStoppable = mode != kPostSilently;
  }
  std::int32_t position = 0;
  std::uint32_t held = 0;
  std::uint32_t locked = 0;
  std::int32_t posted = 0;
  PostingMessages messages;
  while (position < count) {
    const std::int32_t before = position;
    // On a server document the server posts each slice on its own copy.
    const std::int32_t slice =
        selection.IsServerSelection()
            ? PostSliceOnServer(selection, position, held, locked, cancelSequence, messages)
            : PostTransactions_Progressive(selection, position, held, locked, cancelSequence,
                                           kPostingSliceMilliseconds, messages);
    // A failed slice ends the loop but not the run: earlier slices stay counted and EndPostingRun
    // still follows.
    if (slice < 0) break;
    posted += slice;
    // A slice that refused everything it reached still moves on; one that cannot move (or a
    // server that answers no further position) ends the run.
    if (position <= before) break;
    if (progress) {
      gProgress->SetValue(position);
      // Stop is looked at between slices, so what the finished slices posted remains posted.
      if (gProgress->mStop) break;
    }
  }
  if (progress) EndProgress();
  selection.UnlockSelection();
  SPostingCounts run;
  run.count = count;
  run.posted = posted;
  run.held = held;
  run.locked = locked;
  run.messages = std::move(messages);
  EndPostingRun(run, &selection);
  // One skipped or refused transaction makes this false; an empty selection that gets this far
  // gives true, as 0 equals 0.
  return posted == count;
}

bool PostedReportWanted() { return gHelperScript && gHelperScript->HasHandler("PostedTransactions"); }

// Adds the skipped transactions' messages to run.messages after those of the slices, so they are
// shown last. The time stamp and the report need at least one posted transaction; the change
// notices do not.
void EndPostingRun(SPostingCounts& run, CSelection* selection) {
  if (run.posted > 0) TouchLastPostingTime();
  if (run.posted > 0 && selection) QueuePostedReport(*selection);
  ReportSkipped(run.messages, run.count, run.held, "The transaction was on hold so it was not posted.",
                "%d of the selected transactions %s on hold and %s not posted.");
  ReportSkipped(run.messages, run.count, run.locked, "The transaction was in a locked period so it was not posted.",
                "%d of the selected transactions %s in a locked period and %s not posted.");
  AnnounceChanges();
  ShowMessages(run.messages);
}
