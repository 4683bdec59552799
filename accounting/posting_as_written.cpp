#include "accounting/posting_as_written.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "accounting/gathered_ledgers.h"
#include "accounting/line_mirror.h"
#include "accounting/name_effects.h"
#include "accounting/posting_fast_paths.h"
#include "accounting/posting_services.h"
#include "accounting/posting_slice.h"
#include "accounting/stock_effects.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "records/field_numbers.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/sub_record.h"
#include "records/transaction.h"
#include "storage/schema.h"
#include "storage/session.h"

using namespace posting_slice;

namespace {

// Whether the transaction about to be added through selection, with its lines rows, can be
// posted before its first write: its SequenceNumber is the one the add takes (a local
// document, and nothing its posting does adds a transaction first) and nothing the posting
// does needs it stored. So it has lines (no pending allocations), none of them moves an
// item (no re-costing, automatic builds or stock valuation) and it is in the home currency
// (no system lines of the posting, no fix-up of a back-posted foreign transaction).
bool PostsBeforeWrite(CTransaction& trans, CSubFile& rows) {
  if (!IsLocalDocument() || rows.Count() == 0) return false;
  Str255 currency = {0};
  if (trans.GetCurrency(currency)[0] != 0) return false;
  // The item code's length byte read where it lies in the rows of one table, its field
  // found once for them.
  const CSubRecord* first = rows.SubRecord(1);
  const FieldDescriptor* code =
      gFastPaths.posting && first ? &CSubRecord::FieldOf(first->Table(), DetailFields::StockCode) : nullptr;
  for (std::int32_t i = 1; i <= rows.Count(); ++i) {
    const CSubRecord* line = rows.SubRecord(i);
    if (!line) return false;
    unsigned char length = 0;  // the stored code's length byte
    const std::size_t at = code ? std::size_t(code->offset - kRecordHeaderBytes) : 0;
    if (code && line->Table() == first->Table() && at + std::size_t(code->length) <= line->Data().size()) {
      length = line->Data()[at];
    } else {
      line->GetRawField(DetailFields::StockCode, &length, 1);
    }
    if (length != 0) return false;
  }
  return true;
}

// The fields of a transaction that posting it sets (the effects and the name effects). A
// transaction posted before its write is refused or skipped before any of them is set, so
// only one stopped on the way needs them back: they are what is kept of it.
constexpr std::int16_t kPostedFields[] = {TransactionFields::Aging,  TransactionFields::Gross,
                                          TransactionFields::ExchangeRate, TransactionFields::Type,
                                          TransactionFields::Status, TransactionFields::TimePosted,
                                          TransactionFields::PostedBy};

// Where the posted fields lie in a transaction's buffer, worked out once a layout instead of
// found again for each transaction.
class CPostedFields {
 public:
  // Each posted field's bytes, one after another in kept (sized once to hold them).
  void Keep(CTransaction& trans, std::vector<unsigned char>& kept) {
    Lay(trans);
    if (kept.size() < mBytes) kept.resize(mBytes);
    const unsigned char* data = trans.RecordData();
    std::size_t at = 0;
    for (const SPlace& place : mPlaces) {
      std::memcpy(kept.data() + at, data + place.offset, place.length);
      at += place.length;
    }
  }
  void GiveBack(CTransaction& trans, const std::vector<unsigned char>& kept) const {
    unsigned char* data = trans.RecordData();
    std::size_t at = 0;
    for (const SPlace& place : mPlaces) {
      std::memcpy(data + place.offset, kept.data() + at, place.length);
      at += place.length;
    }
  }

 private:
  // A field's place in the buffer (after the record header).
  struct SPlace {
    std::size_t offset = 0;
    std::size_t length = 0;
  };
  void Lay(CTransaction& trans) {
    const std::uint64_t generation = SchemaLayoutGeneration();
    if (mLaid && generation == mGeneration) return;
    mPlaces.clear();
    mBytes = 0;
    for (std::int16_t field : kPostedFields) {
      const FieldDescriptor& descriptor = trans.Field(field);
      mPlaces.push_back({std::size_t(descriptor.offset - kRecordHeaderBytes), std::size_t(descriptor.length)});
      mBytes += std::size_t(descriptor.length);
    }
    mGeneration = generation;
    mLaid = true;
  }

  std::vector<SPlace> mPlaces;
  std::size_t mBytes = 0;
  std::uint64_t mGeneration = 0;
  bool mLaid = false;
};

// The database transaction of one transaction's posting as written. Inside a unit of work
// the caller holds open (a transaction nested in the outermost one, as an import's for each
// transaction it writes) a nested one would add only its two marks to the journal: the
// posting's changes then go into the caller's unit as they are (BV_POSTING_FAST_PATHS). A
// caller holding only an outermost transaction, or none, gets the posting's own as before.
class StPostingTransaction {
 public:
  StPostingTransaction() {
    if (!gFastPaths.posting || !InCallersUnit()) mTransaction.emplace(kTransPostTransactions);
  }

 private:
  static bool InCallersUnit() {
    return IsLocalDocument() && gSession && gSession->recording && gSession->depth >= 2;
  }
  std::optional<StSessionTransaction> mTransaction;
};
}  // namespace

