// The transaction grid's item lines: the price, account and amounts a line takes from its
// item, the job an account needs, the stock and receipt quantity checks and serial numbers.
#include "trnentry/detail_grid.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "accounting/account_types.h"
#include "accounting/currency.h"
#include "accounting/detail_item_checks.h"
#include "accounting/detail_lines.h"
#include "accounting/order_settings.h"
#include "accounting/order_transactions.h"
#include "accounting/tax_table.h"
#include "books/item_stock.h"
#include "books/line_amounts.h"
#include "books/line_operations.h"
#include "books/order_receipt.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_check.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/record_window_request.h"
#include "dialogs/serial_chooser.h"
#include "platform/ui_port.h"
#include "records/account.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/string_space.h"
#include "records/tax_rate.h"
#include "records/transaction.h"
#include "dialogs/field_validation_window.h"
#include "trnentry/description_window.h"
#include "trnentry/detail_grid_text.h"
#include "trnentry/transaction_kinds.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/field_validation.h"
#include "ui/framework/form.h"
#include "ui/framework/item_help.h"
#include "ui/framework/window_factory.h"

using namespace detail_grid_text;

namespace {

// ApplyItem picks one of these by the side of the transaction: an item on a purchase must carry
// the bought flag, on a sale the sold flag. Journals test the stocked flag instead.
constexpr std::uint32_t kProductSold = 0x4, kProductBought = 0x2;
constexpr std::uint32_t kProductBatchTracked = 0x2000000;
// Quantities are doubles, so a count this close to zero is taken as none and comparisons of stock
// allow this much slack.
constexpr double kNoQuantity = 0.00001;
constexpr int kBooleanAskBeforeReplacing = 26;  // "Ask before replacing descriptions"

}  // namespace

// Reads the first character of the transaction's price code; a blank code prices as 'A'.
char CEditTrnDetails::ItemPriceCode() const {
  const std::string priceCode = TextOf(host->GridTransaction(), TransactionFields::ProdPriceCode);
  return priceCode.empty() ? 'A' : priceCode[0];
}

// Prices the line by a quantity that can span several lines: when the line is found in the grid,
// SumItemQuantity gets all the lines and this one's position. A line that is not in the grid yet
// is priced by its own StockQty.
void CEditTrnDetails::PriceFromItem(CDetail& line, CProduct& item) {
  const std::uint16_t type = host->GridTypeCode();
  const std::vector<CDetail*> all = Lines();
  const auto at = std::find(all.begin(), all.end(), &line);
  const double quantity = at == all.end() ? line.GetNumber(DetailFields::StockQty)
                                          : SumItemQuantity(all, std::size_t(at - all.begin()), type);
  line.SetPriceFromProduct(type, item, ItemPriceCode(), true, quantity);
  // The conversion works on the cost price the line holds, so it has to follow the pricing. Run
  // before it, the converted figure would be overwritten.
  if (IsPurchaseType(type)) ConvertBuyPrice(line, item);
}

// Sets the line's account through CheckItemDepartment and returns false when that fails, with a
// tip if an editor is open. The check may have to ask, so the supervisor chain is climbed to the
// nearest CForm and the check is run inside that window; with no form above the grid it runs
// directly.
bool CEditTrnDetails::AccountFromItem(CDetail& line, CProduct& item) {
  // A departmental account takes the transaction's department (E_DEPT), else it asks.
  const std::uint16_t type = host->GridTypeCode();
  const std::string department = host->GridDepartment();
  CForm* window = nullptr;
  for (CBureaucrat* up = supervisor; up && !window; up = up->supervisor) window = dynamic_cast<CForm*>(up);
  // A null pointer, not an empty string, stands for "no department given". It points at the local
  // string above, so the check must finish before this method returns, as it does.
  const std::string* wanted = department.empty() ? nullptr : &department;
  const auto check = [&] { return CheckItemDepartment(line, type, false, wanted, item); };
  if (window ? CheckInWindow(*window, check) : check()) return true;
  if (editor) ShowToolTip(editor, "Item lacks appropriate control account");
  return false;
}

