/*
 * Applies a posted transaction to its items in two stages. PostItemLine takes one detail line at a
 * time and changes the item's count or its Inventory record, then its prices or its revalued
 * stock, but not its stock on hand. ValueStock later writes stock on hand and value for whole
 * items from the stock table, and lists the slots of warned items that have just reached their
 * reorder level, which PostReorderReminders turns into messages. Records are read again under a
 * lock before existing fields change, so a change starts from the current record.
 */
#include "accounting/stock_effects.h"

#include <cmath>
#include <cstring>

#include "accounting/currency.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/posting_services.h"
#include "accounting/system_lines.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/string_table.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/transaction.h"

namespace {

using namespace posting_records;

constexpr double kQuantityEpsilon = 0.00005;
// Far finer than kZeroStock: a holding of 0.0001 keeps its Inventory record, although an item
// total of 0.0001 is written as 0.
constexpr double kEmptyRecordQuantity = 0.0000001;
constexpr double kZeroStock = 0.0005;
constexpr double kStockValueNoticed = 0.0009;
// Below this quantity the unit cost comes from the line's CostPrice, since dividing the net by
// nearly nothing would give a meaningless figure.
constexpr double kPurchasedQuantity = 0.0001;
constexpr int kRevaluationJournal = 7;
constexpr std::size_t kReminderLimit = 255;

std::uint16_t TypeOf(CRecord& transaction) { return static_cast<CTransaction&>(transaction).TypeCode(); }

// The kind sits in bits 8 to 10 of Flags: 0x700 gives 7, a revaluation.
int JournalKind(CRecord& transaction) { return int((RawField32(transaction, TransactionFields::Flags) >> 8) & 7); }

std::string Text(CRecord& record, std::int16_t field) { return record.GetFieldString(field); }

double Double(CRecord& record, std::int16_t field) { return record.GetNumber(field); }

// The line's quantity in stock units, signed as the stock moves.
double StockUnits(std::uint16_t type, CRecord& detail, std::uint32_t itemFlags, double conversion) {
  const double quantity = Double(detail, DetailFields::StockQty);
  // Purchases are divided by the conversion factor: 2 at 0.5 are 4 stock units. Serial-tracked
  // items are not converted, and a factor of 0 leaves the quantity as it is instead of dividing by
  // zero.
  if (type == TwoCharCode('C', 'I') || type == TwoCharCode('C', 'P')) {
    if ((itemFlags & kProductSerialTracked) || conversion == 0) return quantity;
    return quantity / conversion;
  }
  // A journal's quantity already has the stock's sign. For the remaining types a sale of 1 gives
  // -1 and a return of -1 gives +1.
  if (type == TwoCharCode('J', 'N')) return quantity;
  return -quantity;
}

void KeepPurchaseCost(CRecord& transaction, CRecord& detail, CRecord& product, std::uint32_t itemFlags) {
  const double quantity = Double(detail, DetailFields::StockQty);
  const double lineCost = Double(detail, DetailFields::CostPrice);
  // Follows the serial rule of StockUnits, so that the cost is per the same unit as the stock.
  const double conversion = (itemFlags & kProductSerialTracked) ? 1 : Double(product, ProductFields::ConversionFactor);
  Str255 currency = {0};
  transaction.GetShortFieldText(TransactionFields::Currency, currency, 255);
  double unitCost = conversion * lineCost;
  // The line's net decides the cost, not its price: 4 with a net of 20 cost 5 each, even when
  // CostPrice says 6.
  if (quantity >= kPurchasedQuantity) {
    unitCost = static_cast<CDetail&>(detail).RNet(TwoCharCode('C', 'I')) / quantity * conversion;
  }
  double homeCost = unitCost;
  // Posting refused a transaction whose currency has no usable rate before any effect.
  if (currency[0] && !ToHomeCurrency(unitCost, currency, homeCost)) homeCost = unitCost;
  StLockedRecord guard(product);  // reads it locked
  const bool keepBuyPrice = (itemFlags & kItemKeepBuyPrice) != 0;
  // BuyPrice is the line's figure in the transaction's currency, so BuyPriceCurrency must change
  // or stay together with it. CostPrice is per stock unit in home currency.
  if (!keepBuyPrice) SetDoubleField(product, ProductFields::BuyPrice, lineCost);
  SetDoubleField(product, ProductFields::CostPrice, homeCost);
  if (!keepBuyPrice) product.SetField(ProductFields::BuyPriceCurrency, currency);
  product.Unlock();
}

void Revalue(CRecord& detail, ConstStr255Param code) {
  OwnedRecord product = NewRecordOnSelection(kProductTable);
  if (!FindItem(*product, code)) BV_FAIL("Bad reval product[Posting]");
  StLockedRecord guard(*product);  // reads it locked
  const double cost = Double(detail, DetailFields::CostPrice);
  // All the stock on hand takes the new cost, whatever its old value: 4 at 12.00 become 48.00.
  SetDoubleField(*product, ProductFields::StockValue, Double(*product, ProductFields::StockOnHand) * cost);
  SetDoubleField(*product, ProductFields::CostPrice, cost);
  product->Unlock();
}

}  // namespace

