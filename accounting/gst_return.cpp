/*
 * Turns a selection of transactions into a finished GST return: rows, per-key totals, journal
 * lines and anomaly marks. ComputeGSTReturn sets the CombinedTaxInUse switch and starts one run,
 * which copies the transactions into memory in date order and then handles the received side
 * before the paid side. Each side picks its transactions and a factor for each, and Row applies
 * that factor line by line while adding to the shared main and currency tables. The main table is
 * therefore cumulative: the paid side's summary also holds the received figures. Journals come
 * last and leave those tables alone.
 */
#include "accounting/gst_return.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "accounting/detail_lines.h"
#include "accounting/reference_numbers.h"
#include "accounting/tax_table.h"
#include "accounting/tax_table_internal.h"
#include "foundation/money.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "storage/field_codec.h"

namespace {

constexpr std::uint16_t kLineSystem = 0x8000;
constexpr std::uint16_t kLineCurrencyBalance = 0x200;
constexpr std::uint32_t kTransPurchaseWholeTax = 0x80000;
constexpr std::uint32_t kTransSkipOnIncome = 0x8;     // a receipt that settles a purchase invoice
constexpr std::uint32_t kTransSkipOnExpenses = 0x10;  // a payment that settles a sales invoice
// Counts each code plus one further character, so three-letter codes cost 4 each and 62 of them
// (248) fit.
constexpr std::size_t kCurrencyListMax = 250;
// Cycles ending before 1 July 2011 report composite codes as the legacy combined tax.
Date1904 CombinedTaxUntil() { return MakeDate(1, 7, 2011); }

// The fields of a transaction the return reads.
struct STrans {
  // A plain copy of the record's values, so it stays valid after the record object moves to
  // another transaction.
  std::uint32_t slot = 0, sequence = 0;
  std::string type, ourRef, description, currency;
  Date1904 date = 0;
  double gross = 0, taxAmount = 0;
  std::uint32_t flags = 0;
  std::int16_t taxCycle = 0;

  std::string Kind() const { return type.substr(0, 2); }
  // Pads a type shorter than two characters with blanks, so an empty type still gives a code.
  std::uint16_t Code() const { return TwoCharCode(type.size() > 0 ? type[0] : ' ', type.size() > 1 ? type[1] : ' '); }
};

// Needs a record already loaded through its selection, because slot and sequence come from the
// selection's cursor.
STrans ReadTrans(CRecord& record) {
  STrans t;
  t.slot = record.Selection()->CurrentSlot();
  t.sequence = record.Selection()->CurrentSequenceNumber();
  t.type = TextOf(record, TransactionFields::Type);
  t.ourRef = TextOf(record, TransactionFields::OurRef);
  t.description = TextOf(record, TransactionFields::Description);
  // Keeps the first line of a multi-line description; without a line break find_first_of gives
  // npos and the whole text stays.
  t.description = t.description.substr(0, t.description.find_first_of("\r\n"));
  t.currency = TextOf(record, TransactionFields::Currency);
  t.date = RawValue<Date1904>(record, TransactionFields::TransDate);
  t.gross = record.GetNumber(TransactionFields::Gross);
  t.taxAmount = record.GetNumber(TransactionFields::TaxAmount);
  t.flags = RawValue<std::uint32_t>(record, TransactionFields::Flags);
  t.taxCycle = RawValue<std::int16_t>(record, TransactionFields::TaxCycle);
  return t;
}

// An allocation record.
struct SAllocation {
  std::int32_t invoice = 0, cash = 0;
  Date1904 date = 0;
  // 0 while no cycle has reported the allocation; a payments basis run counts just those, and the
  // invoice basis takes any other value as tax already reported.
  std::int16_t cycle = 0;
  double amount = 0;
};

// The field chooses the end to search from: CashTrans gives what a receipt or payment settles,
// InvoiceID gives what has been paid on an invoice. The list is empty when the search fails or
// finds nothing, and callers treat that as unallocated.
std::vector<SAllocation> AllocationsBy(std::int16_t field, std::uint32_t sequence) {
  std::vector<SAllocation> out;
  OwnedRecord payments = NewRecordOnSelection(kPaymentsTable);
  if (payments->Selection()->Search(kSearchNew, field, kRelationEqual, std::intptr_t(sequence)) != noErr) return out;
  for (std::int32_t i = 0; i < payments->Selection()->Count(); ++i) {
    if (!payments->LoadAt(i)) continue;
    SAllocation a;
    a.invoice = RawValue<std::int32_t>(*payments, PaymentsFields::InvoiceID);
    a.cash = RawValue<std::int32_t>(*payments, PaymentsFields::CashTrans);
    a.date = RawValue<Date1904>(*payments, PaymentsFields::Date);
    a.cycle = RawValue<std::int16_t>(*payments, PaymentsFields::GSTCycle);
    a.amount = payments->GetNumber(PaymentsFields::Amount);
    out.push_back(a);
  }
  return out;
}

// Searches the transaction table rather than the run's own list, so an invoice is found even when
// the source selection does not hold it. On false, out is left as it was.
bool FindTransaction(std::uint32_t sequence, STrans& out) {
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  if (trans->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual,
                                 std::intptr_t(sequence)) != noErr ||
      !trans->LoadAt(0))
    return false;
  out = ReadTrans(*trans);
  return true;
}