// Looks the line's account up by its AccountPart and tests its flag. A missing row, a blank
// account and an account that is not on file all answer false, so LeaveJobCell then asks for no
// job on their behalf.
bool CEditTrnDetails::AccountNeedsJob(std::int32_t row) const {
  constexpr std::uint16_t kAccountWantsJob = 0x4;
  CDetail* line = Line(row);
  if (!line) return false;
  const std::string code = AccountPart(TextOf(*line, DetailFields::Account));
  if (code.empty()) return false;
  OwnedRecord account = FindRecordByText(kAccountTable, AccountFields::Code, code);
  return account && (RawField16(*account, AccountFields::Flags) & kAccountWantsJob) != 0;
}

// Checks and stores the job code, then lets it re-pick the item's account. False means the code
// was refused and nothing was stored. The row must hold a line, since it is dereferenced without a
// test further down.
bool CEditTrnDetails::LeaveJobCell(CellRef cell, std::string& code, bool typedInto) {
  constexpr int kBooleanFreeJobs = 72;
  const bool freeJobs = gGlobal && gGlobal->Boolean(kBooleanFreeJobs);
  // With free jobs on, a code holding '@' is refused before the lookup and before anything is
  // stored.
  if (freeJobs && code.find('@') != std::string::npos) return false;
  const std::uint16_t type = host->GridTypeCode();
  // A blank cell that was not typed into passes unchecked unless the account needs a job. Free
  // jobs lifts the check for typed codes, but not for an account that insists on one.
  if (((typedInto || !code.empty()) && !freeJobs) || AccountNeedsJob(cell.row)) {
    const std::int32_t kind = type == kTransCI || type == kTransCP || type == kTransPO ? 39 : 11;
    if (!CheckJobCode(code, this, kind)) return false;
  }
  if (typedInto && !code.empty() && !PassesValidation(cell, code)) return false;
  CDetail& line = *Line(cell.row);
  SetTextField(line, DetailFields::JobCode, Cut(code, 9));
  // With job costing the job decides between the item's stock and cost accounts.
  if (itemMode && gGlobal && gGlobal->Boolean(kBooleanExtendedJobCosting)) {
    const std::string itemCode = TextOf(line, DetailFields::StockCode);
    OwnedRecord found = itemCode.empty() ? OwnedRecord() : FindRecordByText(kProductTable, ProductFields::Code, itemCode);
    // The job code is already in the line here, because AccountFromItem is handed just the line
    // and the item. Its result is not used: a job that leaves the item without an account still
    // lets the user out of the cell.
    if (auto* item = found ? dynamic_cast<CProduct*>(found.get()) : nullptr) AccountFromItem(line, *item);
  }
  return true;
}