bool FindItem(CRecord& product, ConstStr255Param code) {
  CSelection* found = product.Selection();
  // This replaces product's current selection. Two items with one code fail just as none does, so
  // callers do not change an arbitrary one.
  if (found->Search(kSearchNew, ProductFields::Code, kRelationEqual, std::intptr_t(code)) != noErr ||
      found->Count() != 1) {
    return false;
  }
  found->GoToFirst();
  return product.ReadCurrent() == noErr;
}

void AdjustStockAtLocation(std::uint32_t productSeq, ConstStr255Param identifier, ConstStr255Param location,
                           Date1904 date, double quantity) {
  OwnedRecord record = NewRecordOnSelection(kInventoryTable);
  CSelection* found = record->Selection();
  Str255 none = {0};
  // A null location still narrows the search, to the empty location. A null or empty identifier
  // does not narrow it, so the first record at the location is used, whatever its identifier.
  if (!location) location = none;
  found->Search(kSearchNew, InventoryFields::ProductSeq, kRelationEqual, std::intptr_t(productSeq));
  if (identifier && identifier[0]) {
    found->Search(kSearchNarrow, InventoryFields::Identifier, kRelationEqual, std::intptr_t(identifier));
  }
  found->Search(kSearchNarrow, InventoryFields::Location, kRelationEqual, std::intptr_t(location));
  if (found->Count() > 0) {
    found->GoToFirst();
    StLockedRecord guard(*record);  // reads it locked
    const double left = Double(*record, InventoryFields::Qty) + quantity;
    SetDoubleField(*record, InventoryFields::Qty, left);
    if (quantity > 0 && date != 0) SetField32(*record, InventoryFields::Expiry, date);
    // An emptied record is not written: its lock ends first, then it is deleted.
    if (std::fabs(left) <= kEmptyRecordQuantity && !PostingServices().KeepsEmptyStockRecords()) {
      record->EndLock();
      found->DeleteRecord();
    } else {
      record->WriteUnlockAndEnd();
    }
    return;
  }
  // A line with quantity 0, such as a revaluation, makes no record. A negative quantity does make
  // one, which then holds the shortage.
  if (quantity == 0) return;
  record->Clear();
  SetField32(*record, InventoryFields::ProductSeq, productSeq);
  SetDoubleField(*record, InventoryFields::Qty, quantity);
  SetField32(*record, InventoryFields::Expiry, date);
  record->SetField(InventoryFields::Location, location);
  if (identifier) record->SetField(InventoryFields::Identifier, identifier);
  record->Write();
}

void PostItemLine(CRecord& transaction, CRecord& detail) {
  Str255 code = {0};
  detail.GetShortFieldText(DetailFields::StockCode, code, 255);
  if (!code[0]) return;
  OwnedRecord product = NewRecordOnSelection(kProductTable);
  // Validation refused lines of items that no longer exist.
  if (!FindItem(*product, code)) return;
  const std::uint16_t type = TypeOf(transaction);
  const std::uint32_t itemFlags = RawField32(*product, ProductFields::Flags);
  const double quantity =
      StockUnits(type, detail, itemFlags, Double(*product, ProductFields::ConversionFactor));
  const bool tracked = (itemFlags & kProductTracked) != 0;
  const std::uint16_t lineFlags = RawField16(detail, DetailFields::Flags);
  // A counted item changes Count alone, even if it is also flagged as stocked, and
  // kDetailNoStockMovement does not stop it.
  if (itemFlags & kProductCountedStock) {
    StLockedRecord guard(*product);  // reads it locked
    SetDoubleField(*product, ProductFields::Count, Double(*product, ProductFields::Count) + quantity);
    product->Unlock();
  } else if ((itemFlags & kProductStocked) && !(lineFlags & kDetailNoStockMovement) &&
             (PostingServices().StockLocationsInUse() || tracked)) {
    Str255 serial = {0};
    Str255 location = {0};
    if (tracked) detail.GetShortFieldText(DetailFields::SerialNumber, serial, 255);
    detail.GetShortFieldText(DetailFields::StockLocation, location, 255);
    AdjustStockAtLocation(static_cast<CProduct&>(*product).InventoryLink(), serial, location,
                          RawField32(detail, DetailFields::Date), quantity);
  }
  const bool purchase = type == TwoCharCode('C', 'I') || type == TwoCharCode('C', 'P');
  // Tests the line's own StockQty, so a supplier's credit note leaves the prices alone. A line
  // marked as moving no stock still sets them.
  if (purchase && Double(detail, DetailFields::StockQty) > 0) KeepPurchaseCost(transaction, detail, *product, itemFlags);
  if (type == TwoCharCode('J', 'N') && JournalKind(transaction) == kRevaluationJournal) Revalue(detail, code);
}