// The detail lines of a transaction, in their Sort order.
OwnedRecord LinesOf(std::uint32_t sequence) {
  OwnedRecord lines = NewRecordOnSelection(kDetailTable);
  lines->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
  const std::int16_t fields[] = {DetailFields::Sort};
  const std::uint32_t directions[] = {kDirectionAscending};
  lines->Selection()->VSortByField(1, fields, directions);
  return lines;
}

bool SameKey(const std::string& a, const std::string& b) { return SameCaseless(a, b); }

// Returns the buffer it fills so that a conversion can stand inside a call; the caller's buffer
// must outlive the use of the result.
Str255& P(const std::string& text, Str255& out) {
  StringToPStr(text, out);
  return out;
}

// Computes one return; one object per run.
class CGSTReturnRun {
 public:
  // Keeps a reference to source, which must outlive the run. The base currency goes first into the
  // currency list and so counts towards its length limit.
  CGSTReturnRun(CSelection& source, const SGSTReturnSettings& settings) : mSource(source) {
    mOut.settings = settings;
    mOut.currencies.push_back(settings.baseCurrency);
  }

  SGSTReturn Run() {
    ReadSource();
    // Nothing has been computed yet at this point, so a cancelled return has empty sides and
    // tables.
    if (mOut.cancelled) return std::move(mOut);
    mOut.combinedTax = CombinedTaxInUse;
    for (int side : {kGSTReceived, kGSTPaid}) {
      SGSTSide& out = mOut.sides[side - 1];
      out.side = side;
      out.invoiceBasis = side == kGSTReceived ? mOut.settings.incomeInvoiceBasis : mOut.settings.expensesInvoiceBasis;
      if (out.invoiceBasis)
        InvoiceBasis(out);
      else
        PaymentsBasis(out);
      // The copy must be taken before the loop below clears the marks. Clearing them in main keeps
      // a received line's anomaly from showing up in the paid side's summary, while mOut.anomaly
      // remembers it for the whole return.
      out.summary = mOut.main;
      for (CGSTEntry& entry : mOut.main.entries) {
        mOut.anomaly |= entry.anomalous;
        entry.anomalous = false;
      }
    }
    mOut.total = mOut.main.NetTotal();
    Journals();
    return std::move(mOut);
  }