// Brings a line into step with its item. With itemChanged everything is taken afresh, in an order
// that matters: account before tax code, quantity before price, price before discount, and amounts
// last. With quantityChanged the price alone may be taken again; with neither, just the amounts
// and the stock check are redone. False means that the item does not suit the transaction or got
// no account.
bool CEditTrnDetails::ApplyItem(CDetail& line, bool itemChanged, bool quantityChanged) {
  const std::uint16_t type = host->GridTypeCode();
  const std::string code = TextOf(line, DetailFields::StockCode);
  if (code.empty()) return true;
  OwnedRecord found = FindRecordByText(kProductTable, ProductFields::Code, code);
  auto* item = found ? dynamic_cast<CProduct*>(found.get()) : nullptr;
  // An unknown code is wiped along with the line's amounts, and the answer is still true, so the
  // caller goes on with a line that has no item. LeaveItemCell tests for the blank code for this
  // reason.
  if (!item) {
    Str255 p = {0};
    StringToPStr(code, p);
    ParamText(p, nullptr, nullptr, nullptr);
    ErrorAlert(2, 129);
    for (std::int16_t f : {DetailFields::Debit, DetailFields::Credit, DetailFields::Gross, DetailFields::Tax})
      SetMoneyField(line, f, 0);
    SetTextField(line, DetailFields::StockCode, "");
    return true;
  }
  const bool purchase = IsPurchaseType(type);
  if (itemChanged) {
    const std::uint32_t flags = RawField32(*item, ProductFields::Flags);
    const bool suits = type == kTransJN ? (flags & kProductStocked) != 0
                                        : (flags & (purchase ? kProductBought : kProductSold)) != 0;
    // Tested before any field is written, so a refusal here leaves the rest of the line as it came
    // in.
    if (!suits) {
      Str255 p = {0};
      StringToPStr(type == kTransJN ? "stock" : purchase ? "buy" : "sell", p);
      ParamText(p, nullptr, nullptr, nullptr);
      ErrorAlert(2, 124);
      return false;
    }
    // The item's description, unless Ctrl is held or the user keeps the line's own (asked
    // under "Ask before replacing descriptions" when it differs).
    const std::string description = Cut(TextOf(*item, ProductFields::Description), 255);
    const std::string typed = TextOf(line, DetailFields::Description);
    if (!ControlDown()) {
      // The comparison ignores case: "Blue Widget" against "BLUE WIDGET" is no difference, and the
      // item's spelling goes in without a question. Text of 255 characters or more counts as
      // different without being compared, as the item's own text is cut at that length.
      const bool differs = typed.size() >= 255 || UpperCase(typed) != UpperCase(description);
      const bool ask = differs && !typed.empty() && gGlobal && gGlobal->Boolean(kBooleanAskBeforeReplacing);
      if (!ask || DoAlert("Replace product description?", "", 0, nullptr, "Replace", "Don't Replace", nullptr, 0) == 1)
        SetTextField(line, DetailFields::Description, description);
    }
    // A number of the item the line had does not belong to this one.
    if ((flags & kProductStocked) && !TextOf(line, DetailFields::SerialNumber).empty()) {
      SetTextField(line, DetailFields::SerialNumber, "");
      ShowCoachTip("Serial/batch number removed because product code changed", 0);
    }
    // The line is tracked as its item is: by serial or by batch number.
    const std::uint16_t tracking = (flags & kProductSerialTracked) ? 0x1 : (flags & kProductBatchTracked) ? 0x2 : 0;
    // Both tracking bits are cleared before one is set, or a line going from a batch item (0x2) to
    // a serial item (0x1) would end up with both. The other bits of MoreFlags are kept. An item
    // flagged both ways counts as serial tracked.
    SetField16(line, DetailFields::MoreFlags, std::uint16_t((RawField16(line, DetailFields::MoreFlags) & ~0x3) | tracking));
    // The account must be settled first, since the default tax code below is looked up from the
    // account now in the line.
    if (!AccountFromItem(line, *item)) return false;
    if (type != kTransJN) {
      Str255 account = {0}, accountTax = {0};
      StringToPStr(AccountPart(TextOf(line, DetailFields::Account)), account);
      DefaultTaxCodeForAccount(account, accountTax);
      std::string fallback = PStrToString(accountTax);
      if (fallback.empty()) fallback = "*";
      SetTextField(line, DetailFields::TaxCode, ProductTaxCode(*item, purchase, fallback));
    }
    // A line without a quantity starts at 1, so that the pricing that follows has a count to work
    // with. Quotes and orders get the same figure as their ordered quantity.
    if (std::fabs(line.GetNumber(DetailFields::StockQty)) < 0.0001) {
      SetDoubleField(line, DetailFields::StockQty, 1);
      if (type == kTransQU || type == kTransSO || type == kTransPO) SetDoubleField(line, DetailFields::OrderQty, 1);
    }
    PriceFromItem(line, *item);
    // The discount of the name is passed for sales; purchases pass 0 and journals take no discount
    // at all.
    if (type != kTransJN) line.SetDiscount(type, *item, purchase ? 0 : host->GridNameDiscount(), ItemPriceCode());
  } else if (quantityChanged && item->GetNumber(ProductFields::QtyBreak1) != 0) {
    // A new quantity may reach another of the item's quantity breaks.
    PriceFromItem(line, *item);
  }
  RecomputeItemAmounts(line);
  WarnOfStockGoingOut(line, *item);
  return true;
}

// Restates the line's buy price in the transaction's currency when the item's price is held in
// another one. It does nothing when multi-currency is off or the two codes agree. Running it twice
// on one price would convert twice, so PriceFromItem calls it right after taking the price from
// the item.
void CEditTrnDetails::ConvertBuyPrice(CDetail& line, CProduct& item) {
  if (!gGlobal || !gGlobal->Boolean(kBooleanMultiCurrencyEnabled)) return;
  const std::string from = TextOf(item, ProductFields::BuyPriceCurrency);
  const std::string to = TextOf(host->GridTransaction(), TransactionFields::Currency);
  if (SameCode(from, to)) return;
  Str255 fromCode = {0}, toCode = {0};
  StringToPStr(from, fromCode);
  StringToPStr(to, toCode);
  // A rate the currencies refuse (0) leaves the price alone.
  const double fromRate = GetCurrencyRateForPeriod(fromCode, 0), toRate = GetCurrencyRateForPeriod(toCode, 0);
  if (fromRate == 0 || toRate == 0) return;
  // Rates are units per common base, so the price is divided by the old rate and multiplied by the
  // new. A price of 100 with rates 0.5 and 0.8 becomes 100 / 0.5 * 0.8 = 160. The zero test above
  // also guards this division.
  const double price = RoundMoney(line.GetNumber(DetailFields::CostPrice) / fromRate * toRate);
  SetDoubleField(line, DetailFields::CostPrice, price);
  SetDoubleField(line, DetailFields::UnitPrice, price);
  ShowCoachTip("Converted previous buy price for this product to this transaction's currency", 0);
}

