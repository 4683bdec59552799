/*
 * Processes sales and purchase orders into invoices, cash transactions or stock journals.
 * ProcessOrders locks a selection and takes the orders by reference; a sales order first has its
 * quantities cut to the stock available, and ProcessOneOrder then runs a COrderStep on it. The
 * step builds the new transaction from the stored order and its lines, posts it where asked, and
 * only then moves the order's quantities, totals and type forward. Changed ship quantities must
 * therefore be written before a step starts. The same line helpers serve re-planning, which
 * spreads free stock over orders without making transactions.
 */
#include "accounting/order_processing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/due_dates.h"
#include "accounting/order_deposits.h"
#include "accounting/order_settings.h"
#include "accounting/order_transactions.h"
#include "accounting/posting_services.h"
#include "accounting/purchase_order_receipts.h"
#include "accounting/reference_numbers.h"
#include "accounting/stock_check.h"
#include "accounting/stock_pass.h"
#include "accounting/system_lines.h"
#include "foundation/card_number.h"
#include "foundation/dialog_utils.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/server_hooks.h"
#include "foundation/server_op_codes.h"
#include "foundation/string_table.h"
#include "platform/ui_port.h"
#include "records/account.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::uint32_t kRecurringCopy = 0x100000;  // cleared on what an order makes
constexpr std::uint16_t kLineFreight = 0x2;
constexpr std::uint16_t kLinePromptPayment = 0x40;
constexpr std::int16_t kCardPayment = 4;
constexpr std::uint32_t kAscending = 999;
constexpr std::int32_t kChangeNotice = 0;

// Quantities are doubles that have been added and subtracted, so they are compared within a
// tolerance and not for equality.
bool SameQuantity(double a, double b) { return std::fabs(a - b) < kOrderQuantityMatch; }
double Number(CRecord& record, std::int16_t field) { return record.GetNumber(field); }
std::int32_t SequenceOf(CRecord& record) { return std::int32_t(RawField32(record, TransactionFields::SequenceNumber)); }

Str255& Pascal(const std::string& text, Str255& out) {
  StringToPStr(text, out);
  return out;
}

// The tax code of a product's line: its override for the side, else the default tax code
// of the line's account.
std::string LineTaxCode(CRecord& product, bool purchase, const std::string& account) {
  Str255 code = {0}, fallback = {0};
  DefaultTaxCodeForAccount(Pascal(account, code), fallback);
  return ProductTaxCode(product, purchase, PStrToString(fallback));
}

// Gross and TaxAmount of the transaction: the sums over its lines.
void TotalFromLines(CTransaction& trans, CSubFile& records) {
  // Lines in a CSubFile are counted from 1, unlike those of COrderLines, which start at 0. The
  // sums replace whatever totals the transaction carried, so this must run before totals are
  // adjusted by hand.
  double gross = 0, tax = 0;
  for (std::int32_t i = 1; i <= records.Count(); ++i) {
    gross += Number(DetailAt(records, i), DetailFields::Gross);
    tax += Number(DetailAt(records, i), DetailFields::Tax);
  }
  trans.WGross(gross);
  SetMoneyField(trans, TransactionFields::TaxAmount, tax);
}

// The account a product's line takes for the side (the product's sales account; for
// purchases its stock account when it is inventoried, else its cost-of-goods account).
std::string ProductAccount(CRecord& product, bool purchase) {
  if (!purchase) return TextOf(product, ProductFields::SalesAcct);
  const bool stocked = (RawField32(product, ProductFields::Flags) & kProductStocked) != 0;
  return TextOf(product, stocked ? ProductFields::StockAcct : ProductFields::COGAcct);
}

// The line's net, tax and gross from its StockQty on the date, by the type's price.
void RecomputeLine(CDetail& line, std::uint16_t type, Date1904 date) {
  line.ComputeNet(type);
  // ComputeNet has just priced the quantity. For a line entered with tax included the net is then
  // worked out again from the gross; otherwise the tax is put on top of the net.
  if (RawField16(line, DetailFields::Flags) & kDetailTaxInclusive) {
    line.ComputeNetFromGross(type, date);
  } else {
    line.ComputeTax(type, date, nullptr, 0);
  }
}

// The tax on the order's freight, at the freight product's tax code.
double FreightTax(CTransaction& order, bool purchase, Date1904 date) {
  // No freight code and an unknown freight product both give 0, so the order can still be
  // totalled. Freight of 20 at a rate of 0.15 gives 3.
  const std::string code = TextOf(order, TransactionFields::FreightCode);
  if (code.empty()) return 0;
  OwnedRecord product = FindRecordByText(kProductTable, ProductFields::Code, code);
  if (!product) return 0;
  const std::string taxCode = LineTaxCode(*product, purchase, ProductAccount(*product, purchase));
  return RoundToCents(Number(order, TransactionFields::FreightAmount) * TaxCodeRate(taxCode, date));
}

// One ProcessOneOrder call.
class COrderStep {
 public:
  // Keeps references to its arguments, so it must not outlive the call it serves. A sales order is
  // given the action kOrderWithInvoice whatever purchaseAction says, which is why later code can
  // test mAction alone for the purchase-only cases.
  COrderStep(CTransaction& order, COrderLines& lines, const SOrderProcessSettings& settings, bool fromWindow,
             std::string& issues)
      : mOrder(order),
        mLines(lines),
        mSettings(settings),
        mFromWindow(fromWindow),
        mIssues(issues),
        mPurchase(settings.IsPurchase()),
        mAction(settings.IsPurchase() ? settings.purchaseAction : kOrderWithInvoice),
        mOrderType(settings.IsPurchase() ? kTransPO : kTransSO),
        mSequence(SequenceOf(order)),
        mOurRef(TextOf(order, TransactionFields::OurRef)) {}

