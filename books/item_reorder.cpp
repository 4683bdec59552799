/*
 * Builds the purchase orders in memory first and writes them only after the item loop has ended,
 * so a run stopped midway still has orders to write. ReorderProducts filters and sorts a clone of
 * the selection, asks ReorderQuantity how much each item needs, and has MakeLine price a detail
 * line for the order open for the current supplier. WriteOrder then stores one PendingOrder after
 * another, taking the sequence number and period for its lines from the order just written. One
 * order per supplier rests on the sort, since lines are added only to the latest order.
 */
#include "books/item_reorder.h"

#include <cmath>
#include <cstdio>

#include "accounting/reference_numbers.h"
#include "books/code_record.h"
#include "documents/global.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/detail.h"
#include "records/field_numbers.h"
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

constexpr std::int16_t kReorderProgressMessage = 78;

// Type given to the detail lines and to their price, net and tax steps; the order record itself
// carries the text "POI" as its Type.
constexpr std::uint16_t kPurchaseOrder = TwoCharCode('P', 'O');

std::string Text(CRecord& record, std::int16_t field) { return record.GetFieldString(field); }

std::string Cut(std::string text, std::size_t most) {
  if (text.size() > most) text.resize(most);
  return text;
}

// One purchase order being made: its record fields and its lines.
struct PendingOrder {
  // The supplier code is kept uncut, because the item loop compares it with the next item's; it is
  // cut to 11 bytes only for the name lookup and for NameCode.
  std::string supplier, supplierName, currency, taxCode;
  std::vector<OwnedRecord> lines;
  // Running sums of the Gross and Tax of the lines, added up as each line is made.
  double gross = 0, tax = 0;
};

// The next purchase-order number: one given back unused first, else the sequence's next.
std::string NextOrderNumber() {
  std::string number;
  if (!TakeReleasedReferenceNumber(RefCode("PO"), number)) AllocateReferenceNumber(RefCode("PO"), number);
  return Cut(number, kReferenceMax);
}

// Writes the order and its lines in one database transaction; its sequence number or 0.
std::int32_t WriteOrder(PendingOrder& order, const std::string& description, std::int32_t originatingSlot) {
  StSessionTransaction transaction(kTransAddTransaction);
  OwnedRecord record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(NewSelection(kTransactionTable));
  // The record takes over the new selection here. In ReorderProducts the flag is left alone,
  // because chosen owns the selection attached there.
  record->ownsSelection = 1;
  auto& trans = static_cast<CTransaction&>(*record);
  const Date1904 today = DateToday();
  SetTextField(trans, TransactionFields::Type, "POI");
  SetTextField(trans, TransactionFields::OurRef, NextOrderNumber());
  SetTextField(trans, TransactionFields::NameCode, Cut(order.supplier, 11));
  SetTextField(trans, TransactionFields::ToFrom, order.supplierName);
  SetField32(trans, TransactionFields::TransDate, today);
  SetField32(trans, TransactionFields::DueDate, today);
  const unsigned char unposted[2] = {0, 0};
  trans.SetField(TransactionFields::Status, unposted);
  SetTextField(trans, TransactionFields::Description, description);
  SetTextField(trans, TransactionFields::Currency, Cut(order.currency, 3));
  SetField32(trans, TransactionFields::OriginatingOrderSeq, static_cast<std::uint32_t>(originatingSlot));
  trans.WGross(order.gross);
  SetMoneyField(trans, TransactionFields::OrderTotal, order.gross);
  SetMoneyField(trans, TransactionFields::TaxAmount, order.tax);
  if (trans.Write() != noErr) return 0;
  // Read after the write, since the lines need the stored order's number as their ParentSeq.
  const auto sequence = static_cast<std::int32_t>(trans.Selection()->CurrentSequenceNumber());
  const auto period = static_cast<std::uint16_t>(RawField16(trans, TransactionFields::Period));
  std::uint16_t sort = 0;
  for (OwnedRecord& line : order.lines) {
    // The lines take the order's period and type; a line without an account is dropped.
    if (Text(*line, DetailFields::Account).find('-') == std::string::npos) continue;
    SetField32(*line, DetailFields::ParentSeq, static_cast<std::uint32_t>(sequence));
    // Counts only the lines that are kept, so the numbers run 1, 2, 3 without a gap where a line
    // was dropped.
    SetField16(*line, DetailFields::Sort, ++sort);
    SetField16(*line, DetailFields::Period, period);
    SetField16(*line, DetailFields::TransactionType, kPurchaseOrder);
    line->Write();
  }
  return sequence;
}

