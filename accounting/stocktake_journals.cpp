/*
 * Turns the difference between counted and starting stock into balanced journals, after first
 * recording that starting point on items and Inventory records. A commit walks the selected items.
 * Differences held on Inventory records become lines first, and what remains of the item's
 * difference follows. The sign of each quantity sends its line to one of two open journals, which
 * share the caller's commit settings and write themselves out when full. Whatever is still pending
 * is flushed at the end, and the starting quantities move up to the counted ones so that the same
 * count is not journalled twice.
 */
#include "accounting/stocktake_journals.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/posting_services.h"
#include "accounting/stock_journal.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// Quantities are doubles, so a difference of this size or less counts as zero. It also lets
// 0.999995 pass as one whole serial-tracked unit.
constexpr double kCounted = 0.00001;
constexpr std::int16_t kStockedHash = 8;
constexpr std::uint32_t kIncreasesFlags = 0x500;  // a stock creation journal
constexpr std::uint32_t kDecreasesFlags = 0x400;  // a stock write-off journal
constexpr FourCharCode kStocktakeStarted = MakeFourCharCode("stok");

double Number(CRecord& record, std::int16_t field) { return record.GetNumber(field); }

// The SequenceNumber of the newest "stocktake started" log entry, as text; empty when none.
std::string StocktakeStartEntry() {
  Owned<CSelection> log(NewSelection(kLogTable));
  if (log->Search(kSearchNew, LogFields::Description, kRelationEqual, std::intptr_t(kStocktakeStarted)) != noErr) {
    return {};
  }
  // Zero doubles as "nothing found": a search that matches no entry leaves it untouched and the
  // result is empty text. Taking the maximum makes the order of the selection irrelevant.
  std::uint32_t newest = 0;
  for (log->GoToFirst(); !log->EndSelection(); log->NextRecord()) {
    newest = std::max<std::uint32_t>(newest, log->CurrentSequenceNumber());
  }
  return newest ? std::to_string(newest) : std::string();
}

// One stocktake journal: item lines added until a chunk is full, then balanced, written and
// posted.
class CStocktakeJournal {
 public:
  // Keeps a reference to commit, not a copy, so the commit must outlive the journal. Flush still
  // reads its account and mode long after construction.
  CStocktakeJournal(const SStocktakeCommit& commit, bool increases) : mCommit(commit) {
    SJournalHeader header;
    header.description = commit.inventoryMode ? (increases ? "Start inventory" : "Stop inventory")
                                              : (increases ? "Stocktake (increases)" : "Stocktake (decreases)");
    header.date = commit.date;
    header.period = commit.period;
    header.flags = increases ? kIncreasesFlags : kDecreasesFlags;
    header.refMarker = commit.inventoryMode ? 'S' : 'T';
    mWriter = std::make_unique<CJournalWriter>(header);
  }

  // Amount and quantity carry the same sign, and quantity must not be zero because the prices are
  // found by dividing by it. The callers drop differences within kCounted before they get here.
  void AddLine(CRecord& item, double amount, double quantity, const std::string& identifier,
               const std::string& location) {
    CDetail& line = mWriter->AddLine(TextOf(item, ProductFields::StockAcct), amount, 0);
    SetTextField(line, DetailFields::StockCode, TextOf(item, ProductFields::Code));
    SetDoubleField(line, DetailFields::StockQty, quantity);
    // The price comes from the rounded amount, so line and price agree. Both are negative in a
    // decrease and the price stays positive: -9 / -3 gives 3.
    SetDoubleField(line, DetailFields::CostPrice, amount / quantity);
    SetDoubleField(line, DetailFields::UnitPrice, amount / quantity);
    Str255 cut = {0};
    StringToPStr(identifier, cut, 31);
    SetTextField(line, DetailFields::SerialNumber, PStrToString(cut));
    StringToPStr(location, cut, 15);
    SetTextField(line, DetailFields::StockLocation, PStrToString(cut));
    mGross += amount;
    ++mItemLines;
    // Must stay the last step: Flush resets the writer, after which the line reference above may
    // no longer be used. The check runs before the balancing line is added, so a full journal
    // holds 9999 item lines plus one.
    if (mWriter->LineCount() >= kStocktakeChunkLines) Flush();
  }