 private:
  void ReadSource() {
    Owned<CRecord> walker(NewRecordForTable(kTransactionTable));
    walker->AttachSelection(&mSource);
    // The selection belongs to the caller; the walker must not dispose of it when it goes out of
    // scope.
    walker->ownsSelection = 0;
    for (std::int32_t i = 0; i < mSource.Count(); ++i) {
      // The user may stop the run at any transaction (Escape, polled every 10 ticks).
      if (CurrentUIPort().StopRequested()) {
        mOut.cancelled = true;
        return;
      }
      if (walker->LoadAt(i)) mTrans.push_back(ReadTrans(*walker));
    }
    // This order carries through to the printed rows: by date, and by sequence number within a
    // date.
    std::stable_sort(mTrans.begin(), mTrans.end(), [](const STrans& a, const STrans& b) {
      return a.date != b.date ? a.date < b.date : a.sequence < b.sequence;
    });
  }

  // Picks by the first two characters of the type, or, when asked, also complete invoices (third
  // character C) with a gross of zero. Such an invoice, say lines of 115 and -115, is never paid,
  // so the payments basis would otherwise never report it. The pointers lead into mTrans, which
  // must not change while they are in use.
  std::vector<const STrans*> OfKind(const char* kind, bool zeroCompleteInvoices = false, const char* invoice = "") {
    std::vector<const STrans*> out;
    for (const STrans& t : mTrans) {
      if (t.Kind() == kind || (zeroCompleteInvoices && t.type == std::string(invoice) + "C" &&
                               std::fabs(t.gross) < kMoneyTolerance))
        out.push_back(&t);
    }
    return out;
  }

  // A reprint counts what finalisation of its cycle stamped: cash by TaxCycle = cycle,
  // invoices by TaxCycle = -cycle, allocations by GSTCycle = cycle.
  std::int16_t Reprint() const { return mOut.settings.reprintCycle; }

  void InvoiceBasis(SGSTSide& out) {
    const bool received = out.side == kGSTReceived;
    const std::int16_t cycle = Reprint();
    for (const STrans* t : OfKind(received ? "CR" : "CP")) {
      if (cycle && t->taxCycle != cycle) continue;
      // A receipt or payment with allocations settles invoices, and on this basis the invoices
      // carry the tax; counting both would report it twice.
      if (!AllocationsBy(PaymentsFields::CashTrans, t->sequence).empty()) continue;
      out.cash.push_back(Row(out.side, *t, 1, nullptr));
    }
    for (const STrans* t : OfKind(received ? "DI" : "CI")) {
      if (cycle && t->taxCycle != -cycle) continue;
      double reported = 0;
      // Sums what other cycles have already reported of this invoice. A reprint of cycle 5 takes
      // allocations stamped 1 to 4 by magnitude and ignores those of cycle 5 and later, which did
      // not precede it.
      for (const SAllocation& a : AllocationsBy(PaymentsFields::InvoiceID, t->sequence))
        if (a.cycle != 0 && (!cycle || std::abs(a.cycle) < cycle)) reported += a.amount;
      // Leaves just the unreported share of the invoice. With a gross of 230 and 115 reported
      // earlier the factor is 0.5, so tax of 30 counts as 15. A zero gross gives 1, which also
      // avoids dividing by zero.
      const double f = std::fabs(reported) < kMoneyTolerance || t->gross == 0 ? 1 : 1 - reported / t->gross;
      out.invoices.push_back(Row(out.side, *t, f, nullptr));
    }
  }