// Hands CheckAutoBuild the change in stock as a negative count. A sale of 5 passes -5; a journal
// line that takes stock out is negative already and goes as it is. Returns on sales, purchases and
// quotes are not checked.
void CEditTrnDetails::WarnOfStockGoingOut(CDetail& line, CProduct& item) {
  constexpr int kBooleanCheckStockHoldings = 25;
  if (!gGlobal || !gGlobal->Boolean(kBooleanCheckStockHoldings) || !(RawField32(item, ProductFields::Flags) & kProductStocked))
    return;
  const std::uint16_t type = host->GridTypeCode();
  const double quantity = line.GetNumber(DetailFields::StockQty);
  if (type == kTransJN) {
    // Make and Write Off take their item out of stock, Break and Create a negative count.
    if (journalKind == 1 || journalKind == 2 || journalKind == 4 || journalKind == 5)
      if (quantity < 0) CheckAutoBuild(item, quantity);
    return;
  }
  if ((type == kTransDI || type == kTransCR || type == kTransSO) && quantity > 0) CheckAutoBuild(item, -quantity);
}

// Derives the line's money from its quantity and price. Journals are worked out here from the cost
// price; other types use ComputeNet and then the tax.
void CEditTrnDetails::RecomputeItemAmounts(CDetail& line) {
  const std::uint16_t type = host->GridTypeCode();
  if (type == kTransJN) {
    const double q = line.GetNumber(DetailFields::StockQty), u = line.GetNumber(DetailFields::CostPrice);
    // For kinds 1 and 4 the value goes to the credit side with its sign turned, whatever the sign.
    // At a cost of 20, a quantity of -3 gives credit 60 for every kind; a quantity of 3 gives
    // credit -60 for these two and debit 60 for the others.
    const bool out = journalKind == 1 || journalKind == 4;
    const double value = q * u;
    SetMoneyField(line, DetailFields::Debit, out ? 0 : std::max(0.0, value));
    SetMoneyField(line, DetailFields::Credit, out ? -value : std::max(0.0, -value));
    SetMoneyField(line, DetailFields::Gross, out ? -value : std::fabs(value));
    return;
  }
  // A failed net calculation beeps, and the tax is still worked out from what the line holds.
  if (!line.ComputeNet(type)) SysBeep();
  const bool inclusive = (RawField16(line, DetailFields::Flags) & kDetailTaxInclusive) != 0;
  RecalcLineTax(line, inclusive);
}