  // Balances, writes and posts the lines so far (none: nothing).
  void Flush() {
    if (mWriter->LineCount() == 0) return;
    // Item amounts are summed in mGross as they are added, so one line with the opposite sign
    // brings the journal to zero.
    mWriter->AddLine(mCommit.adjustmentAccount, -mGross, kLineStockJournal);
    CTransaction& journal = mWriter->Journal();
    // The gross is stored without a sign; a decreases journal with mGross at -9 gets 9.
    journal.WGross(std::fabs(mGross));
    {
      // Writing and posting share this one transaction scope, and each chunk gets its own.
      StSessionTransaction transaction(kTransStocktakeProcessing);
      if (!mCommit.inventoryMode) SetTextField(journal, TransactionFields::TheirRef, StocktakeStartEntry());
      mWriter->Write();
      if (!mWriter->PostOrDelete()) {
        LogMessage("[ERROR] a stocktake journal of %d lines could not be posted", int(mWriter->LineCount()));
      }
    }
    // Writer and running total are cleared together. A total left over would put the earlier
    // chunk's amount into the next balancing line.
    mWriter->Reset();
    mGross = 0;
  }

  // Runs over all chunks, since Flush does not reset it, and leaves out balancing lines.
  std::int32_t ItemLines() const { return mItemLines; }
  bool HasLines() { return mWriter->LineCount() > 0; }

 private:
  const SStocktakeCommit& mCommit;
  std::unique_ptr<CJournalWriter> mWriter;
  double mGross = 0;
  std::int32_t mItemLines = 0;
};

struct SJournals {
  explicit SJournals(const SStocktakeCommit& commit) : increases(commit, true), decreases(commit, false) {}
  // The sign of quantity picks the journal. Zero would fall to the decreases, so callers filter it
  // out first.
  void Add(CRecord& item, double unitValue, double quantity, const std::string& identifier,
           const std::string& location) {
    const double amount = RoundMoney(unitValue * quantity);
    (quantity > 0 ? increases : decreases).AddLine(item, amount, quantity, identifier, location);
  }
  CStocktakeJournal increases;
  CStocktakeJournal decreases;
};

// The Inventory records' differences as lines; what they took off the item's difference.
double CommitInventoryRecords(CProduct& item, SJournals& journals) {
  Owned<CSelection> rows = item.InventoryRecords();
  Owned<CRecord> row(NewRecordForTable(kInventoryTable));
  row->AttachSelection(rows.get());
  const double unitValue = Number(item, ProductFields::StockTakeValue);
  double taken = 0;
  for (std::int32_t i = 0; i < rows->Count(); ++i) {
    rows->SetCursor(i);
    row->ReadWithLock();
    // Positive when more was counted than the record started with.
    const double difference = Number(*row, InventoryFields::StockTakeNewQty) - Number(*row, InventoryFields::StockTakeStartQty);
    const std::string identifier = TextOf(*row, InventoryFields::Identifier);
    const std::string location = TextOf(*row, InventoryFields::Location);
    if (std::fabs(difference) > kCounted) journals.Add(item, unitValue, difference, identifier, location);
    // Done even when no line was made, so a repeated commit finds a difference of zero on this
    // record.
    SetDoubleField(*row, InventoryFields::StockTakeStartQty, Number(*row, InventoryFields::StockTakeNewQty));
    row->Write();
    rows->UnlockCurrentRecord();
    if (!identifier.empty() || !location.empty()) taken += difference;
  }
  return taken;
}

// The lines of the item's remaining difference.
void CommitItemDifference(CProduct& item, double difference, double unitValue, SJournals& journals) {
  const std::uint32_t flags = RawField32(item, ProductFields::Flags);
  if (!(flags & kProductTracked)) {
    if (std::fabs(difference) > kCounted) journals.Add(item, unitValue, difference, "", "");
    return;
  }
  const bool serial = (flags & kProductSerialTracked) != 0;
  // An item without serial tracking leaves after one pass, as its whole difference is taken at
  // once. A serial-tracked 1.5 makes one line of 1, then 0.5 reaches the check below and stops the
  // loop.
  while (std::fabs(difference) > kCounted) {
    // A serial number stands for one whole unit: a fraction left over cannot be counted.
    if (serial && std::fabs(difference) < 1 - kCounted) {
      LogMessage("[ERROR] stocktake of %s: %g is not a whole number of serial-tracked units", TextOf(item, ProductFields::Code).c_str(),
                 difference);
      return;
    }
    // One unit in the direction of the difference: -2 becomes two lines of -1.
    const double quantity = serial ? std::copysign(1.0, difference) : difference;
    journals.Add(item, unitValue, quantity, PostingServices().NewStockIdentifier(), "");
    difference -= quantity;
  }
}

}  // namespace