  void PaymentsBasis(SGSTSide& out) {
    const bool received = out.side == kGSTReceived;
    const bool otherOnInvoice = received ? mOut.settings.expensesInvoiceBasis : mOut.settings.incomeInvoiceBasis;
    for (const STrans* t : OfKind(received ? "CR" : "CP", true, received ? "DI" : "CI")) {
      std::vector<SAllocation> allocations = AllocationsBy(PaymentsFields::CashTrans, t->sequence);
      const std::int16_t cycle = Reprint();
      // Without allocations there is no invoice to apportion, so the transaction's own lines count
      // whole. Zero invoices arrive here too.
      if (allocations.empty()) {
        if (!cycle || t->taxCycle == cycle) out.cash.push_back(Row(out.side, *t, 1, nullptr));
        continue;
      }
      std::stable_sort(allocations.begin(), allocations.end(),
                       [](const SAllocation& a, const SAllocation& b) { return a.date < b.date; });
      const std::uint32_t skipFlag = received ? kTransSkipOnIncome : kTransSkipOnExpenses;
      // When the other side is on the invoice basis, the invoice this transaction settles is
      // counted there, so counting the refund here would report it again. A reprint skips this
      // test and goes by the allocation stamps alone.
      if (!cycle && otherOnInvoice && (t->flags & skipFlag)) continue;
      for (const SAllocation& a : allocations) {
        // In a normal run cycle is 0, so an allocation already stamped by a finalisation is passed
        // over; in a reprint just those stamped with that cycle count.
        if (a.invoice <= 0 || a.cycle != cycle) continue;
        STrans invoice;
        if (!FindTransaction(std::uint32_t(a.invoice), invoice)) continue;
        // The paid share of the invoice: 50 received on an invoice of 100 gives 0.5, turning tax
        // of 13.04 into 6.52 and net of 86.96 into 43.48. An invoice with a gross of zero gets 0
        // instead of a division.
        double f = std::fabs(invoice.gross) < kMoneyTolerance ? 0 : a.amount / invoice.gross;
        // A settlement of the opposite kind is a refund and counts negative. A receipt of 57.50
        // from a supplier on a bill of 115 gives -0.5, so its tax of 15 lowers the received side
        // by 7.50.
        if ((received && invoice.Kind() == "CI") || (!received && invoice.Kind() == "DI")) f = -f;
        out.cash.push_back(Row(out.side, invoice, f, t));
      }
    }
  }

  // The row of transaction t counted with factor f (its lines into the tables); settling
  // is the receipt or payment whose allocation brought an invoice in.
  SGSTTransactionRow Row(int side, const STrans& t, double f, const STrans* settling) {
    SGSTTransactionRow row;
    const STrans& rated = settling ? *settling : t;  // its type and date give GST parts and rates
    double secondary = 0, expensed = 0;
    OwnedRecord lines = LinesOf(t.sequence);
    CDetail& line = static_cast<CDetail&>(*lines);
    for (std::int32_t i = 0; i < lines->Selection()->Count(); ++i) {
      if (!lines->LoadAt(i)) continue;
      const std::uint16_t flags = Flags16(line, DetailFields::Flags);
      // System lines stay out of the return, except currency balance lines, which carry both flags
      // and do count in the main table.
      if ((flags & kLineSystem) && !(flags & kLineCurrencyBalance)) continue;
      const std::string code = TextOf(line, DetailFields::TaxCode);
      const double tax = line.GetNumber(DetailFields::Tax);
      const double grossLine = line.GetNumber(DetailFields::Gross);
      const double lineExpensed = line.GetNumber(DetailFields::ExpensedTax);
      const double portion = line.ReportableTax(rated.Code(), rated.date, !(t.flags & kTransPurchaseWholeTax));
      // The secondary part is the remainder, so gst and second together make up the line's tax
      // times the factor.
      const double gst = portion * f, net = (grossLine - tax) * f, second = tax * f - gst;
      // The reference points into main's vector and holds until the next Add to main. The Add to
      // byCurrency below is harmless because it is a separate table.
      CGSTEntry& entry = mOut.main.Add(code, gst, net, second, side, 1);
      if (!(flags & kLineCurrencyBalance)) {
        mOut.byCurrency.Add(code, gst, net, second, side, 1, &t.currency, mOut.settings.baseCurrency);
        NoteCurrency(t.currency);
      }
      // Summed without the factor, since FillRow applies it later; secondary on the next line
      // already includes it.
      expensed += lineExpensed;
      secondary += second;
      row.details.push_back(DetailRow(side, t, line, code, gst));
      // The anomaly check: the rates at the rated transaction's date, RNet by t's type.
      const double tolerance = GSTAnomalyTolerance(t.currency);
      const double base = line.RNet(t.Code()) - lineExpensed;
      Str255 pcode;
      // Expected tax less recorded tax. A net of 10.00 at 15 % expects 1.50, so recorded tax of
      // 1.53 is 0.03 off: beyond the 0.02 allowed in the base currency, within the 0.15 of a
      // foreign one. The type 1 rate is compared with the tax alone, the full rate with the tax
      // plus its expensed part.
      const double diff = !Reprint() && side == kGSTPaid && (rated.flags & kTransPurchaseWholeTax)
                              ? Type1RateOf(code, rated.date) * base - tax
                              : Table().RateForCode(P(code, pcode), rated.date) * base - (tax + lineExpensed);
      if (std::fabs(diff) > tolerance) {
        entry.anomalous = true;
        row.anomalous = true;
      }
    }
    FillRow(row, t, f, settling, secondary, expensed);
    return row;
  }