  bool Run(std::int32_t& newSequence);

 private:
  bool ReverseEarlierReceipts();
  std::int32_t MakeTransaction();
  void SelectLines(CSubFile& records);
  void AddFreightLine(CTransaction& made, CSubFile& records);
  void SetKindAndReference(CTransaction& made, CRecord* name);
  void PromptPayment(CTransaction& made, CSubFile& records, CRecord* name);
  bool UpdateOrderLines();
  void UpdateOrderTotals();

  // Tests the quantities from before this run, as long as UpdateOrderLines has not yet raised
  // PrevShipQty.
  bool Shipped(CDetail& line) { return SameQuantity(Number(line, DetailFields::PrevShipQty), Number(line, DetailFields::OrderQty)); }

  CTransaction& mOrder;
  COrderLines& mLines;
  const SOrderProcessSettings& mSettings;
  bool mFromWindow;
  std::string& mIssues;
  bool mPurchase;
  int mAction;
  std::uint16_t mOrderType;
  std::int32_t mSequence;
  std::string mOurRef;
  // Goods received earlier are still waiting for their invoice; this keeps a purchase order open.
  bool mStillReceived = false;
  // Value of earlier receipts taken back by ReverseEarlierReceipts, subtracted from OrderShipped.
  double mReversed = 0;
  // Deposit used on the new invoice, added back when OrderShipped is worked out.
  double mDeducted = 0;
  // Gross of the new transaction after the deposit came off; 0 for a stock journal.
  double mMadeGross = 0;
  // Set inside the line edit in MakeTransaction, from which it cannot return a result; checked
  // there and again in Run.
  bool mJournalRefused = false;
};

