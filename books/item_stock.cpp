/*
 * Sums an item's Inventory records into rows keyed by location or by identifier and location, and
 * guards stocktake counts, tracking changes and withdrawals of serials. StockByLocation and
 * AddSerial both fill their lists through Add, which merges equal keys, while QuantityOf rebuilds
 * the same key to look a row up. ResolveSerialStock decides on the quantity that SerialStockHeld
 * finds. Selections from InventoryRecords are owned by the calling function and lent to a record
 * declared after them, so that the record is destroyed first.
 */
#include "books/item_stock.h"

#include <cmath>

#include "accounting/ledger_posting_records.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// Limit shared by Add and QuantityOf. Both must cut alike, or a long key would be stored under one
// text and sought under another.
constexpr std::size_t kKeyBytes = 63;

// The text cut to at most n bytes, never inside a UTF-8 sequence.
std::string CutText(const std::string& text, std::size_t n) {
  // If the first byte left out continues a character, the cut moves back to that character's
  // start: a two-byte character at bytes 62 and 63 is dropped whole, leaving 62 bytes.
  if (text.size() <= n) return text;
  std::size_t keep = n;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return text.substr(0, keep);
}

}  // namespace

std::string CLocationRow::Text(std::int32_t column) const {
  if (column == 0) return key.empty() ? "Default" : key;
  if (column != 1) return {};
  Str255 out = {0};
  return PStrToString(StartNumFormatter().FormatNumber(11, total, out));
}

void CSerialLocationList::Add(const std::string& key, double quantity) {
  // Cut before comparing, so keys that share their first 63 bytes after the cut share a row.
  const std::string cut = CutText(key, kKeyBytes);
  for (CLocationRow& row : rows)
    if (row.key == cut) {
      row.total += quantity;
      return;
    }
  rows.push_back({cut, 0});
  rows.back().total += quantity;
}

void CSerialLocationList::AddSerial(const std::string& identifier, const std::string& location, double quantity) {
  Add(identifier + "\t" + location, quantity);
}

double CSerialLocationList::QuantityOf(const CSerialLocationList* list, const std::string& identifier,
                                       const std::string& location) {
  if (!list) return 0;
  const std::string key = CutText(identifier + "\t" + location, kKeyBytes);
  for (const CLocationRow& row : list->rows)
    if (row.key == key) return row.total;
  return 0;
}

CSerialLocationList StockByLocation(CProduct& item) {
  using posting_records::ShortText;
  CSerialLocationList list;
  // Starts as the whole stock on hand and loses each record's quantity: 10 on hand with 3 and 2
  // held leaves 5. A record that fails to load is not subtracted, so its stock stays in the
  // remainder.
  double remainder = item.GetNumber(ProductFields::StockOnHand);
  Owned<CSelection> inventory = item.InventoryRecords();
  if (inventory) {
    OwnedRecord record(NewRecordForTable(kInventoryTable));
    record->AttachSelection(inventory.get());
    for (std::int32_t i = 0, n = inventory->Count(); i < n; ++i) {
      if (!record->LoadAt(i)) continue;
      const double quantity = record->GetNumber(InventoryFields::Qty);
      list.Add(ShortText(*record, InventoryFields::Location), quantity);
      remainder -= quantity;
    }
  }
  // Added even when 0, so the empty key always has a row. Records without a location share it: 4
  // of 10 held that way gives 4 + 6 = 10. The remainder is negative when the records hold more
  // than the stock on hand.
  list.Add("", remainder);
  return list;
}

bool CommitStocktakeCount(const std::string& itemCode, std::uint32_t inventorySequence, double count) {
  OwnedRecord item = NewRecordOnSelection(kProductTable);
  // Exactly one item must match; an unknown code and a duplicated one both give false.
  if (posting_records::SelectText(*item, ProductFields::Code, itemCode) != 1) return false;
  item->Selection()->GoToFirst();
  StLockedRecord priority(*item);
  Owned<CSelection> inventory = static_cast<CProduct&>(*item).InventoryRecords();
  if (!inventory) return false;
  OwnedRecord serial(NewRecordForTable(kInventoryTable));
  serial->AttachSelection(inventory.get());
  std::int32_t position = -1;
  // The loop stops as soon as position is set, so serial still stands on the matching record when
  // ReadWithLock runs.
  for (std::int32_t i = 0, n = inventory->Count(); i < n && position < 0; ++i)
    if (serial->LoadAt(i) && RawField32(*serial, InventoryFields::SequenceNumber) == inventorySequence) position = i;
  if (position < 0) return false;
  serial->ReadWithLock();
  // Taken after the locked read, so the difference starts from the record's current count and not
  // from the copy loaded by the search.
  const double before = serial->GetNumber(InventoryFields::StockTakeNewQty);
  SetDoubleField(*serial, InventoryFields::StockTakeNewQty, count);
  if (serial->Write() != noErr) return false;
  SetDoubleField(*item, ProductFields::StockTakeNewQty, item->GetNumber(ProductFields::StockTakeNewQty) + count - before);
  item->Unlock();
  return true;
}

bool ItemHoldsStock(CProduct& item, bool stored) {
  // Negative stock counts as held too. The records are asked for only when the item is stored.
  if (item.GetNumber(ProductFields::StockOnHand) != 0) return true;
  if (!stored) return false;
  Owned<CSelection> inventory = item.InventoryRecords();
  return inventory && inventory->Count() > 0;
}

std::string TrackingChangeRefusal(bool stocktakeRunning, bool storedTracked, bool trackedNow, bool holdsStock) {
  // Tested first, so switching tracking on during a stocktake gives this text even if the item
  // also holds stock.
  if (trackedNow && stocktakeRunning) return "Cannot enable serial tracking while stocktake is active";
  if (!holdsStock || storedTracked == trackedNow) return {};
  return storedTracked ? "To turn off tracking, please remove items from stock first."
                       : "To turn on tracking, please remove items from stock first.";
}

double SerialStockHeld(CProduct& item, const std::string& identifier, std::string& location) {
  using posting_records::ShortText;
  if (identifier.empty()) return 0;
  Owned<CSelection> inventory = item.InventoryRecords();
  if (!inventory) return 0;
  OwnedRecord record(NewRecordForTable(kInventoryTable));
  record->AttachSelection(inventory.get());
  double held = 0;
  for (std::int32_t i = 0, n = inventory->Count(); i < n; ++i) {
    if (!record->LoadAt(i) || ShortText(*record, InventoryFields::Identifier) != identifier) continue;
    const std::string at = ShortText(*record, InventoryFields::Location);
    // With no location given, records of S1 at Shed (3) and then Yard (2) set location to "Shed"
    // and return 3; Yard's 2 is not added.
    if (location.empty()) location = at;
    if (at == location) held += record->GetNumber(InventoryFields::Qty);
  }
  return held;
}

bool ResolveSerialStock(CProduct& item, const std::string& identifier, std::string& location, double quantity) {
  // The search works on a copy, so the caller's location is unchanged when the result is false.
  std::string found = location;
  const double held = SerialStockHeld(item, identifier, found);
  // The tolerance lets a sum such as 0.7 + 0.1, which falls just short of 0.8 in binary, still
  // cover 0.8. With nothing held the answer is false even for a quantity of 0.
  if (held <= 0 || held + 1e-9 < quantity) return false;
  location = found;
  return true;
}