  SGSTDetailRow DetailRow(int side, const STrans& t, CDetail& line, const std::string& code, double gst) {
    SGSTDetailRow row;
    row.code = code;
    Str255 text;
    row.account = PStrToString(line.GetAccountText(text));
    row.description = TextOf(line, DetailFields::Description);
    if (row.description.empty() && (Flags16(line, DetailFields::Flags) & kLineCurrencyBalance))
      row.description = mOut.settings.baseCurrency + " balance";
    const double tax = line.GetNumber(DetailFields::Tax);
    row.gross = line.GetNumber(DetailFields::Gross);
    row.net = row.gross - tax;
    Str255 pcode;
    const double expected = side == kGSTPaid && (t.flags & kTransPurchaseWholeTax)
                                ? Type1RateOf(code, t.date) * (row.net - line.GetNumber(DetailFields::ExpensedTax))
                                : Table().RateForCode(P(code, pcode), t.date) * row.net;
    row.anomalous = std::fabs(expected - tax) > GSTAnomalyTolerance(t.currency);
    if (row.anomalous) row.code += "\xE2\x80\xA2";
    row.gst = gst;
    row.secondary = tax - gst;
    // The signs turn after the anomaly test, which compares the recorded tax with a rate applied
    // to the unturned net. The flags are those of the transaction that owns the lines, not of the
    // one settling it.
    if (t.flags & (kTransSkipOnIncome | kTransSkipOnExpenses)) {
      row.net = -row.net;
      row.gst = -row.gst;
      row.secondary = -row.secondary;
      row.gross = -row.gross;
    }
    return row;
  }

  void FillRow(SGSTTransactionRow& row, const STrans& t, double f, const STrans* s, double secondary,
               double expensed) {
    row.type = t.Kind();
    row.reference = t.ourRef;
    if (s) {
      // On the payments basis an invoice is shown as the payment that brought it in: CI as CP, DI
      // as CR. For a refund that would name the wrong direction, so a settling transaction with
      // either skip flag shows its own kind.
      if (row.type == "CI") row.type = "CP";
      if (row.type == "DI") row.type = "CR";
      if (s->flags & (kTransSkipOnIncome | kTransSkipOnExpenses)) row.type = s->Kind();
      // Names both documents, settling one first, as in "RC1 (INV1)".
      row.reference = s->ourRef + " (" + t.ourRef + ")";
    }
    // For purchases the expensed tax is not added to the transaction's tax amount; for other kinds
    // it is, two lines of tax becoming one figure.
    if (t.Kind() == "CP" || t.Kind() == "CI" || t.Kind() == "PO") expensed = 0;
    row.date = s ? s->date : t.date;
    row.description = t.description;
    row.currency = t.currency;
    // The link leads to the transaction whose lines were counted, so for a settled invoice it
    // opens the invoice, although the date is that of the settlement.
    row.slot = t.slot;
    const double tax = (t.taxAmount + expensed) * f;
    row.gross = t.gross * f;
    row.net = row.gross - tax;
    // Taken from the transaction's tax amount less the lines' secondary parts, not by adding up
    // the lines' GST, so net, gst and secondary add up to gross.
    row.gst = tax - secondary;
    row.secondary = secondary;
  }

