/*
 * Builds the stock journals of purchase orders and works out from them what is still received and
 * what valuation is left. MakeReceiptJournal reshapes a transaction made from an order and leaves
 * writing it to the caller, while ReverseReceivedStock and CorrectPOValuations create their own
 * journals and pass them to WriteAndPostJournal. No state is kept between calls: later steps find
 * earlier journals by searching for the order's number in OriginatingOrderSeq, so a journal
 * without it does not count. Journal quantities are in stock units, and order amounts in a foreign
 * currency are divided by its rate.
 */
#include "accounting/purchase_order_receipts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "accounting/allocation_records.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/order_settings.h"
#include "accounting/order_transactions.h"
#include "accounting/periods.h"
#include "accounting/posting_services.h"
#include "accounting/system_lines.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/ledger_periods.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// Mask of the two flag bits that ReverseReceivedStock clears before it sets kJournalWriteOff; the
// other flags of the new record are kept.
constexpr std::uint32_t kJournalKindsCleared = 0x300;
constexpr std::uint32_t kStockValueByDepartment = 0x20;
// Quantities are doubles, so stock on hand within this distance of zero, on either side, counts as
// none.
constexpr double kNoStockOnHand = 0.00001;

bool Inventoried(CRecord& product) { return (RawField32(product, ProductFields::Flags) & kProductStocked) != 0; }

// The rate of the currency for the period of today.
double RateToday(const std::string& currency) {
  Str255 code = {0};
  StringToPStr(currency, code);
  CPeriods* periods = CPeriods::Installed();
  // Without installed periods the rate is looked up for period 0.
  const std::int16_t period = periods ? periods->DateToPeriod(DateToday(), false) : 0;
  const double rate = GetCurrencyRateForPeriod(code, period);
  // Callers divide by this rate, so a rate of 0 becomes 1, which leaves amounts as they are.
  return rate == 0 ? 1 : rate;
}

// The SequenceNumbers of the order's journals: those of type "JNS" only, or every type
// beginning "JN".
std::vector<std::int32_t> JournalsOfOrder(std::int32_t orderSequence, bool stockJournalsOnly) {
  OwnedRecord found = NewRecordOnSelection(kTransactionTable);
  CSelection* journals = found->Selection();
  std::vector<std::int32_t> out;
  if (journals->Search(kSearchNew, TransactionFields::OriginatingOrderSeq, kRelationEqual,
                       std::intptr_t(orderSequence)) != noErr) {
    return out;
  }
  for (std::int32_t i = 0; i < journals->Count(); ++i) {
    if (!found->LoadAt(i)) continue;
    const std::string type = TextOf(*found, TransactionFields::Type);
    // The wider test also accepts "JNS", so CorrectPOValuations sees receipts and reversals
    // together with plain "JN" journals.
    if (stockJournalsOnly ? type == "JNS" : type.compare(0, 2, "JN") == 0) {
      out.push_back(std::int32_t(journals->CurrentSequenceNumber()));
    }
  }
  return out;
}

// Calls visit on each stored line of the transaction.
template <typename Visit>
void ForEachLine(std::int32_t sequence, Visit visit) {
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  if (line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence)) != noErr) {
    return;
  }
  // Runs over a selection of its own, so visit may search other tables; the line it gets is one
  // reused record, valid until the next LoadAt.
  for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
    if (line->LoadAt(i)) visit(static_cast<CDetail&>(*line));
  }
}

// The last line of a stock journal: the unbilled account takes the journal's total.
void AddUnbilledLine(CSubFile& records, CTransaction& journal, const std::string& account, double debit,
                     double credit) {
  CDetail& line = AppendDetailLine(records, journal, account, kLineStockJournal);
  SetMoneyField(line, DetailFields::Debit, debit);
  SetMoneyField(line, DetailFields::Credit, credit);
  // Callers pass 0 for one of the two sides, so the sum is simply the amount on the side in use.
  SetMoneyField(line, DetailFields::Gross, debit + credit);
}