void SnapshotStocktake() {
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  CSelection* items = item->Selection();
  items->SelectAll();
  for (std::int32_t i = 0; i < items->Count(); ++i) {
    items->SetCursor(i);
    // This first read only filters, so items that are skipped are never locked. Hash is compared
    // as a signed number: a stored 0xFFFF reads as -1 and is skipped.
    if (item->ReadCurrent() != noErr || TextOf(*item, ProductFields::Type) != "P" ||
        std::int16_t(RawField16(*item, ProductFields::Hash)) < kStockedHash) {
      continue;
    }
    StLockedRecord guard(*item);  // reads it locked
    const double onHand = Number(*item, ProductFields::StockOnHand);
    // Start and new quantity begin equal, so an item nobody counts shows no difference and makes
    // no line.
    SetDoubleField(*item, ProductFields::StockTakeStartQty, onHand);
    SetDoubleField(*item, ProductFields::StockTakeNewQty, onHand);
    // Fixes the unit cost at this moment; a stocktake commit values differences with it even if
    // the cost has changed since.
    SetDoubleField(*item, ProductFields::StockTakeValue, static_cast<CProduct&>(*item).GetUnitCost());
    item->Unlock();
  }
  OwnedRecord row = NewRecordOnSelection(kInventoryTable);
  CSelection* rows = row->Selection();
  rows->SelectAll();
  for (std::int32_t i = 0; i < rows->Count(); ++i) {
    rows->SetCursor(i);
    row->ReadWithLock();
    const double quantity = Number(*row, InventoryFields::Qty);
    SetDoubleField(*row, InventoryFields::StockTakeStartQty, quantity);
    SetDoubleField(*row, InventoryFields::StockTakeNewQty, quantity);
    row->Write();
    rows->UnlockCurrentRecord();
  }
}

// The selection must hold product records, as each one is used as a CProduct. An item that cannot
// be read is passed over, and index still moves on.
std::int32_t CreateStocktakeJournals(const SStocktakeCommit& commit, CSelection& products, std::int32_t& index) {
  SJournals journals(commit);
  Owned<CRecord> record(NewRecordForTable(kProductTable));
  record->AttachSelection(&products);
  CProduct& item = static_cast<CProduct&>(*record);
  const bool byRecords = PostingServices().StockLocationsInUse();
  for (; index < products.Count(); ++index) {
    products.SetCursor(index);
    if (item.ReadCurrent() != noErr) continue;
    const std::uint32_t flags = RawField32(item, ProductFields::Flags);
    double taken = 0;
    if (byRecords || (flags & kProductTracked)) taken = CommitInventoryRecords(item, journals);
    // What the Inventory records already journalled is taken off here. With start 10, new 12 and 2
    // taken by the records, nothing remains for the item itself.
    double difference = Number(item, ProductFields::StockTakeNewQty) - Number(item, ProductFields::StockTakeStartQty) - taken;
    double unitValue = Number(item, ProductFields::StockTakeValue);
    if (commit.inventoryMode) {
      const double onHand = Number(item, ProductFields::StockOnHand);
      // Stock on hand means stopping: 4 on hand gives -4 and empties it. With none on hand the
      // item is starting, and a Count of 6 gives +6.
      difference = std::fabs(onHand) > kCounted ? -onHand : Number(item, ProductFields::Count);
      unitValue = item.GetUnitCost();
    }
    CommitItemDifference(item, difference, unitValue, journals);
    // The earlier read took no lock, so the item is read again under one before its fields are
    // changed.
    StLockedRecord guard(item);  // reads it locked
    SetDoubleField(item, ProductFields::StockTakeStartQty, Number(item, ProductFields::StockTakeNewQty));
    if (!(flags & kProductCountedStock)) SetDoubleField(item, ProductFields::Count, 0);
    item.Unlock();
  }
  if (journals.increases.HasLines() || journals.decreases.HasLines()) {
    // Chunks that never filled up are written only here; without this the last lines of each
    // journal would be lost.
    journals.increases.Flush();
    journals.decreases.Flush();
  }
  return journals.increases.ItemLines() + journals.decreases.ItemLines();
}