// Returns true when the order is complete, or when the deposit was lodged for the prepayment
// action. False is therefore also the normal answer for a part shipment, and newSequence tells
// whether a transaction was made.
bool COrderStep::Run(std::int32_t& newSequence) {
  newSequence = 0;
  // The deposit invoice is not reported through newSequence, which stays 0; the caller judges this
  // action by the returned value instead.
  if (mAction == kOrderPrepaymentInvoice) return LodgeOrderDeposit(mOrder, mSettings);
  if (mAction == kOrderEnterOnly || mAction == kOrderPayDeposit) return false;
  // Earlier receipts are taken back before the invoice brings the goods in again, otherwise they
  // would be counted twice.
  if (mAction == kOrderInvoiceAfterGoods && !ReverseEarlierReceipts()) {
    DoAlert("Processing the order failed", "", 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  // The other purchase actions run no reversal that could report open receipts, so the order's
  // stored flag decides.
  if (mPurchase && mAction != kOrderInvoiceAfterGoods) {
    mStillReceived = (RawField32(mOrder, TransactionFields::Flags) & kOrderReceivedNotInvoiced) != 0;
  }
  newSequence = MakeTransaction();
  // A refused journal ends the step before the order's lines, totals or flags are changed.
  if (mJournalRefused) {
    DoAlert("Processing the order failed", "", 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  // Must follow MakeTransaction, which reads the stored lines with the quantities shipping now.
  // This call resets those quantities, and the lines are written just below.
  bool complete = UpdateOrderLines();
  UpdateOrderTotals();
  mLines.Write(mSequence);

  std::uint32_t flags = RawField32(mOrder, TransactionFields::Flags);
  // Goods received ahead of their invoice keep the order open even when every line has arrived,
  // since the bill is still to come.
  if (mAction == kOrderGoodsBeforeInvoice || (mPurchase && mStillReceived)) {
    flags |= kOrderReceivedNotInvoiced;
    complete = false;
  } else if (mPurchase) {
    flags &= ~kOrderReceivedNotInvoiced;
  }
  SetField32(mOrder, TransactionFields::Flags, flags);
  // The deposit is cleared only for a complete order, as && skips the call otherwise. If the
  // credit note cannot be made the order keeps its open type and can be processed again.
  if (complete && ClearOrderDeposit(mOrder, mSettings, mIssues)) {
    SetTextField(mOrder, TransactionFields::Type, mPurchase ? "POC" : "SOC");
  } else {
    complete = false;
  }
  // OrderShipped counts the full value billed. An invoice of 300 with 100 of deposit taken off has
  // a gross of 200, and adding back the 100 records 300.
  SetMoneyField(mOrder, TransactionFields::OrderShipped,
                Number(mOrder, TransactionFields::OrderShipped) + mMadeGross + mDeducted - mReversed);
  if (const auto failed = mOrder.Write(); failed != noErr) throw Exception(failed, "an order could not be written");
  // Runs after the order has been written with its completed type.
  if (complete && mPurchase) CorrectPOValuations(mSequence, mOurRef);
  return complete;
}

bool COrderStep::ReverseEarlierReceipts() {
  SReceivedOrder received{mSequence, mOurRef, TextOf(mOrder, TransactionFields::Currency),
                          TextOf(mOrder, TransactionFields::Salesperson)};
  // Records what is still open and how much value was taken back even when the result is not ok;
  // Run then stops before using them.
  const SReversal reversal = ReverseReceivedStock(mLines, received, mSettings);
  mStillReceived = reversal.stillReceived;
  mReversed = reversal.reversed;
  return reversal.ok;
}

// Steps 2 to 9: the new transaction from the order and its lines. 0 when none was made.
std::int32_t COrderStep::MakeTransaction() {
  // Loads the stored order a second time, apart from mOrder, so that turning this copy into the
  // new transaction leaves the order itself alone.
  OwnedRecord record = FindBySequence(kTransactionTable, mSequence);
  if (!record) throw Exception(0, "an order vanished while it was processed");
  CTransaction& made = static_cast<CTransaction&>(*record);
  const double exchangeRate = Number(mOrder, TransactionFields::ExchangeRate);
  made.PrepareDuplicate();
  // Put back after PrepareDuplicate, so the new transaction has the order's rate whatever the
  // duplication did to it.
  SetDoubleField(made, TransactionFields::ExchangeRate, exchangeRate);
  SetField16(made, TransactionFields::Recurring, 0);
  SetField32(made, TransactionFields::Flags, RawField32(made, TransactionFields::Flags) & ~kRecurringCopy);
  // Ties the new transaction to its order, as the deposit invoice is tied to it too.
  SetField32(made, TransactionFields::OriginatingOrderSeq, std::uint32_t(mSequence));
  SetField32(made, TransactionFields::TransDate, mSettings.date);
  SetField16(made, TransactionFields::Period, std::uint16_t(mSettings.period));
  OwnedRecord name = FindRecordByText(kNameTable, NameFields::Code, TextOf(mOrder, TransactionFields::NameCode));

  // The stored lines as they ship now (the caller wrote any change of ship quantities).
  COrderLines madeLines(made, mSequence, true);
  // The order of these steps matters. The deposit is limited by the gross, so lines and freight
  // are totalled first; AmtPaid of a cash transaction copies the gross, so the kind is set after
  // the deduction; prompt payment looks at the type; and system lines are added last, when the
  // other lines are final.
  madeLines.Edit([&](CSubFile& records) {
    SelectLines(records);
    if (mAction != kOrderGoodsBeforeInvoice) AddFreightLine(made, records);
    TotalFromLines(made, records);
    if (mAction != kOrderGoodsBeforeInvoice) mDeducted = DeductOrderDeposit(mOrder, made, records, mSettings);
    if (mPurchase) {
      for (std::int32_t i = 1; i <= records.Count(); ++i) {
        CDetail& line = DetailAt(records, i);
        // Within a purchase, job codes survive only when the goods are billed directly or paid
        // now. The two actions that split goods and invoice drop them from the new transaction.
        if (mAction != kOrderWithInvoice && mAction != kOrderPayNow) SetTextField(line, DetailFields::JobCode, "");
        if (mAction != kOrderInvoiceAfterGoods) continue;
        OwnedRecord product = FindRecordByText(kProductTable, ProductFields::Code, TextOf(line, DetailFields::StockCode));
        // On the invoice that follows goods, a stocked product's line is pointed at its stock
        // account as the product has it now; other lines keep their account.
        if (product && (RawField32(*product, ProductFields::Flags) & kProductStocked)) {
          Str255 account = {0};
          line.SetAccountCode(Pascal(TextOf(*product, ProductFields::StockAcct), account));
        }
      }
    }
    if (mAction == kOrderGoodsBeforeInvoice) {
      // Returns from the edit only. The check after it then leaves before made.Write, so a refused
      // journal stores nothing.
      mJournalRefused = !MakeReceiptJournal(made, records, mOurRef, TextOf(mOrder, TransactionFields::NameCode), mSettings);
      if (mJournalRefused) return;
    } else {
      SetKindAndReference(made, name.get());
    }
    SetTextField(made, TransactionFields::Status, "U");
    if (mAction != kOrderGoodsBeforeInvoice) PromptPayment(made, records, name.get());
    TransAddSystemLines(made, records, nullptr, 0);
  });
  if (mJournalRefused) return 0;
  if (const auto failed = made.Write(); failed != noErr)
    throw Exception(failed, "a transaction made from an order could not be written");
  const std::int32_t sequence = std::int32_t(made.Selection()->CurrentSequenceNumber());
  // The lines were read under the order's sequence and are written under the new one, so the
  // order's own lines remain as they were.
  madeLines.Write(sequence);
  // A stock journal bills nothing, so it must not raise the order's OrderShipped.
  mMadeGross = mAction == kOrderGoodsBeforeInvoice ? 0 : Number(made, TransactionFields::Gross);
  // A stock journal is always posted: the goods it receives are on the unbilled account.
  if ((mSettings.post || mAction == kOrderGoodsBeforeInvoice) && !PostTransactionAlone(sequence)) {
    // A failed posting is reported but not undone: the transaction stays stored, its sequence is
    // returned and the order moves forward as usual.
    mIssues += "Order '" + mOurRef + "': the transaction " + TextOf(made, TransactionFields::OurRef) +
               " made from it did not post.\r";
  }
  return sequence;
}

// Step 3: the lines the new transaction keeps.
void COrderStep::SelectLines(CSubFile& records) {
  // OrderShipped holds the value billed so far, so zero means that this is the order's first
  // invoice.
  const bool nothingInvoiced = IsOrderZero(Number(mOrder, TransactionFields::OrderShipped));
  // Purchases drop each line that is not shipping now. For sales, any of three settings keeps
  // them, the last one only on the first invoice.
  const bool keepUnshipped = !mPurchase && (mSettings.includeBackordered || mSettings.includePreviouslyShipped ||
                                            (mSettings.onlyOnFirstShipment && nothingInvoiced));
  // Runs from the last line down, because removing a line would shift the positions of those after
  // it.
  for (std::int32_t i = records.Count(); i >= 1; --i) {
    CDetail& line = DetailAt(records, i);
    const bool shipsNow = !IsOrderZero(Number(line, DetailFields::StockQty));
    if (shipsNow) continue;
    const bool shippedBefore = Shipped(line);
    // Lines shipped in full earlier have a setting of their own. With only includeBackordered on,
    // a line with 5 ordered and 5 shipped is removed here, while one with 5 ordered and 2 shipped
    // stays on the invoice with quantity 0.
    if (shippedBefore && !mSettings.includePreviouslyShipped && mAction != kOrderInvoiceAfterGoods) {
      DisposeDetailLine(records, line);
    } else if (!keepUnshipped) {
      DisposeDetailLine(records, line);
    }
  }
}

// Step 4: the order's freight as a line of its own.
void COrderStep::AddFreightLine(CTransaction& made, CSubFile& records) {
  const std::string code = TextOf(mOrder, TransactionFields::FreightCode);
  if (code.empty()) return;
  OwnedRecord product = FindRecordByText(kProductTable, ProductFields::Code, code);
  // An unknown freight product is reported, and the transaction is still made, without freight.
  if (!product) {
    mIssues += "Order '" + mOurRef + "': the freight product '" + code + "' does not exist.\r";
    return;
  }
  const std::string account = ProductAccount(*product, mPurchase);
  const double net = Number(mOrder, TransactionFields::FreightAmount);
  CDetail& line = AppendDetailLine(records, made, account, kLineFreight);
  SetTextField(line, DetailFields::StockCode, code);
  line.WNet(net, mOrderType);
  // On a purchase the freight amount is what it costs. On a sale the amount is the price charged,
  // and the cost comes from the product.
  if (mPurchase) {
    SetDoubleField(line, DetailFields::CostPrice, net);
  } else {
    SetDoubleField(line, DetailFields::UnitPrice, net);
    SetDoubleField(line, DetailFields::CostPrice, static_cast<CProduct&>(*product).GetCostPrice());
  }
  const std::string taxCode = LineTaxCode(*product, mPurchase, account);
  // Freight of 20 at a rate of 0.15 has tax 3 and gross 23. The later call to TotalFromLines
  // brings both into the transaction's totals.
  const double tax = RoundToCents(net * TaxCodeRate(taxCode, mSettings.date));
  SetTextField(line, DetailFields::TaxCode, taxCode);
  SetMoneyField(line, DetailFields::Tax, tax);
  SetMoneyField(line, DetailFields::Gross, net + tax);
  SetDoubleField(line, DetailFields::StockQty, 1);
  SetTextField(line, DetailFields::SaleUnit, TextOf(*product, ProductFields::SellUnit));
  // The wording entered on the order comes first; the product's description fills in when there is
  // none.
  std::string details = mOrder.GetFieldString(TransactionFields::FreightDetails);
  if (details.empty()) details = TextOf(*product, ProductFields::Description);
  SetTextField(line, DetailFields::Description, details);
}

// Step 7: a cash sale or purchase, or an invoice.
void COrderStep::SetKindAndReference(CTransaction& made, CRecord* name) {
  // For purchases the action decides, for sales the cashSale setting.
  const bool cash = mPurchase ? mAction == kOrderPayNow : mSettings.cashSale;
  std::string reference;
  if (cash) {
    SetTextField(made, TransactionFields::Contra, CutUTF8(mSettings.bankAccount, 7));
    SetTextField(made, TransactionFields::Type, mPurchase ? "CP" : "CR");
    // A cash transaction is paid in full. The gross already excludes any deposit used, so the
    // payment is just the remainder.
    SetMoneyField(made, TransactionFields::AmtPaid, Number(made, TransactionFields::Gross));
    // A number given in the order window is used as it stands. In other cases one is allocated,
    // and the user is told when it differs from the number in the settings; the allocated number
    // is the one kept.
    if (mPurchase && mFromWindow && !mSettings.reference.empty()) {
      reference = mSettings.reference;
    } else {
      AllocateReferenceNumber(mPurchase ? RefCode("CP") : RefCode("CR"), reference);
      if (mPurchase && !mSettings.reference.empty() && reference != mSettings.reference) {
        DoAlert("Cheque number was used by another user", "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      }
    }
    if (!mPurchase) {
      SetField16(made, TransactionFields::PaymentMethod, std::uint16_t(mSettings.paymentMethod));
      const bool card = mSettings.paymentMethod == kCardPayment;
      // A card's expiry is not kept, and its number only as its last four digits.
      SetTextField(made, TransactionFields::SpecialBank, card ? "" : mSettings.bankName);
      SetTextField(made, TransactionFields::SpecialBranch, mSettings.bankBranch);
      SetTextField(made, TransactionFields::SpecialAccount,
                   card ? MaskedCardNumber(mSettings.bankAccountName) : mSettings.bankAccountName);
    }
  } else {
    // Without a name record the terms are 0 and the contra account below is empty.
    const std::int16_t terms =
        name ? std::int16_t(RawField16(*name, mPurchase ? NameFields::CreditorTerms : NameFields::DebtorTerms)) : 0;
    SetField32(made, TransactionFields::DueDate, DueDateForTerms(mSettings.date, terms));
    const std::string contra = name ? TextOf(*name, mPurchase ? NameFields::PayAccount : NameFields::RecAccount) : "";
    SetTextField(made, TransactionFields::Contra, CutUTF8(contra, 7));
    SetTextField(made, TransactionFields::Type, mPurchase ? "CII" : "DII");
    // Purchase invoices keep the order's reference, and so do sales invoices with orderNumbers
    // set. A number is drawn from the invoice sequence only in the remaining case, so none is used
    // up for nothing.
    if (mPurchase || mSettings.orderNumbers) {
      reference = mOurRef;
    } else {
      AllocateReferenceNumber(RefCode("DI"), reference);
    }
  }
  SetTextField(made, TransactionFields::OurRef, CutUTF8(reference, kReferenceMax));
}

// Step 8: the prompt-payment date and amount of an invoice of a name with such terms.
void COrderStep::PromptPayment(CTransaction& made, CSubFile& records, CRecord* name) {
  // Reads the type that SetKindAndReference has just set. Cash transactions and invoices with a
  // gross of zero or less get no prompt-payment terms.
  const std::uint16_t type = made.TypeCode();
  if (!name || (type != kTransDI && type != kTransCI) || Number(made, TransactionFields::Gross) <= 0) return;
  const std::int16_t terms =
      std::int16_t(RawField16(*name, mPurchase ? NameFields::SuppPromptPaymentTerms : NameFields::CustPromptPaymentTerms));
  if (terms == 0) return;
  const double discount =
      Number(*name, mPurchase ? NameFields::SuppPromptPaymentDiscount : NameFields::CustPromptPaymentDiscount);
  SetField32(made, TransactionFields::PromptPaymentDate, DueDateForTerms(mSettings.date, terms));
  double discountable = 0, rest = 0;
  for (std::int32_t i = 1; i <= records.Count(); ++i) {
    CDetail& line = DetailAt(records, i);
    // In mode 2 the tax of each line is worked out again with the discount taken into account, so
    // net and tax are split only after this.
    if (mSettings.promptPaymentMode == 2) line.ComputeTax(type, mSettings.date, &made, float(discount), 2);
    const double net = Number(line, DetailFields::Gross) - Number(line, DetailFields::Tax);
    (RawField16(line, DetailFields::Flags) & kLinePromptPayment ? discountable : rest) += net;
  }
  // Outside mode 2 the tax stays as it is and just the discount on the marked lines comes off:
  // gross 230, of which 200 is discountable net, at 5 percent gives 230 - 10 = 220.
  if (mSettings.promptPaymentMode != 2) {
    SetMoneyField(made, TransactionFields::PromptPaymentAmt,
                  Number(made, TransactionFields::Gross) - discountable * discount / 100);
    return;
  }
  // The line taxes changed in the loop above, so the invoice's totals have to be taken again
  // before they are used here.
  TotalFromLines(made, records);
  // No line qualifies for the discount, so the date set earlier is removed as well.
  if (discountable < 0.01) {
    SetField32(made, TransactionFields::PromptPaymentDate, 0);
    SetMoneyField(made, TransactionFields::PromptPaymentAmt, 0);
  } else {
    // Built up from its parts: with tax 28.50, 200 discountable at 5 percent and 40 of other net,
    // the amount is 28.50 + 190 + 40 = 258.50.
    SetMoneyField(made, TransactionFields::PromptPaymentAmt,
                  Number(made, TransactionFields::TaxAmount) + (1 - discount / 100) * discountable + rest);
  }
}

// Step 10: shipped and backordered quantities and the lines' new amounts. True when every
// line is shipped complete.
bool COrderStep::UpdateOrderLines() {
  bool complete = true;
  // The order's lines are priced at the order's own date, while the new transaction uses the date
  // from the settings.
  const Date1904 date = RawField32(mOrder, TransactionFields::TransDate);
  for (std::int32_t i = mLines.Count() - 1; i >= 0; --i) {
    CDetail& line = mLines.Line(i);
    const double orderQty = Number(line, DetailFields::OrderQty);
    const double shipping = Number(line, DetailFields::StockQty);
    double shipped = Number(line, DetailFields::PrevShipQty);
    double unbilled = Number(line, DetailFields::NonInvRcvdNotInvoicedQty);
    if (mAction == kOrderInvoiceAfterGoods && unbilled > 0) {
      // Those units entered PrevShipQty when they were received.
      unbilled -= shipping;
      if (unbilled < 0) {
        shipped -= unbilled;
        unbilled = 0;
      }
    } else {
      shipped += shipping;
    }
    const double backordered = orderQty - shipped;
    if (mAction == kOrderGoodsBeforeInvoice) {
      OwnedRecord product = FindRecordByText(kProductTable, ProductFields::Code, TextOf(line, DetailFields::StockCode));
      // Only lines without a stocked product collect an unbilled quantity here.
      if (!product || !(RawField32(*product, ProductFields::Flags) & kProductStocked)) unbilled += shipping;
    }
    SetDoubleField(line, DetailFields::PrevShipQty, shipped);
    SetDoubleField(line, DetailFields::BackorderQty, backordered);
    SetDoubleField(line, DetailFields::NonInvRcvdNotInvoicedQty, unbilled);
    // The quantity left on a purchase line is what is still to come, ready for the next receipt. A
    // sales line is set to 0, so nothing ships again until a quantity is entered or planned.
    SetDoubleField(line, DetailFields::StockQty, mPurchase ? backordered : 0);
    const bool lineComplete = SameQuantity(shipped, orderQty);
    SetField16(line, DetailFields::OrderStatus, lineComplete ? 1 : 0);
    // Comes after the new StockQty is set, since the line's amounts follow from it: the order now
    // shows the value of what it will ship next.
    RecomputeLine(line, mOrderType, date);
    complete = complete && lineComplete;
  }
  return complete;
}

// Step 11: the order's freight and totals.
void COrderStep::UpdateOrderTotals() {
  // Freight is taken off once a purchase is billed, or on sales when backorders carry none, so the
  // next invoice does not charge it again. A goods receipt alone leaves a purchase's freight in
  // place unless the setting removes it.
  if (mSettings.noFreightOnBackorders || (mPurchase && mAction != kOrderGoodsBeforeInvoice)) {
    SetTextField(mOrder, TransactionFields::FreightCode, "");
    SetTextField(mOrder, TransactionFields::FreightDetails, "");
    SetMoneyField(mOrder, TransactionFields::FreightAmount, 0);
  }
  const Date1904 date = RawField32(mOrder, TransactionFields::TransDate);
  // Worked out after the fields may have been cleared, in which case the freight tax is 0 too. The
  // lines must already have been recomputed by UpdateOrderLines.
  const double freightTax = FreightTax(mOrder, mPurchase, date);
  double gross = Number(mOrder, TransactionFields::FreightAmount) + freightTax;
  double tax = freightTax;
  for (std::int32_t i = 0; i < mLines.Count(); ++i) {
    gross += Number(mLines.Line(i), DetailFields::Gross);
    tax += Number(mLines.Line(i), DetailFields::Tax);
  }
  mOrder.WGross(gross);
  SetMoneyField(mOrder, TransactionFields::TaxAmount, tax);
}

void ShowHeld(int held, bool single) {
  if (held == 0) return;
  // With one order there is no count to give, so the message speaks of "the order"; otherwise 1
  // reads "was" and 3 reads "were".
  if (single) {
    DoAlert("The order was on hold so it was not processed.", "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  const char* verb = held == 1 ? "was" : "were";
  const std::string text = std::to_string(held) + " of the selected orders " + verb + " on hold and " + verb +
                           " not processed.";
  DoAlert(text.c_str(), "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// The first line whose product does not exist, as the issue that stops its order; empty
// when every product exists.
std::string MissingProductIssue(COrderLines& lines, const std::string& ourRef) {
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    const std::string code = TextOf(lines.Line(i), DetailFields::StockCode);
    // Lines without a product code, such as plain text or account lines, pass the check.
    if (!code.empty() && !FindRecordByText(kProductTable, ProductFields::Code, code)) {
      return "Order '" + ourRef + "' not processed. The product code '" + code + "' does not exist.\r";
    }
  }
  return {};
}

// Costs the stored lines of the transaction against stock (a copy: nothing is written).
void TakeFromStock(std::int32_t sequence, CStringTable& stock, bool withSystemLines) {
  OwnedRecord copy = FindBySequence(kTransactionTable, sequence);
  if (!copy) throw Exception(0, "a transaction vanished while an order was processed");
  CTransaction& trans = static_cast<CTransaction&>(*copy);
  // Without system lines the call is for an invoice made earlier in the run. Once posted, its
  // goods have already left the stock figures and counting them here would take them twice.
  if (!withSystemLines && trans.IsPosted()) return;
  COrderLines lines(trans, sequence, true);
  lines.Edit([&](CSubFile& records) {
    // The order's own lines have no system lines yet, so they are added against the stock table.
    // Invoices made earlier were stored with theirs and only need the stock pass.
    if (withSystemLines) {
      TransAddSystemLines(trans, records, &stock, 0);
    } else {
      StockPass(trans, records, &stock);
    }
  });
}

// The stock check of a sales order's shipment: a stock table of what the run's invoices
// that are not posted take (posted ones are in the items' stock already) and of the
// order's lines as they ship now with their system lines (on copies), the check that
// builds the items built automatically, and, after a build, a second pass against the
// stock it made. Each item still short: the shortages the check recorded.
std::map<std::string, double> StockShortages(std::int32_t sequence, Date1904 date,
                                             const std::vector<std::int32_t>& madeEarlier) {
  // At most two passes, each with a new table. The second sees the stock that the first one built;
  // a further build in it does not start a third.
  for (int pass = 0;; ++pass) {
    CStringTable stock(kStockKeyWidth, kStockValueWidth);
    try {
      // Earlier invoices take their goods first, so the order in hand is checked against what they
      // leave.
      for (std::int32_t made : madeEarlier) TakeFromStock(made, stock, false);
      TakeFromStock(sequence, stock, true);
    } catch (const Exception& e) {
      // Posting refuses the invoice for the same reason; the order ships as entered.
      LogMessage("[ERROR] the stock of an order could not be checked: %s", e.what());
      // An empty result reads as no shortage, so the caller does not cut any quantity.
      return {};
    }
    bool built = false;
    CheckStockRequirements(stock, built, date);
    if (!built || pass > 0) return RecordedShortages(stock);
  }
}

// What the stock cannot cover moves from the ship quantities to backorder, and the
// changed lines are written for the invoice to read. False when nothing ships any more: the
// order is written with its backorders and no invoice is made.
bool ShipWhatIsInStock(CTransaction& order, COrderLines& lines, Date1904 date,
                       const std::vector<std::int32_t>& madeEarlier) {
  const std::int32_t sequence = SequenceOf(order);
  const std::map<std::string, double> shortages = StockShortages(sequence, date, madeEarlier);
  if (shortages.empty()) return true;
  for (const auto& [product, shortage] : shortages) ReduceShipQtyForProduct(order, lines, product, shortage);
  // MakeTransaction reads the lines from storage, so the reduced quantities must be written before
  // the step runs.
  lines.Write(sequence);
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    // One line with something left to ship is enough to go on with the invoice.
    if (!IsOrderZero(Number(lines.Line(i), DetailFields::StockQty))) return true;
  }
  if (const auto failed = order.Write(); failed != noErr) throw Exception(failed, "an order could not be written");
  return false;
}

// A sales order of the run: false when it was not processed.
bool ProcessSalesOrder(CTransaction& order, const SOrderProcessSettings& settings, SOrderRun& run) {
  const std::string ourRef = TextOf(order, TransactionFields::OurRef);
  COrderLines lines(order, SequenceOf(order), true);
  const std::string missing = MissingProductIssue(lines, ourRef);
  if (!missing.empty()) {
    run.issues += missing;
    return false;
  }
  // allShipped starts as true and is cleared by the first line still owing goods, so an order
  // without lines counts as shipped in full.
  bool shipsNow = false, allShipped = true;
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    CDetail& line = lines.Line(i);
    shipsNow = shipsNow || !IsOrderZero(Number(line, DetailFields::StockQty));
    allShipped = allShipped && SameQuantity(Number(line, DetailFields::PrevShipQty), Number(line, DetailFields::OrderQty));
  }
  if (!shipsNow) {
    if (!allShipped) {  // nothing to ship yet: left as it is, with a beep
      SysBeep();
      return true;
    }
    // All goods went out earlier, so the order completes without an invoice. If the deposit cannot
    // be cleared the type stays as it is, the reason is in the issues and the order is still
    // written.
    if (ClearOrderDeposit(order, settings, run.issues, true)) SetTextField(order, TransactionFields::Type, "SOC");
    if (const auto failed = order.Write(); failed != noErr) throw Exception(failed, "an order could not be written");
    return true;
  }
  // The stock cut the whole shipment to backorder: the order stays, with the same beep.
  if (!ShipWhatIsInStock(order, lines, settings.date, run.created)) {
    SysBeep();
    return true;
  }
  std::int32_t made = 0;
  // The returned value is not used, because it says whether the order is complete and a part
  // shipment is no failure.
  ProcessOneOrder(order, lines, settings, made, false, run.issues);
  // Besides being shown at the end, the list tells the stock check of the orders that follow what
  // this invoice has taken.
  if (made != 0) run.created.push_back(made);
  return true;
}

// One order of a re-plan: its lines ship what the stock still free allows (free: what is
// left of each stocked product after the earlier orders of the run), and its totals
// follow.
void ReplanOrder(CTransaction& order, std::map<std::string, double>& free, Date1904 date) {
  COrderLines lines(order, SequenceOf(order), true);
  double gross = 0, tax = 0;
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    CDetail& line = lines.Line(i);
    const std::string code = TextOf(line, DetailFields::StockCode);
    if (!code.empty()) {
      // Can be negative when more was shipped than ordered; the quantities stored below are held
      // at 0 or more.
      double remaining = Number(line, DetailFields::OrderQty) - Number(line, DetailFields::PrevShipQty);
      double ship = std::max(remaining, 0.0);
      OwnedRecord product = FindRecordByText(kProductTable, ProductFields::Code, code);
      if (product && (RawField32(*product, ProductFields::Flags) & kProductStocked) != 0) {
        // The stock on hand is read the first time a product turns up and is counted down in the
        // map from then on. The key is the product record's own code, so lines whose text finds
        // the same product share one entry.
        auto stock = free.try_emplace(TextOf(*product, ProductFields::Code), Number(*product, ProductFields::StockOnHand)).first;
        // With 8 free and two lines needing 5 and 6, the first ships 5 and the second 3, with 3 on
        // backorder. Stock below zero ships nothing.
        ship = std::max(0.0, std::min(ship, stock->second));
        stock->second -= ship;
      }
      SetDoubleField(line, DetailFields::StockQty, ship);
      SetDoubleField(line, DetailFields::BackorderQty, std::max(remaining - ship, 0.0));
      RecomputeLine(line, kTransSO, date);
    }
    // Also reached by lines without a product code, which keep the amounts they have.
    gross += Number(line, DetailFields::Gross);
    tax += Number(line, DetailFields::Tax);
  }
  const double freightTax = FreightTax(order, false, date);
  order.WGross(gross + Number(order, TransactionFields::FreightAmount) + freightTax);
  SetMoneyField(order, TransactionFields::TaxAmount, tax + freightTax);
  lines.Write(SequenceOf(order));
  if (const auto failed = order.Write(); failed != noErr) throw Exception(failed, "an order could not be written");
}

void ReplaceSelection(CSelection& selection, const std::vector<std::int32_t>& sequences) {
  // Refills the caller's selection in place, so whoever holds it now sees the transactions made
  // from the orders.
  selection.Clear();
  for (std::int32_t sequence : sequences) selection.UnionWith(TransactionSelectionOf(sequence).get());
}

// Locks the orders for a run; false (said to the user) when another user holds them.
bool LockOrdersForRun(CSelection& orders, bool purchase) {
  // On success the caller must call UnlockSelection when the run is done; on failure there is
  // nothing to unlock.
  if (orders.LockSelection()) return true;
  DoAlert(purchase ? "The Order could not be processed" : "The Order(s) could not be processed",
          "Another user has exclusive write access", 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return false;
}

// The orders sorted by reference, the order in which a run takes them, with a record on
// them.
OwnedRecord OrdersByReference(CSelection& orders) {
  const std::int16_t byReference[] = {TransactionFields::OurRef};
  const std::uint32_t ascending[] = {kAscending};
  orders.VSortByField(1, byReference, ascending);
  OwnedRecord order(NewRecordForTable(kTransactionTable));
  // The record works on the caller's selection itself, so moving that selection's cursor chooses
  // the order that the next read loads. The selection must outlive the record.
  order->AttachSelection(&orders);
  return order;
}

}  // namespace

bool ProcessOneOrder(CTransaction& order, COrderLines& lines, const SOrderProcessSettings& settings,
                     std::int32_t& newSequence, bool fromOrderWindow, std::string& issues) {
  COrderStep step(order, lines, settings, fromOrderWindow, issues);
  return step.Run(newSequence);
}

SOrderRun ProcessOrders(CSelection& orders, const SOrderProcessSettings& settings) {
  SOrderRun run;
  const bool purchase = settings.IsPurchase();
  // A re-plan replaces the whole run for sales and makes no transactions; for purchases the
  // setting is ignored.
  if (settings.replan && !purchase) {
    run.ok = ReplanSalesOrders(orders, settings.date);
    return run;
  }
  if (!LockOrdersForRun(orders, purchase)) return run;
  bool failed = false;
  const bool single = purchase || orders.Count() == 1;
  {
    StSessionTransaction transaction(kTransProcessOrders);
    OwnedRecord order = OrdersByReference(orders);
    // A purchase run handles one order at most, the first by reference, since its action and
    // reference belong to a single order.
    const std::int32_t count = purchase ? std::min<std::int32_t>(orders.Count(), 1) : orders.Count();
    for (std::int32_t i = 0; i < count; ++i) {
      orders.SetCursor(i);
      order->ReadWithLock();
      CTransaction& trans = static_cast<CTransaction&>(*order);
      if (trans.IsOnHold()) {
        ++run.held;
      } else if (!purchase) {
        // The call stands on the left of || so that it runs for each order, even after an earlier
        // one has failed.
        failed = !ProcessSalesOrder(trans, settings, run) || failed;
      } else {
        // When paying now the reference is the number of the payment, not the supplier's
        // reference, so it is kept out of TheirRef.
        if (!settings.reference.empty() && settings.purchaseAction != kOrderPayNow) {
          SetTextField(trans, TransactionFields::TheirRef, settings.reference);
        }
        COrderLines lines(trans, SequenceOf(trans), true);
        std::int32_t made = 0;
        const bool done = ProcessOneOrder(trans, lines, settings, made, true, run.issues);
        // A prepayment invoice is the one action that makes no transaction to show.
        failed = settings.purchaseAction == kOrderPrepaymentInvoice ? !done : made == 0;
        if (made != 0) run.created.push_back(made);
      }
      // Orders on hold are released here too, as each of them was read with a lock.
      orders.UnlockCurrentRecord();
    }
  }
  // Follows the inner block, so the session transaction and the record on this selection have
  // ended before the locks are given up.
  orders.UnlockSelection();
  for (std::int16_t table : {kTransactionTable, kProductTable, kNameTable}) {
    PostingServices().NotifyTablesChanged(table, kChangeNotice);
  }
  // Done after unlocking, because the orders can no longer be reached through this selection
  // afterwards. When nothing was made the orders stay selected.
  if (!run.created.empty()) ReplaceSelection(orders, run.created);
  if (!run.issues.empty()) {
    DoAlert(purchase ? "There was an issue processing the order" : "Issues processing orders", run.issues.c_str(), 2,
            nullptr, kDefaultButtons, nullptr, nullptr, 0);
  }
  ShowHeld(run.held, single);
  // A held order makes the run not ok even if the others went through.
  run.ok = !failed && run.held == 0;
  return run;
}

// Takes the shortage from the last lines first, so earlier lines keep their goods. If 7 are short
// and two lines ship 4 and 5, the last one drops to 0 and the first to 2. Order and lines are
// changed in memory only; the caller writes them.
void ReduceShipQtyForProduct(CTransaction& order, COrderLines& lines, const std::string& product, double quantity) {
  const Date1904 date = RawField32(order, TransactionFields::TransDate);
  // A remainder below 0.00005 is rounding and ends the loop.
  for (std::int32_t i = lines.Count() - 1; i >= 0 && quantity >= 0.00005; --i) {
    CDetail& line = lines.Line(i);
    if (!SameCaseless(TextOf(line, DetailFields::StockCode), product)) continue;
    const double shipping = Number(line, DetailFields::StockQty);
    const double taken = std::min(quantity, shipping);
    if (taken <= 0) continue;
    SetDoubleField(line, DetailFields::StockQty, shipping - taken);
    SetDoubleField(line, DetailFields::BackorderQty, Number(line, DetailFields::BackorderQty) + taken);
    // The line's old amounts come off the order's totals before it is recomputed, and the new ones
    // go on afterwards, so the other lines need not be summed again.
    double gross = Number(order, TransactionFields::Gross) - Number(line, DetailFields::Gross);
    double tax = Number(order, TransactionFields::TaxAmount) - Number(line, DetailFields::Tax);
    RecomputeLine(line, kTransDI, date);
    order.WGross(gross + Number(line, DetailFields::Gross));
    SetMoneyField(order, TransactionFields::TaxAmount, tax + Number(line, DetailFields::Tax));
    quantity -= taken;
  }
}

std::int32_t CountPartialOrders(CSelection& orders) {
  // The server counts when it can answer, which saves reading each order's lines. A failed request
  // is reported as 0 partial orders.
  if (orders.IsServerSelection() && ServerAnswersRequest(kServerOpCheckOrders)) {
    ServerParams reply;
    if (!ReferenceServices().ServerRequestInOrder(kServerOpCheckOrders,
                                                  {{"toProcess", std::to_string(orders.ServerIdForRequest())}}, &reply))
      return 0;
    // A reply without a count yields an empty text, which strtol reads as 0.
    return std::int32_t(std::strtol(reply["count"].c_str(), nullptr, 10));
  }
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < orders.Count(); ++i) {
    orders.SetCursor(i);
    const std::int32_t sequence = std::int32_t(orders.CurrentSequenceNumber());
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    CSelection* found = line->Selection();
    if (found->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence)) != noErr) continue;
    for (std::int32_t j = 0; j < found->Count(); ++j) {
      // One line on backorder is enough, and the break keeps an order with several from being
      // counted more than once.
      if (line->LoadAt(j) && !IsOrderZero(Number(*line, DetailFields::BackorderQty))) {
        ++count;
        break;
      }
    }
  }
  return count;
}

bool ReplanSalesOrders(CSelection& orders, Date1904 date) {
  if (!LockOrdersForRun(orders, false)) return false;
  {
    StSessionTransaction transaction(kTransProcessOrders);
    OwnedRecord order = OrdersByReference(orders);
    // Shared by the whole run: the orders come sorted by reference, so a lower reference gets
    // scarce stock ahead of a higher one.
    std::map<std::string, double> free;
    for (std::int32_t i = 0; i < orders.Count(); ++i) {
      orders.SetCursor(i);
      order->ReadWithLock();
      ReplanOrder(static_cast<CTransaction&>(*order), free, date);
      orders.UnlockCurrentRecord();
    }
  }
  // The locks are held until the last order is written, so no other user can change an order while
  // the free stock is being shared out.
  orders.UnlockSelection();
  PostingServices().NotifyTablesChanged(kTransactionTable, kChangeNotice);
  return true;
}