// Writes, completes and posts a journal made here; a journal that does not post is deleted
// again and 0 returned.
std::int32_t WriteAndPostJournal(CTransaction& journal, CSubFile& records) {
  // System lines go in before the write, so that they are stored and posted along with the others.
  TransAddSystemLines(journal, records, nullptr, 0);
  const std::int32_t sequence = WriteTransactionWithLines(journal, records);
  // Posting works on the stored transaction, which is why it is written first and has to be
  // deleted again on failure.
  if (PostTransactionAlone(sequence)) return sequence;
  LogMessage("[ERROR] the stock journal %s of an order did not post", TextOf(journal, TransactionFields::OurRef).c_str());
  DeleteTransactionAndLines(sequence);
  return 0;
}

// The cost-of-goods ledger code a product's valuation difference goes to.
std::string ValuationAccount(CRecord& product, const std::string& department) {
  const std::string account = TextOf(product, ProductFields::COGAcct);
  // Unless the product values its stock by department, its cost-of-goods code is used unchanged.
  if ((RawField32(product, ProductFields::Flags) & kStockValueByDepartment) == 0) return account;
  std::string code;
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  CSelection* ledgers = ledger->Selection();
  Str255 key = {0};
  StringToPStr(account, key);
  if (ledgers->Search(kSearchNew, LedgerFields::AccountCode, kRelationEqual, std::intptr_t(key)) == noErr) {
    for (std::int32_t i = 0; i < ledgers->Count(); ++i) {
      if (!ledger->LoadAt(i)) continue;
      // Several ledgers can share the account code, one per department. The search stops at the
      // matching department; with no match, or an empty department, code holds the last ledger
      // that loaded.
      code = TextOf(*ledger, LedgerFields::Concat);
      if (!department.empty() && TextOf(*ledger, LedgerFields::Department) == department) break;
    }
  }
  // No ledger was found or loaded, so the product's own code has to do.
  if (code.empty()) return account;
  // A Concat that ends in the separator has no department part: "5000-" becomes "5000".
  if (code.back() == '-') code.pop_back();
  return code;
}

}  // namespace

std::map<std::string, double> ReceivedStockByProduct(std::int32_t orderSequence) {
  std::map<std::string, double> received;
  for (std::int32_t journal : JournalsOfOrder(orderSequence, true)) {
    ForEachLine(journal, [&](CDetail& line) {
      const std::string code = TextOf(line, DetailFields::StockCode);
      // Reversals are "JNS" journals too and carry negative quantities, so the sum is a net one:
      // 10 received and 4 reversed leave 6. Lines without a stock code, such as the unbilled one,
      // are passed over.
      if (!code.empty()) received[code] += line.GetNumber(DetailFields::StockQty);
    });
  }
  return received;
}