  void NoteCurrency(const std::string& currency) {
    if (currency.empty()) return;
    for (const std::string& known : mOut.currencies)
      if (known == currency) return;
    std::size_t length = 0;
    for (const std::string& known : mOut.currencies) length += known.size() + 1;
    // A currency that no longer fits is left off this list, but its figures are still in
    // byCurrency.
    if (length + currency.size() + 1 <= kCurrencyListMax) mOut.currencies.push_back(currency);
  }

  // Journals posting to an account whose System is GP or GR: listed, kept out of the figures.
  void Journals() {
    // Holds the accounts in the order first met, which the map of totals would lose by sorting
    // them.
    std::vector<std::string> accounts;
    std::map<std::string, SGSTJournalLine> totals;
    // Remembers the answer for each account, so that its system is looked up once and not for
    // every journal line.
    std::map<std::string, bool> isTaxAccount;
    for (const STrans* t : OfKind("JN")) {
      if (Reprint() && t->taxCycle != Reprint()) continue;
      bool counts = false;
      OwnedRecord lines = LinesOf(t->sequence);
      CDetail& line = static_cast<CDetail&>(*lines);
      for (std::int32_t i = 0; i < lines->Selection()->Count(); ++i) {
        if (!lines->LoadAt(i)) continue;
        Str255 text;
        const std::string account = PStrToString(line.GetAccountCode(text));
        if (account.empty()) continue;
        auto known = isTaxAccount.find(account);
        if (known == isTaxAccount.end())
          known = isTaxAccount
                      .emplace(account, tax_table_detail::AccountHasSystem(account, "GP") ||
                                            tax_table_detail::AccountHasSystem(account, "GR"))
                      .first;
        if (!known->second) continue;
        counts = true;
        const SGSTJournalLine entry{t->ourRef, account, line.GetNumber(DetailFields::Debit),
                                    line.GetNumber(DetailFields::Credit)};
        mOut.journalLines.push_back(entry);
        if (!totals.count(account)) accounts.push_back(account);
        SGSTJournalLine& total = totals[account];
        total.account = account;
        total.debit += entry.debit;
        total.credit += entry.credit;
      }
      // Counts journals, not lines: one with three lines on tax accounts adds 1.
      if (counts) ++mOut.journalCount;
    }
    for (const std::string& account : accounts) mOut.journalTotals.push_back(totals[account]);
  }

  double Type1RateOf(const std::string& code, Date1904 date) {
    Str255 pcode;
    // An empty code is looked up as "*". A code without a rate gives 0, so any tax beyond the
    // tolerance on such a line shows as an anomaly.
    CTaxRate* rate = Table().FindRate(P(code.empty() ? "*" : code, pcode));
    return rate ? rate->Type1Rate(date, Table()) : 0;
  }

  static MTaxTable& Table() { return DocumentTaxTable(); }

  CSelection& mSource;
  // Filled and sorted once by ReadSource; OfKind hands out pointers into it.
  std::vector<STrans> mTrans;
  SGSTReturn mOut;
};

// Whole cents, halves to even on the magnitude, sign restored.
double Cents(double amount) {
  // nearbyint follows the current rounding mode, by default halves to even: 0.125 becomes 0.12 and
  // 0.135 becomes 0.14.
  const double magnitude = std::nearbyint(std::fabs(amount) * 100) / 100;
  return std::copysign(magnitude, amount);
}

}  // namespace