// Runs the follow-up for a cell being left, chosen by its field number. Apart from the serial
// number, the cases read the line and not the text, so the new value must be stored in the line
// before the call. The row must exist. False comes from ApplyItem refusing the item or its
// account.
bool CEditTrnDetails::LeaveItemCell(std::int32_t row, std::int16_t field, const std::string& text) {
  CDetail& line = *Line(row);
  const std::uint16_t type = host->GridTypeCode();
  // A lone "\x01" marks a cell that was not typed into, and then nothing is recalculated. An empty
  // string does count as typed.
  const bool typed = text != "\x01";
  if (!typed) return true;
  switch (field) {
    case 16: {
      if (!ApplyItem(line, true)) return false;
      // A sales order line whose item changed before its quantity was typed ships what the
      // stock allows.
      if (type != kTransSO || static_cast<CDetailRow&>(*lines[std::size_t(row)]).quantityTyped ||
          TextOf(line, DetailFields::StockCode).empty())
        return true;
      // The first call sets what can ship, the second the backorder. With 10 ordered, 4 shipped
      // before and 5 available, the line ships 5 and backorders 1. ApplyItem is then run again
      // because the amounts were worked out on the earlier quantity.
      DefaultShipQuantity(line);
      LimitShipQuantity(line);
      return ApplyItem(line, false);
    }
    case 28:
      EnterSerialNumber(row, text);
      return true;
    case 9:
      RecalcLineTax(line, (RawField16(line, DetailFields::Flags) & kDetailTaxInclusive) != 0);
      return true;
    case 11:
      WarnOfChangedTax(line);
      // A typed tax amount is kept and the net stays as it is; the gross takes up the difference.
      SetMoneyField(line, DetailFields::Gross, line.GetNumber(DetailFields::Tax) + line.RNet(type));
      return true;
    case 12: {
      if (type == kTransJN) return true;
      // An amount typed over the computed one is turned back into a discount, leaving price and
      // quantity alone. The tax comes first because the gross is read below. Price 50 by 4 is 200;
      // an amount of 180 gives (1 - 180 / 200) * 100 = 10 percent. When price times quantity is
      // zero there is nothing to divide by and the discount stays.
      RecalcLineTax(line, false);
      const bool purchase = IsPurchaseType(type);
      const double p = line.GetNumber(purchase ? DetailFields::CostPrice : DetailFields::UnitPrice) *
                       line.GetNumber(DetailFields::StockQty);
      if (!IsZeroAmount(p)) {
        const bool inclusive = (RawField16(line, DetailFields::Flags) & kDetailTaxInclusive) != 0;
        const double e = inclusive ? line.GetNumber(DetailFields::Gross) : line.RNet(type);
        double discount = (1 - e / p) * 100;
        // Rounding to cents alone must not show up as a discount: 3 at 3.333 is 9.999, and an
        // amount of 10.00 would give about -0.01 percent.
        if (std::fabs(discount) <= 0.05) discount = 0;
        SetDoubleField(line, DetailFields::Discount, discount);
      }
      return true;
    }
    // A change to the ordered quantity resets the quantity moved, then falls through to share the
    // limits and pricing of a typed quantity. Sales orders ask the stock; the others take all that
    // is outstanding.
    case 24:
      if (type != kTransSO)
        SetDoubleField(line, DetailFields::StockQty,
                       line.GetNumber(DetailFields::OrderQty) - line.GetNumber(DetailFields::PrevShipQty));
      else
        DefaultShipQuantity(line);
      [[fallthrough]];
    case 15:
      // The field is tested because an ordered quantity arrives here too and must not count as a
      // typed one. Once set, a later change of item on a sales order leaves the quantity alone.
      if (field == 15) static_cast<CDetailRow&>(*lines[std::size_t(row)]).quantityTyped = true;
      if (type == kTransSO) LimitShipQuantity(line);
      if (type == kTransPO) CheckReceiptQuantity(line);
      // An order is priced by what it orders, other types by what they move.
      return ApplyItem(line, false, IsOrderType(type) ? field == 24 : field == 15);
    // These go straight to the amounts and not through ApplyItem, so the item's price is not taken
    // again over what was typed.
    case 17: case 18: case 22:
      RecomputeItemAmounts(line);
      return true;
    default: return true;
  }
}

// Keeps the shipped quantity between zero and what remains of the order, and books the rest as
// backorder. With 10 ordered and 4 shipped before, 6 remain: 8 is cut to 6 with a beep, and 2
// leaves a backorder of 4. A negative order mirrors this, with -5 remaining allowing -5 to 0. A
// quantity of the wrong sign also becomes the full remainder, not zero.
void CEditTrnDetails::LimitShipQuantity(CDetail& line) {
  const double remaining = line.GetNumber(DetailFields::OrderQty) - line.GetNumber(DetailFields::PrevShipQty);
  double ship = line.GetNumber(DetailFields::StockQty);
  if ((remaining >= 0 && (ship > remaining || ship < 0)) || (remaining < 0 && (ship < remaining || ship > 0))) {
    ship = remaining;
    SetDoubleField(line, DetailFields::StockQty, ship);
    SysBeep();
  }
  SetDoubleField(line, DetailFields::BackorderQty, remaining - ship);
}