// Walks the order lines and takes from the received quantities what each line now invoices,
// putting one stock line in the journal per line that takes something. An early return leaves ok
// false; finding nothing to reverse is a success with journal 0.
SReversal ReverseReceivedStock(COrderLines& lines, const SReceivedOrder& order, const SOrderProcessSettings& settings) {
  SReversal result;
  // Every product first, so that a missing one fails before anything changes.
  std::vector<OwnedRecord> products(std::size_t(lines.Count()));
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    const std::string code = TextOf(lines.Line(i), DetailFields::StockCode);
    if (code.empty()) continue;
    // Entry i belongs to line i. It stays null for a line without a stock code, which the main
    // loop then skips.
    products[std::size_t(i)] = FindRecordByText(kProductTable, ProductFields::Code, code);
    if (!products[std::size_t(i)]) {
      LogMessage("[ERROR] Product %s does not exist!", code.c_str());
      return result;
    }
  }

  // Stays open to the end of the function, so it spans the product prices written in the loop as
  // well as the journal.
  StSessionTransaction transaction(kTransCancel);
  std::map<std::string, double> received = ReceivedStockByProduct(order.sequence);
  Owned<CRecord> record = NewTransactionRecord();
  CTransaction& journal = static_cast<CTransaction&>(*record);
  SetTextField(journal, TransactionFields::Type, "JNS");
  SetTextField(journal, TransactionFields::OurRef, NextJournalReference('S'));
  SetTextField(journal, TransactionFields::Salesperson, CutUTF8(order.salesperson, TransactionTextMax::Salesperson));
  SetTextField(journal, TransactionFields::Status, "U");
  SetField16(journal, TransactionFields::Period, std::uint16_t(settings.period));
  SetField32(journal, TransactionFields::TransDate, settings.date);
  SetField32(journal, TransactionFields::EnterDate, DateToday(true));
  SetField16(journal, TransactionFields::Recurring, 0);
  SetTextField(journal, TransactionFields::Description, "Reverse previously received stock from PO " + order.ourRef);
  const std::uint32_t flags = RawField32(journal, TransactionFields::Flags);
  SetField32(journal, TransactionFields::Flags, (flags & ~kJournalKindsCleared) | kJournalWriteOff);

  SDetailList records;
  double total = 0;
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    CRecord* product = products[std::size_t(i)].get();
    if (!product || !Inventoried(*product)) continue;
    CDetail& line = lines.Line(i);
    const std::string code = TextOf(line, DetailFields::StockCode);
    const double wanted = ToStockUnits(*product, line.GetNumber(DetailFields::StockQty));
    // Lines of the same product share one received quantity. With 10 received and lines for 6 and
    // 8, the first takes 6 and the second the remaining 4. A product that was not received has an
    // entry of 0 and takes nothing.
    const double taken = std::min(received[code], wanted);
    received[code] -= taken;
    // The order line counts in buying units, so the quantity taken is converted back. Where a case
    // holds 12 pieces, 24 pieces taken lower PrevShipQty by 2.
    const double shipped = line.GetNumber(DetailFields::PrevShipQty) - taken * BuyingUnitsPerStockUnit(*product);
    SetDoubleField(line, DetailFields::PrevShipQty, shipped);
    SetDoubleField(line, DetailFields::BackorderQty, line.GetNumber(DetailFields::OrderQty) - shipped);
    // Comes after the two quantities are stored, so BackorderQty is recalculated even for a line
    // that reverses nothing. It also keeps zero out of the division below.
    if (IsOrderZero(taken)) continue;
    // With no stock on hand the product gets its cost price from this order line: a net of 200 for
    // 10 units at a rate of 2 gives 10. It is written, under a lock, before the unit cost is asked
    // for.
    if (std::fabs(product->GetNumber(ProductFields::StockOnHand)) <= kNoStockOnHand) {
      product->ReadWithLock();
      SetDoubleField(*product, ProductFields::CostPrice, line.RNet(kTransPO) / taken / RateToday(order.currency));
      product->Write();
      product->Selection()->UnlockCurrentRecord();
    }
    const double cost = static_cast<CProduct&>(*product).GetUnitCost();
    // Rounded per line and then summed, so the unbilled debit equals the sum of the stored credits
    // to the cent.
    const double credit = RoundMoney(taken * cost);
    CDetail& out = AppendDetailLine(records.list, journal, TextOf(*product, ProductFields::StockAcct), 0);
    SetTextField(out, DetailFields::StockCode, code);
    SetTextField(out, DetailFields::SaleUnit, TextOf(*product, ProductFields::SellUnit));
    // Negative because the goods leave stock again; ReceivedStockByProduct relies on this sign to
    // net receipts and reversals.
    SetDoubleField(out, DetailFields::StockQty, -taken);
    SetDoubleField(out, DetailFields::CostPrice, cost);
    SetDoubleField(out, DetailFields::UnitPrice, cost);
    SetMoneyField(out, DetailFields::Credit, credit);
    SetMoneyField(out, DetailFields::Gross, credit);
    SetTextField(out, DetailFields::StockLocation, TextOf(line, DetailFields::StockLocation));
    SetTextField(out, DetailFields::SerialNumber, TextOf(line, DetailFields::SerialNumber));
    total += credit;
  }
  // Covers whatever the order's journals received, including products that have no line in this
  // invoice.
  result.stillReceived = std::any_of(received.begin(), received.end(), [](const auto& entry) { return !IsOrderZero(entry.second); });
  result.ok = true;
  // Nothing invoiced now was received earlier: there is nothing to reverse.
  if (records.list.Count() == 0) return result;
  AddUnbilledLine(records.list, journal, settings.unbilledAccount, total, 0);
  journal.WGross(total);
  // Links the reversal to the order; without it the next ReceivedStockByProduct would still count
  // the goods as received.
  SetField32(journal, TransactionFields::OriginatingOrderSeq, std::uint32_t(order.sequence));
  result.journal = WriteAndPostJournal(journal, records.list);
  PostingServices().NotifyTablesChanged(kTransactionTable, 0);
  // WriteAndPostJournal returns 0 when the journal did not post and was deleted, so ok and
  // reversed are set from its result.
  result.ok = result.journal != 0;
  result.reversed = result.ok ? total : 0;
  return result;
}