// The detail line ordering quantity of the item from the supplier.
OwnedRecord MakeLine(CProduct& item, double quantity, const std::string& supplierTaxCode) {
  OwnedRecord record(NewRecordForTable(kDetailTable));
  record->AttachSelection(NewSelection(kDetailTable));
  record->ownsSelection = 1;
  auto& line = static_cast<CDetail&>(*record);
  const auto flags = RawField32(item, ProductFields::Flags);
  const bool stocked = (flags & kItemWeStock) != 0;
  SetTextField(line, DetailFields::StockCode, Text(item, ProductFields::Code));
  SetDoubleField(line, DetailFields::OrderQty, quantity);
  SetDoubleField(line, DetailFields::StockQty, quantity);
  // The shift brings the three tracking bits down to bits 0 to 2: kItemSerialTracked, 0x1000000,
  // becomes 1.
  if (gGlobal->Boolean(kBooleanSerialTrackingEnabled))
    SetField16(line, DetailFields::MoreFlags, static_cast<std::uint16_t>((flags & kItemTrackingBits) >> 24));
  // Stocked items are bought into their stock account, others straight into cost of goods.
  const std::string account = Text(item, stocked ? ProductFields::StockAcct : ProductFields::COGAcct);
  Str255 code;
  StringToPStr(account, code);
  line.SetAccountCode(code);
  std::string taxCode = supplierTaxCode;
  // The supplier's tax code wins; the account's is only a fallback. The lookup uses the part
  // before the hyphen, so "1300-SYD" is looked up as "1300", and an account without a hyphen is
  // used whole.
  if (taxCode.empty()) {
    if (OwnedRecord found = FindRecordByCode(kAccountTable, account.substr(0, account.find('-'))))
      taxCode = Text(*found, AccountFields::TaxCode);
  }
  SetTextField(line, DetailFields::TaxCode, Cut(taxCode, 5));
  // Runs after the tax code and quantities are set, and in this order: price, net, tax. The caller
  // adds up Gross and Tax from the returned line, so both must be worked out before it is handed
  // back.
  line.SetPriceFromProduct(kPurchaseOrder, item, 'A', false, quantity);
  line.ComputeNet(kPurchaseOrder);
  line.ComputeTax(kPurchaseOrder, DateToday(), nullptr, 0);
  SetTextField(line, DetailFields::Description,
               Text(item, ProductFields::SuppliersCode) + ": " + Text(item, ProductFields::Description));
  return record;
}

}  // namespace

// Works in stock units until the last step. A stocked item with level 10, effective stock 4 and
// normal order quantity 24 is short by 6, is raised to 24, and with a factor of 0.5 gives 12.
double ReorderQuantity(std::uint32_t flags, double reorderLevel, double effectiveStock, double normalOrderQty,
                       double conversionFactor) {
  double quantity = 0;
  if (flags & kItemWeStock) {
    // Rounded to five decimals for the comparison, so floating-point noise does not cause an
    // order: 9.9999999 against a level of 10 counts as 10. The shortage itself is taken from the
    // unrounded stock.
    const double effective = std::floor(effectiveStock * 100000 + 0.5) / 100000;
    if (!(reorderLevel > effective)) return 0;
    quantity = reorderLevel - effectiveStock;
  } else {
    // Without a stock level to keep, only what is already owed counts: effective stock of -3 asks
    // for 3, and 0 asks for nothing.
    if (!(effectiveStock < 0)) return 0;
    quantity = -effectiveStock;
  }
  if (normalOrderQty > quantity) quantity = normalOrderQty;
  // Serial-tracked items are not converted, so their quantity stays in stock units.
  const double factor = (flags & kItemSerialTracked) ? 1 : conversionFactor;
  // Converted quantities become whole numbers with halves going up: 5 at a factor of 0.5 is 2.5
  // and gives 3. With a factor within 0.0001 of 1 nothing is rounded, so 2.5 stays 2.5.
  if (std::fabs(factor - 1) >= 0.0001) quantity = std::floor(factor * quantity + 0.5);
  return quantity;
}