struct CPostingAsWritten::SState {
  explicit SState(CSelection& written) : selection(written), slice(written) {}
  CSelection& selection;
  SSlice slice;
  CGatheredLedgers ledgers;
  bool sliceOpen = false;
  std::chrono::steady_clock::time_point sliceStart;
  SPostingCounts counts;
  std::vector<unsigned char> given;  // the transaction as given, while it is posted before its write
  CPostedFields posted;
};

CPostingAsWritten::CPostingAsWritten(CSelection& written) : mState(std::make_unique<SState>(written)) {
  mState->slice.gathered = &mState->ledgers;
  mState->slice.messages = &mState->counts.messages;
  // Every transaction's lines are mirrored in the lines of the one before where they can be.
  mState->slice.lines.KeepLines(true);
}

CPostingAsWritten::~CPostingAsWritten() {
  // A run that ended without Finish (an exception on the way) still writes what its
  // posted transactions moved.
  try {
    EndSlice();
  } catch (const std::exception& failure) {
    LogMessage("[ERROR] posting stopped: %s", failure.what());
  } catch (...) {
    LogMessage("[ERROR] posting stopped");
  }
}

void CPostingAsWritten::EndSlice() {
  SState& state = *mState;
  if (!state.sliceOpen) return;
  state.sliceOpen = false;
  StSessionTransaction transaction(kTransPostTransactions);
  CarryKept(state.slice);
  state.ledgers.WriteAll();
  NoteSales(state.slice.sales);
  state.slice.sales.clear();
  state.slice.nameKinds.clear();
  PostReorderReminders(state.slice.reorder);
  state.slice.reorder.clear();
}

bool CPostingAsWritten::PostCurrent(CSubFile& rows) { return Post(rows, nullptr, 0, nullptr); }

CPostingAsWritten::EBeforeWrite CPostingAsWritten::PostBeforeWrite(CTransaction& trans, CSubFile& rows,
                                                                    std::uint32_t& sequence, CSubFile* lines) {
  if (!PostsBeforeWrite(trans, rows)) return EBeforeWrite::kAfterWrite;
  sequence = mState->selection.NextSequenceNumber();
  // Refused, skipped or stopped, it is written as it was given (kept in a buffer of the run).
  const std::size_t length = std::size_t(mState->selection.RecordLength() - kRecordHeaderBytes);
  std::vector<unsigned char>& given = mState->given;
  const bool whole = !gFastPaths.posting;
  if (whole) {
    given.assign(trans.RecordData(), trans.RecordData() + length);
  } else {
    mState->posted.Keep(trans, given);
  }
  if (Post(rows, &trans, std::int32_t(sequence), lines)) return EBeforeWrite::kPosted;
  if (whole) {
    std::memcpy(trans.RecordData(), given.data(), length);
  } else {
    mState->posted.GiveBack(trans, given);
  }
  return EBeforeWrite::kNotPosted;
}

bool CPostingAsWritten::Post(CSubFile& rows, CTransaction* unwritten, std::int32_t sequence, CSubFile* lines) {
  SState& state = *mState;
  StPostingDepth depth;
  if (!state.sliceOpen) {
    BeginSlice(state.slice);
    state.sliceStart = std::chrono::steady_clock::now();
    state.sliceOpen = true;
  }
  ++state.counts.count;
  bool done = false;
  bool skipped = false;
  bool stopped = false;
  state.slice.rows = &rows;
  state.slice.records = lines;
  state.slice.unwritten = unwritten;
  state.slice.plain = unwritten != nullptr;  // only what PostsBeforeWrite passed comes unwritten
  // The rows are the caller's again, whatever happens, before it reads or writes them.
  struct StGiveBack {
    CLineMirror& lines;
    CSubFile& rows;
    ~StGiveBack() { lines.GiveBack(rows); }
  } giveBack{state.slice.lines, rows};
  try {
    StPostingTransaction transaction;
    if (unwritten) {
      SGiven given;
      skipped = Skipped(state.slice, state.counts.held, state.counts.locked, given);
      done = !skipped && PostOne(state.slice, sequence, given);
    } else {
      done = PostAtCursor(state.slice, state.selection, state.counts.held, state.counts.locked, skipped);
    }
  } catch (const Exception& failure) {
    if (!unwritten) state.selection.UnlockCurrentRecord();
    LogMessage("[ERROR] posting stopped: %s", failure.what());
    state.counts.messages.push_back({kLockConflict, kPostingAlertLockConflict});
    stopped = true;
  }
  state.slice.rows = nullptr;
  state.slice.records = nullptr;
  state.slice.unwritten = nullptr;
  state.slice.plain = false;
  if (done) ++state.counts.posted;
  const auto elapsed = std::chrono::steady_clock::now() - state.sliceStart;
  if (stopped || (!skipped && elapsed > std::chrono::milliseconds(kPostingSliceMilliseconds))) EndSlice();
  return done;
}

SPostingCounts CPostingAsWritten::Finish() {
  EndSlice();
  return std::move(mState->counts);
}