// First looks up the products, then rewrites the header, then values the lines. The journal is
// only built here; the caller writes and posts it.
bool MakeReceiptJournal(CTransaction& journal, CSubFile& records, const std::string& orderRef,
                        const std::string& supplier, const SOrderProcessSettings& settings) {
  std::vector<OwnedRecord> products(std::size_t(records.Count()));
  for (std::int32_t i = records.Count(); i >= 1; --i) {
    const std::string code = TextOf(DetailAt(records, i), DetailFields::StockCode);
    if (code.empty()) continue;
    // Line positions count from 1 and the vector from 0, hence i - 1.
    products[std::size_t(i - 1)] = FindRecordByText(kProductTable, ProductFields::Code, code);
    if (!products[std::size_t(i - 1)]) {
      LogMessage("[ERROR] Product %s does not exist!", code.c_str());
      return false;
    }
  }
  Str255 text = {0};
  // Must be read before Currency is blanked below, as the rate for the line amounts depends on it.
  const std::string currency = PStrToString(journal.GetCurrency(text));
  const double rate = currency.empty() ? 1 : RateToday(currency);
  SetTextField(journal, TransactionFields::NameCode, "");
  SetTextField(journal, TransactionFields::Type, "JNS");
  SetTextField(journal, TransactionFields::Currency, "");
  SetTextField(journal, TransactionFields::OurRef, NextJournalReference('S'));
  const std::uint32_t flags = RawField32(journal, TransactionFields::Flags);
  SetField32(journal, TransactionFields::Flags, (flags & ~kJournalBreak) | kJournalCreate);

  double total = 0;
  for (std::int32_t i = records.Count(); i >= 1; --i) {
    CDetail& line = DetailAt(records, i);
    CRecord* product = products[std::size_t(i - 1)].get();
    // Text lines and products that are not stocked have no place in a stock journal.
    if (!product || !Inventoried(*product)) {
      DisposeDetailLine(records, line);
      continue;
    }
    if (rate != 1) {
      // Converted first, since the cost below may be taken from this Debit: 300 at a rate of 1.5
      // becomes 200.
      SetMoneyField(line, DetailFields::Debit, line.GetNumber(DetailFields::Debit) / rate);
      SetMoneyField(line, DetailFields::Tax, 0);
    }
    const double quantity = ToStockUnits(*product, line.GetNumber(DetailFields::StockQty));
    double cost = static_cast<CProduct&>(*product).GetUnitCost();
    // With no stock on hand the order's price sets the cost, so a debit of 200 for 10 units gives
    // 20. Otherwise the goods come in at the product's present unit cost, whatever the order says.
    if (std::fabs(product->GetNumber(ProductFields::StockOnHand)) <= kNoStockOnHand) {
      cost = IsOrderZero(quantity) ? 0 : line.GetNumber(DetailFields::Debit) / quantity;
    }
    const double debit = RoundMoney(cost * quantity);
    Str255 account = {0};
    StringToPStr(TextOf(*product, ProductFields::StockAcct), account);
    line.SetAccountCode(account);
    SetDoubleField(line, DetailFields::StockQty, quantity);
    SetDoubleField(line, DetailFields::CostPrice, cost);
    SetMoneyField(line, DetailFields::Debit, debit);
    SetMoneyField(line, DetailFields::Credit, 0);
    SetMoneyField(line, DetailFields::Tax, 0);
    SetMoneyField(line, DetailFields::Gross, debit);
    SetTextField(line, DetailFields::TaxCode, "");
    SetTextField(line, DetailFields::SaleUnit, TextOf(*product, ProductFields::SellUnit));
    SetField16(line, DetailFields::TransactionType, kTransJN);
    total += debit;
  }
  journal.WGross(total);
  SetMoneyField(journal, TransactionFields::TaxAmount, 0);
  // Added after the loop, which would have disposed of it as a line without a product. Its credit
  // equals the summed debits, so the journal balances.
  AddUnbilledLine(records, journal, settings.unbilledAccount, 0, total);
  SetTextField(journal, TransactionFields::Description, "Receive stock on PO " + orderRef + " from " + supplier);
  return true;
}