ReorderOutcome ReorderProducts(CSelection& items, const std::string& description, std::int32_t originatingSlot,
                               const std::function<void()>& firstOrder) {
  ReorderOutcome outcome;
  // Filtering and sorting act on this clone, which is what leaves the caller's selection as it
  // was. It is declared before record, which borrows it, so that on an early return record is
  // destroyed first.
  Owned<CSelection> chosen(static_cast<CSelection*>(items.Clone()));
  const std::int32_t asked = chosen->Count();
  OwnedRecord record(NewRecordForTable(kProductTable));
  record->AttachSelection(chosen.get());
  auto& item = static_cast<CProduct&>(*record);
  // Only items with a usual supplier that the business buys.
  std::vector<std::int32_t> dropped;
  for (std::int32_t i = 0; i < chosen->Count(); ++i) {
    if (!item.LoadAt(i)) continue;
    if (Text(item, ProductFields::Supplier).empty() || !(RawField32(item, ProductFields::Flags) & kItemWeBuy))
      dropped.push_back(static_cast<std::int32_t>(chosen->CurrentSlot()));
  }
  // Removal waits until the walk is over, because taking a record out during it would move the
  // next one into position i and the loop would pass it by. Slots are used since positions shift
  // with each removal.
  for (std::int32_t slot : dropped) chosen->RemoveRecordBySlot(slot);
  if (chosen->Count() == 0) {
    outcome.stopped = true;
    outcome.summary = "Can't reorder any of these products.";
    DoAlert(outcome.summary.c_str(), "Either they have no Usual Supplier specified or you don't buy them.", 0, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return outcome;
  }
  // A count below asked means that something was filtered out; the user is then asked, and any
  // answer but the first button cancels.
  if (chosen->Count() < asked &&
      CurrentUIPort().Question(
          "Some of the selected products have no Usual Supplier specified or you don't buy them.\rContinue?",
          {"Reorder", "Cancel"}, 1) != 1) {
    outcome.stopped = true;
    return outcome;
  }
  const std::int16_t bySupplier[] = {ProductFields::Supplier};
  const std::uint32_t ascending[] = {kDirectionAscending};
  // Brings the items of one supplier together, which the single open order below depends on.
  chosen->VSortByField(1, bySupplier, ascending);

  CProduct::EffectiveStockOnHand(nullptr);
  std::vector<PendingOrder> orders;
  PendingOrder* open = nullptr;
  // One step an item; Stop ends the loop, and the orders made so far are written.
  StartProgress(kReorderProgressMessage, chosen->Count(), 0);
  // gProgress is tested here and in the loop, so the run also works without a progress window.
  if (gProgress) gProgress->mStoppable = true;
  for (std::int32_t i = 0; i < chosen->Count(); ++i) {
    if (i > 0) StepProgress();
    if (gProgress && gProgress->mStop) break;
    if (!item.LoadAt(i)) continue;
    const auto flags = RawField32(item, ProductFields::Flags);
    // NormalBuildQty serves as the normal order quantity.
    const double quantity =
        ReorderQuantity(flags, item.GetNumber(ProductFields::ReorderLevel), CProduct::EffectiveStockOnHand(&item),
                        item.GetNumber(ProductFields::NormalBuildQty), item.GetNumber(ProductFields::ConversionFactor));
    if (quantity == 0) continue;
    const std::string supplier = Text(item, ProductFields::Supplier);
    // A change of supplier closes the order. If the new supplier's name is not found, open stays
    // null, so each further item with that code is looked up again and counted in noSupplier.
    if (open && !SameCode(supplier, open->supplier)) open = nullptr;
    if (!open) {
      OwnedRecord name = FindRecordByCode(kNameTable, Cut(supplier, 11));
      if (!name) {
        ++outcome.noSupplier;
        continue;
      }
      orders.emplace_back();
      // Growing the vector can move the earlier orders, so the pointer is taken afresh after each
      // addition and stays valid until the next one.
      open = &orders.back();
      open->supplier = supplier;
      open->supplierName = Text(*name, NameFields::Name);
      open->currency = Text(*name, NameFields::Currency);
      open->taxCode = Text(*name, NameFields::TaxCode);
    }
    OwnedRecord line = MakeLine(item, quantity, open->taxCode);
    open->gross += line->GetNumber(DetailFields::Gross);
    open->tax += line->GetNumber(DetailFields::Tax);
    open->lines.push_back(std::move(line));
    ++outcome.lines;
  }
  EndProgress();
  CProduct::EffectiveStockOnHand(nullptr);
  // The record still refers to the selection, so it goes first.
  record.reset();
  chosen.reset();

  if (!orders.empty() && firstOrder) firstOrder();
  for (PendingOrder& order : orders) {
    // A result of 0 means that the order record was not written; such an order is left out of made
    // and of the count.
    if (const std::int32_t sequence = WriteOrder(order, description, originatingSlot)) {
      outcome.made.push_back(sequence);
      ++outcome.orders;
    }
  }
  if (!orders.empty()) NotifyTablesChanged({kTransactionTable, kProductTable});

  char text[300];
  if (outcome.noSupplier > 0)
    std::snprintf(text, sizeof text,
                  "%d product(s) ordered from %d supplier(s).\r%d product(s) not ordered because no Usual Supplier "
                  "specified.",
                  outcome.lines, outcome.orders, outcome.noSupplier);
  else if (outcome.lines > 0)
    std::snprintf(text, sizeof text, "%d product(s) ordered from %d supplier(s).", outcome.lines, outcome.orders);
  else
    std::snprintf(text, sizeof text, "All selected products are in stock or already on order.");
  outcome.summary = text;
  DoAlert(text, "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return outcome;
}