void ValueStock(CRecord& transaction, const CStringTable& stockTable, ReorderList& reorder) {
  const bool journal = TypeOf(transaction) == TwoCharCode('J', 'N');
  OwnedRecord product = NewRecordOnSelection(kProductTable);
  for (std::int32_t i = stockTable.Count() - 1; i >= 0; --i) {
    Str255 code = {0};
    stockTable.CopyKey(i, code);
    // Keys are Pascal strings, with the length in code[0]. A key with a tab belongs to one
    // location and is no item code, so FindItem would fail on it.
    if (std::memchr(code + 1, '\t', code[0])) continue;
    double figures[7] = {};
    std::memcpy(figures, stockTable.ValueAt(i), sizeof figures);
    if (!FindItem(*product, code)) BV_FAIL("Bad product[Posting]");
    StLockedRecord guard(*product);  // reads it locked
    double onHand = figures[kStockFigureOnHand];
    double value = figures[kStockFigureValue];
    const double level = Double(*product, ProductFields::ReorderLevel);
    // Needs the old stock still in the record, so it must run before StockOnHand is set. With a
    // level of 5, a fall from 8 to 5 is listed; a fall from 5 to 3 is not, as the item was already
    // there.
    if ((RawField32(*product, ProductFields::Flags) & kItemWarnAtReorder) &&
        level < Double(*product, ProductFields::StockOnHand) && onHand <= level) {
      reorder.push_back(std::int32_t(product->Selection()->CurrentSlot()));
    }
    // No value may stay on an item without stock: 0.0004 on hand worth 12.00 is written as 0 and
    // 0.
    if (std::fabs(onHand) < kZeroStock) {
      if (std::fabs(value) > kStockValueNoticed) {
        LogMessage("Setting Total Stock Value for %s to 0 because SOH is zero; current TSV was %f",
                   PStrToString(code).c_str(), value);
      }
      onHand = 0;
      value = 0;
    }
    SetDoubleField(*product, ProductFields::StockOnHand, onHand);
    SetDoubleField(*product, ProductFields::StockValue, value);
    // Only a journal that takes nothing out sets the cost here. A purchase's cost was set by
    // KeepPurchaseCost.
    if (journal && figures[kStockFigureTakenOut] < kQuantityEpsilon) {
      SetDoubleField(*product, ProductFields::CostPrice, figures[kStockFigureUnitCost]);
    }
    product->Unlock();
  }
}

std::string ReorderReminderText(CRecord& product) {
  std::string text = "Reorder " + Text(product, ProductFields::Code) + " (" +
                     Text(product, ProductFields::Description) + ")";
  Str255 supplier = {0};
  product.GetShortFieldText(ProductFields::Supplier, supplier, 255);
  // The part number is the supplier's, so it needs a supplier code. If that code has no Name
  // record, the name and phone are left out but the part number stays.
  if (supplier[0]) {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    if (FindFirst(*name, NameFields::Code, std::intptr_t(supplier))) {
      text += ". Usu. supplier is " + Text(*name, NameFields::Name);
      const std::string phone = Text(*name, NameFields::Phone);
      if (!phone.empty()) text += ", Ph. " + phone;
    }
    const std::string partNumber = Text(product, ProductFields::SuppliersCode);
    if (!partNumber.empty()) text += ". Their part no. is " + partNumber;
  }
  if (text.size() > kReminderLimit) {
    text.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), kReminderLimit));
  }
  return text;
}

void PostReorderReminders(const ReorderList& reorder) {
  if (reorder.empty() || PostingServices().IsReadOnly()) return;
  OwnedRecord product = NewRecordOnSelection(kProductTable);
  OwnedRecord message = NewRecordOnSelection(kMessageTable);
  const Date1904 today = DateToday();
  for (std::int32_t slot : reorder) {
    CSelection* items = product->Selection();
    // Field 0 selects by slot. An item that can't be found or read again loses its reminder
    // without stopping the others.
    if (items->Search(kSearchNew, 0, kRelationEqual, std::intptr_t(slot)) != noErr || items->Count() != 1) continue;
    items->GoToFirst();
    if (product->ReadCurrent() != noErr) continue;
    message->Clear();
    SetField32(*message, MessageFields::Ref, 0);
    for (std::int16_t field : {MessageFields::LastDay, MessageFields::NWeekly, MessageFields::NMonthly,
                               MessageFields::Forever, MessageFields::AvoidWeekends, MessageFields::Reverse,
                               MessageFields::kill_next_time}) {
      const std::uint8_t zero = 0;
      message->SetField(field, &zero);
    }
    for (std::int16_t field : {MessageFields::StartDate, MessageFields::EndDate, MessageFields::NextDate})
      SetField32(*message, field, today);
    SetField16(*message, MessageFields::Keep, 1);
    SetField16(*message, MessageFields::Type, 1);
    for (std::int16_t field : {MessageFields::NDaily, MessageFields::Once, MessageFields::XTimes,
                               MessageFields::DayOfWeek, MessageFields::N, MessageFields::X}) {
      const std::uint8_t one = 1;
      message->SetField(field, &one);
    }
    const std::uint8_t day = std::uint8_t(DateDay(today));
    message->SetField(MessageFields::Day, &day);
    message->SetTextFromString(MessageFields::Message, ReorderReminderText(*product), 255);
    message->Write();
  }
}