// Nets the lines of the order's journals per product and per account, then writes the opposite of
// what is left. For example, a receipt of 200 reversed at 220 leaves the product at -20 and the
// unbilled account at +20; the new journal debits cost of goods 20 and credits unbilled 20.
std::int32_t CorrectPOValuations(std::int32_t orderSequence, const std::string& orderRef) {
  std::map<std::string, double> byProduct, byAccount;
  double rest = 0;
  std::string department;
  bool departmentSeen = false;
  for (std::int32_t journal : JournalsOfOrder(orderSequence, false)) {
    ForEachLine(journal, [&](CDetail& line) {
      const double amount = line.GetNumber(DetailFields::Debit) - line.GetNumber(DetailFields::Credit);
      const std::string code = TextOf(line, DetailFields::StockCode);
      if (!code.empty()) {
        byProduct[code] += amount;
      } else {
        byAccount[TextOf(line, DetailFields::Account)] += amount;
        // Sums only lines without a stock code. In balanced journals the product lines net to the
        // same amount with the other sign, so this one figure shows whether something is left.
        rest += amount;
      }
      // The first department found on a line serves for the whole correction; ValuationAccount
      // uses it to pick the ledger.
      if (!departmentSeen) {
        Str255 text = {0};
        department = PStrToString(line.GetDepartment(text));
        departmentSeen = !department.empty();
      }
    });
  }
  if (IsOrderZero(rest)) return 0;

  Owned<CRecord> record = NewTransactionRecord();
  CTransaction& journal = static_cast<CTransaction&>(*record);
  const std::int16_t period = std::int16_t(PeriodTable().CurrentPeriod());
  SetTextField(journal, TransactionFields::Type, "JN");
  SetField16(journal, TransactionFields::Period, std::uint16_t(period));
  SetField32(journal, TransactionFields::TransDate, DateToday());
  SetTextField(journal, TransactionFields::Status, "U");
  SetTextField(journal, TransactionFields::OurRef, NextJournalReference('N'));
  SetTextField(journal, TransactionFields::Description, "Correct for changed valuations on PO " + orderRef);
  journal.WGross(std::fabs(rest));
  SetField32(journal, TransactionFields::OriginatingOrderSeq, std::uint32_t(orderSequence));

  SDetailList records;
  auto addLine = [&](const std::string& account, double h) {
    CDetail& line = AppendDetailLine(records.list, journal, account, 0);
    // Puts the amount on the side that cancels it: h = 20, a debit left over, is credited, and h =
    // -20 is debited.
    SetMoneyField(line, DetailFields::Debit, std::max(0.0, -h));
    SetMoneyField(line, DetailFields::Credit, std::max(0.0, h));
    SetMoneyField(line, DetailFields::Gross, h);
  };
  for (const auto& [code, h] : byProduct) {
    if (IsOrderZero(h)) continue;
    OwnedRecord product = FindRecordByText(kProductTable, ProductFields::Code, code);
    if (product) addLine(ValuationAccount(*product, department), h);
  }
  for (const auto& [account, h] : byAccount) {
    if (!IsOrderZero(h)) addLine(account, h);
  }
  // Also 0 when the journal did not post, so 0 does not prove that nothing was left to correct.
  return WriteAndPostJournal(journal, records.list);
}