CGSTEntry& CGSTTab::Add(const std::string& code, double gst, double net, double pst, int side, std::int16_t count,
                        const std::string* currency, const std::string& baseCurrency) {
  // A null currency and an empty one differ: null leaves the code alone as key, empty puts the
  // base currency before it, as in "NZD" and "G" giving "NZDG".
  const std::string key = currency ? (currency->empty() ? baseCurrency : *currency) + code : code;
  CGSTEntry* entry = Find(key);
  if (!entry) {
    entries.push_back(CGSTEntry{});
    entry = &entries.back();
    entry->key = key;
  }
  // Each amount is rounded before it is summed, so two additions of 0.125 total 0.24, not 0.25.
  // The rows keep unrounded amounts.
  gst = Cents(gst);
  net = Cents(net);
  if (side == kGSTReceived) {
    entry->receivedGST += gst;
    entry->receivedNet += net;
    entry->receivedPST += pst;
    entry->receivedCount = std::int16_t(entry->receivedCount + count);
  } else {
    entry->paidGST += gst;
    entry->paidNet += net;
    entry->paidPST += pst;
    entry->paidCount = std::int16_t(entry->paidCount + count);
  }
  return *entry;
}

// The pointer leads into entries and is void once an Add appends a new key.
CGSTEntry* CGSTTab::Find(const std::string& key) {
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (SameKey(it->key, key)) return &*it;
  return nullptr;
}

double CGSTTab::NetTotal() const {
  double total = 0;
  for (const CGSTEntry& entry : entries) total += entry.receivedGST - entry.paidGST;
  return total;
}

// An empty currency means the base currency.
double GSTAnomalyTolerance(const std::string& currency) { return currency.empty() ? 0.02 : 0.15; }

// Leaves reprintCycle at 0, so the result describes a normal run.
SGSTReturnSettings CurrentGSTReturnSettings() {
  MTaxDocumentSettings& document = TaxDocumentSettings();
  const ReferenceGlobals& globals = ReferenceServices().Globals();
  SGSTReturnSettings s;
  s.cycle = globals.gstCycleNum;
  s.endDate = Date1904(std::uint32_t(globals.gstCycleEndDate));
  s.months = document.GSTCycleMonths();
  s.incomeInvoiceBasis = document.GSTIncomeInvoiceBasis();
  s.expensesInvoiceBasis = document.GSTExpensesInvoiceBasis();
  s.companyName = document.CompanyName();
  s.taxName = document.TaxName();
  s.gstLabel = document.GSTLabel();
  s.secondaryLabel = document.SecondaryTaxName().empty() ? "Secondary" : document.SecondaryTaxName();
  if (document.CountryLetter() == 'C' && CombinedTaxInUse && s.gstLabel == "HST") {
    s.gstLabel = "GST/HST";
    s.secondaryLabel = "PST";
  }
  s.baseCurrency = document.BaseCurrency();
  s.us = document.CountryLetter() == 'U';
  return s;
}

SGSTReturn ComputeGSTReturn(CSelection& source, const SGSTReturnSettings& settings) {
  const bool saved = CombinedTaxInUse;
  // A cycle ending on 30 June 2011 qualifies, one ending on 1 July does not. Table entries are
  // numbered from 1.
  if (CTaxTab* table = dynamic_cast<CTaxTab*>(&DocumentTaxTable()); table && settings.endDate < CombinedTaxUntil()) {
    for (std::int32_t i = 1; i <= table->EntryCount(); ++i)
      if (table->EntryAt(i)->Type() == kTaxComposite) CombinedTaxInUse = true;
  }
  // Puts the switch back however Run ends, by return or by exception. The return has by then
  // copied the value in force into combinedTax, so later readers should use that field and not the
  // global.
  struct StRestore {
    bool value;
    ~StRestore() { CombinedTaxInUse = value; }
  } restore{saved};
  return CGSTReturnRun(source, settings).Run();
}