// Checks a purchase order's quantity against the order. When invoicing after goods the quantity is
// held to what was received and not yet billed; in the other modes the excess is just pointed out
// and the quantity stands.
void CEditTrnDetails::CheckReceiptQuantity(CDetail& line) {
  constexpr double kSame = 0.00001;
  const double order = line.GetNumber(DetailFields::OrderQty), now = line.GetNumber(DetailFields::StockQty);
  const double previous = line.GetNumber(DetailFields::PrevShipQty);
  const std::int16_t mode = host->GridProcessMode();
  if (mode == kOrderInvoiceAfterGoods) {
    const double received = ReceivedNotBilled(line);
    const char* tip = order >= 0 && now > received + kSame  ? "Invoiced qty cannot exceed received qty; enter invoice "
                                                              "for unreceived stock separately"
                      : order < 0 && now < received - kSame ? "Credited qty cannot exceed returned qty"
                                                              : nullptr;
    if (tip) {
      ShowCoachTip(tip, 0);
      SetDoubleField(line, DetailFields::StockQty, received);
    }
    // Invoicing goods already received leaves the backorder as it was.
    return;
  }
  // Entering an order receives nothing, so its quantity does not reduce the backorder. With 10
  // ordered, 3 received before and 7 now, the backorder is 7 in that mode and 0 in the others.
  const double receipt = mode == kOrderEnterOnly ? 0 : now;
  SetDoubleField(line, DetailFields::BackorderQty, std::max(0.0, order - receipt - previous));
  if (now <= 0) return;
  // A total of exactly twice the order suggests the whole order is being received again: 10
  // ordered, 10 before and 10 now make 20. This has to be tested first, since the plain excess
  // test below would match as well.
  if (std::fabs(now + previous - 2 * order) < kSame)
    ShowCoachTip("Note: Total quantity received exceeds quantity ordered. You have already received this item into "
                 "stock. You should probably select Receive Invoice After Goods processing mode.", 0);
  else if (now + previous > order + kSame)
    ShowCoachTip("Note: Total quantity received exceeds quantity ordered", 0);
}

// Proposes the quantity a sales order line ships: what is outstanding, as far as stock allows.
// Callers follow it with LimitShipQuantity, which sets the backorder.
void CEditTrnDetails::DefaultShipQuantity(CDetail& line) {
  const double previous = line.GetNumber(DetailFields::PrevShipQty);
  double order = line.GetNumber(DetailFields::OrderQty);
  // An order cut below what it shipped already keeps what it shipped.
  if (previous > order && previous > 0) {
    order = previous;
    SetDoubleField(line, DetailFields::OrderQty, order);
  }
  const double available = AvailableStock(TextOf(line, DetailFields::StockCode));
  // Negative stock ships nothing, as the inner result is raised to 0. The outer minimum serves
  // negative orders: for -2 ordered the inner part gives 0 and the minimum brings it back to -2,
  // whatever the stock.
  SetDoubleField(line, DetailFields::StockQty, std::min(std::max(0.0, std::min(order - previous, available)), order));
}

// Settles the serial or batch number of a line. Numbers coming in stand as typed; numbers going
// out must be held in stock and not be used up by other lines, else the chooser opens or the cell
// is cleared. A line whose quantity is more than one number can cover is noted in pendingSplitRow
// and pendingSplitQuantity; its quantity is not changed here.
void CEditTrnDetails::EnterSerialNumber(std::int32_t row, const std::string& typed) {
  CDetail* line = Line(row);
  if (!line || !host) return;
  const std::uint16_t type = host->GridTypeCode();
  const std::string code = TextOf(*line, DetailFields::StockCode);
  OwnedRecord found = code.empty() ? OwnedRecord() : FindRecordByText(kProductTable, ProductFields::Code, code);
  auto* item = dynamic_cast<CProduct*>(found.get());
  const std::uint32_t flags = item ? RawField32(*item, ProductFields::Flags) : 0;
  // An item that is missing or not tracked has no flag set here and ends the method. Past this
  // test the item pointer is not null.
  if (!(flags & kProductTracked)) return;
  const bool serialItem = (flags & kProductSerialTracked) != 0;
  const bool batchItem = !serialItem && (flags & kProductBatchTracked);
  SetField16(*line, DetailFields::MoreFlags,
             std::uint16_t((RawField16(*line, DetailFields::MoreFlags) & ~0x3) | (serialItem ? 0x1 : 0x2)));
  const double q = line->GetNumber(DetailFields::StockQty);
  const bool moves = std::fabs(q) > kNoQuantity;
  const bool asks = typed.find('@') != std::string::npos;
  const bool sale = type == kTransCR || type == kTransDI;
  const bool receiving = type == kTransCI || type == kTransCP || type == kTransJN || type == kTransPO;
  // Whether the number is taken from stock, or received.
  bool fromStock = moves && (sale || (type == kTransJN && (q < 0 || asks)) || (type == kTransSO && !typed.empty()));
  if (!fromStock) {
    if (!receiving || (type == kTransPO && typed.empty())) return;
    // A serial number names one piece, so receiving 3 under one number asks for a split that keeps
    // 1 on this line. A batch number may cover the whole quantity.
    if (!typed.empty() && q > 1 + kNoQuantity && serialItem) {
      pendingSplitRow = row;
      pendingSplitQuantity = 1;
      return;
    }
    // A negative quantity on a receiving type sends goods back, so its number has to be found in
    // stock like one being sold.
    if (q >= 0) return;
    fromStock = true;
  }
  if (!moves && typed.empty()) return;
  // Received on purchases, returned on sales: the typed number stands.
  if ((receiving && q >= 0) || ((sale || type == kTransSO) && q <= 0)) return;
  // Text before the '@' is kept as the starting point for the chooser: "AB12@" offers AB12, a bare
  // "@" starts blank.
  std::string identifier = typed.substr(0, typed.find('@'));
  std::string location = TextOf(*line, DetailFields::StockLocation);
  // "@", or a number of which no stock is held there, asks for the choice.
  std::string held = location;
  if (asks || (!identifier.empty() && SerialStockHeld(*item, identifier, held) <= 0)) {
    // The numbers the other lines of the item take, kept out of the offer (a batch's
    // quantities count).
    CSerialLocationList inUse;
    inUse.batches = batchItem;
    for (std::int32_t other = 0; other < rowCount; ++other) {
      CDetail* taken = Line(other);
      if (other == row || !taken || !SameCode(TextOf(*taken, DetailFields::StockCode), code)) continue;
      const std::string serial = TextOf(*taken, DetailFields::SerialNumber);
      if (!serial.empty())
        inUse.AddSerial(serial, TextOf(*taken, DetailFields::StockLocation),
                        serialItem ? 1 : std::fabs(taken->GetNumber(DetailFields::StockQty)));
    }
    SerialChoice choice;
    if (ChooseSerialBatch(identifier, item->InventoryLink(), code, location, &inUse, choice)) {
      identifier = choice.identifier;
      location = choice.location;
    } else {
      // Without a choice the blank identifier runs into the clearing branch below, so the typed
      // number does not stay in the line.
      identifier.clear();
    }
  }
  double left = SerialStockHeld(*item, identifier, location);
  // Less what the other lines of the item take of it there.
  for (std::int32_t other = 0; other < rowCount; ++other) {
    CDetail* taken = Line(other);
    if (other == row || !taken || !SameCode(TextOf(*taken, DetailFields::StockCode), code)) continue;
    // Number and location must both match, because stock of the same batch at another location is
    // counted separately.
    if (TextOf(*taken, DetailFields::SerialNumber) != identifier || TextOf(*taken, DetailFields::StockLocation) != location)
      continue;
    left -= serialItem ? 1 : std::fabs(taken->GetNumber(DetailFields::StockQty));
  }
  // A serial number held once but used on another line leaves 1 - 1 = 0 and is refused here. The
  // tip is kept for a batch that does have stock, all of it taken by the other lines.
  if (identifier.empty() || left < 1 - kNoQuantity || (batchItem && left <= kNoQuantity)) {
    if (batchItem && !identifier.empty() && left <= kNoQuantity && SerialStockHeld(*item, identifier, location) > 0)
      ShowCoachTip("Selected batch is overallocated on this transaction", 0);
    SetTextField(*line, DetailFields::SerialNumber, "");
    // The editor is touched just when it sits on this row; otherwise the text of another line's
    // cell would be lost.
    if (editor && currentCell.row == row) editor->SetText("");
    return;
  }
  SetTextField(*line, DetailFields::SerialNumber, Cut(identifier, 31));
  SetTextField(*line, DetailFields::StockLocation, Cut(location, 15));
  if (editor && currentCell.row == row) editor->SetText(identifier);
  // A serial number goes out one at a time; a batch as far as it reaches.
  const double need = std::fabs(q);
  // With 10 of a batch held and 4 on other lines, 6 are left; a line needing 8 then asks to be
  // split at 6.
  const double split = serialItem ? 1 : std::min(left, need);
  if (need > split + kNoQuantity) {
    pendingSplitRow = row;
    // The split keeps the sign of the line, so returning 3 serial items gives -1.
    pendingSplitQuantity = q < 0 ? -split : split;
  }
}
