/*
 * Applies a receipt or payment to invoices: a run is checked in full, then the invoices are marked
 * paid, credit notes made for discounts and write-offs, and the receipt's own lines written and
 * posted. The run object gathers totals per control account while it goes through the entries, and
 * the receipt lines or the used-up credit are worked out from those totals, so the entries must
 * come first. Checks end in a message with nothing changed, while trouble during the run is a hard
 * failure inside a session transaction. Pending allocations of an unposted receipt are turned into
 * the same kind of run.
 */
#include "accounting/allocation_posting.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "accounting/allocation_records.h"
#include "accounting/credit_notes.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/overpayment_notes.h"
#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/reference_numbers.h"
#include "accounting/system_lines.h"
#include "accounting/tax_table.h"
#include "foundation/failure.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

using posting_records::FindFirst;

// These two invoice flags are cleared together and set afresh by ApplyEntry, so they describe the
// latest allocation.
constexpr std::uint32_t kInvoiceWrittenOff = 0x4;
constexpr std::uint32_t kInvoiceDiscounted = 0x8000;
constexpr std::uint32_t kDiscountNoteFlags = 0xa0000;
constexpr std::uint32_t kWriteOffNoteFlags = 0xc0000;
const char* const kDeltaDepartment = "~~DEL";

// Sums of doubles seldom come out at exactly zero, so amounts within the money tolerance count as
// nothing.
bool IsZero(double amount) { return std::fabs(amount) < kMoneyTolerance; }

std::int32_t SequenceOf(CRecord& record) { return std::int32_t(record.Selection()->CurrentSequenceNumber()); }

// Posts the one transaction; whether it is posted afterwards.
bool PostAlone(std::int32_t sequence) {
  Owned<CSelection> one = TransactionSelectionOf(sequence);
  // The outcome is judged by reading the transaction again, so a posting that was refused shows up
  // as false.
  PostSelectedTransactions(*one, kPostSilently, -1);
  OwnedRecord trans = FindBySequence(kTransactionTable, sequence);
  return trans && static_cast<CTransaction&>(*trans).IsPosted();
}

// The aging cycle of a transaction, or the current one when it cannot be found.
std::int16_t AgingOf(std::int32_t sequence) {
  OwnedRecord trans = FindBySequence(kTransactionTable, sequence);
  // A receipt or invoice that is gone still gets a usable cycle.
  if (!trans) return NameServices().AgingCycle();
  return RawValue<std::int16_t>(*trans, TransactionFields::Aging);
}

// What a run reads of an invoice before it changes anything.
struct SInvoiceFacts {
  std::string type, nameCode, contra, ourRef, theirRef, currency;
  double gross = 0, paid = 0, rate = 0;
  Date1904 transDate = 0;
};

// Copies the values out, so the facts do not follow later changes to the record; ApplyEntry goes
// on using them for the credit notes after the invoice has been written.
SInvoiceFacts ReadFacts(CRecord& invoice) {
  SInvoiceFacts facts;
  facts.type = TextOf(invoice, TransactionFields::Type);
  facts.nameCode = TextOf(invoice, TransactionFields::NameCode);
  facts.contra = TextOf(invoice, TransactionFields::Contra);
  facts.ourRef = TextOf(invoice, TransactionFields::OurRef);
  facts.theirRef = TextOf(invoice, TransactionFields::TheirRef);
  facts.currency = TextOf(invoice, TransactionFields::Currency);
  facts.gross = invoice.GetNumber(TransactionFields::Gross);
  facts.paid = invoice.GetNumber(TransactionFields::AmtPaid);
  facts.rate = invoice.GetNumber(TransactionFields::ExchangeRate);
  facts.transDate = RawField32(invoice, TransactionFields::TransDate);
  return facts;
}

// The rate is a fraction as used here: CreditNote divides a gross by rate + 1.
double RateOf(const std::string& taxCode, Date1904 date) {
  Str255 code = {0};
  CToPStr(taxCode.c_str(), code);
  return DocumentTaxTable().RateForCode(code, date);
}

double RateForPeriod(const std::string& currency, std::int16_t period) {
  Str255 code = {0};
  CToPStr(currency.c_str(), code);
  return GetCurrencyRateForPeriod(code, period);
}

// One run of an allocation (see the header).
class CAllocationRun {
 public:
  CAllocationRun(std::int32_t receipt, const SAllocationRequest& request, const SAllocationOptions& options,
                 bool debtor, bool foreign)
      : mReceipt(receipt), mRequest(request), mOptions(options), mDebtor(debtor), mForeign(foreign) {
    // In a foreign run the options' rate replaces the one in the request; a home-currency run
    // leaves the request as it came.
    if (mForeign) mRequest.exchangeRate = options.exchangeRate;
  }

  // Every refusal, before anything changes.
  std::string Check();
  // Expects Check to have returned an empty text and the caller to hold a session transaction.
  void Run();

 private:
  // The first two letters of the invoice types this run may pay, also handed to the credit notes
  // as their type.
  const char* Side() const { return mDebtor ? "DI" : "CI"; }
  // With -1 the money comes from the receipt itself; other values are the sequence of a credit row
  // in Payments.
  bool FromReceipt() const { return mRequest.existingCredit == -1; }
  // A rate of zero means none was given, and the rate of the period is used. Check has made sure
  // that one of them is not zero for a foreign run.
  double ReceiptRate() const {
    if (!RatesEqual(mRequest.exchangeRate, 0)) return mRequest.exchangeRate;
    return RateForPeriod(mRequest.currency, mOptions.period);
  }

  void ApplyEntry(const SAllocationEntry& entry);
  std::int32_t CreditNote(const SInvoiceFacts& invoice, double amount, bool writeOff, std::int32_t invoiceSequence);
  void WriteReceiptLines();
  void ConsumeCredit();
  // A line of the receipt; its amount on the side of a control line (credit for a debtor).
  void ReceiptLine(const std::string& account, double amount, bool controlSide, std::uint16_t flags,
                   const std::string& description = "", bool delta = false);
  void DeltaLine(const std::string& account, double amount, bool controlSide);

  std::int32_t mReceipt;
  // Request and options are held as copies, so the caller's objects may change or go away.
  SAllocationRequest mRequest;
  SAllocationOptions mOptions;
  bool mDebtor;
  bool mForeign;
  // Invoices that share a control account are added together and give the receipt one line for
  // that account.
  std::map<std::string, double> mControls;  // control account -> amount applied
  // Amounts taken from the receipt or credit, without discounts and write-offs.
  double mAllocated = 0;
  double mRealised = 0;  // D: the realised exchange difference
  // Numbers the lines of a foreign receipt in the order they are written; home-currency receipts
  // use fixed numbers.
  std::int16_t mSort = 0;
};

std::string CAllocationRun::Check() {
  std::map<std::int32_t, double> perInvoice;
  double total = 0;
  for (const SAllocationEntry& entry : mRequest.entries) {
    // Entries are added up per invoice before they are compared, so two entries of 60 against an
    // invoice owing 100 are seen as 120 and refused, though either would pass alone.
    perInvoice[entry.invoice] += entry.amount;
    total += entry.amount;
    if ((entry.writeOff && !LedgerExists(mOptions.writeOffAccount)) ||
        (entry.discount && !LedgerExists(mOptions.discountAccount))) {
      return "The account for write-offs or discounts does not exist.";
    }
  }
  for (const auto& [sequence, amount] : perInvoice) {
    OwnedRecord invoice = FindBySequence(kTransactionTable, sequence);
    if (!invoice) return "An invoice of the allocation (" + std::to_string(sequence) + ") does not exist.";
    const SInvoiceFacts facts = ReadFacts(*invoice);
    // Two letters are compared, so the third letter of the type may be anything, including that of
    // an invoice already paid in full.
    if (!static_cast<CTransaction&>(*invoice).IsPosted() || facts.type.compare(0, 2, Side()) != 0) {
      return "The transaction \"" + facts.ourRef + "\" is not a posted invoice of this " +
             (mDebtor ? "customer receipt." : "supplier payment.");
    }
    // Negative for a credit balance. With 100 owing, an amount of -5 gives a negative product and
    // is refused; with -40 owing, -30 is accepted and -50 is not.
    const double owing = facts.gross - facts.paid;
    // Nothing beyond what the invoice owes, and never against its sign.
    if (amount * owing < -kMoneyTolerance || std::fabs(amount) > std::fabs(owing) + kMoneyTolerance) {
      return "The allocation to invoice \"" + facts.ourRef + "\" is more than it owes.";
    }
    if (!LedgerExists(facts.contra)) return "The invoice \"" + facts.ourRef + "\" has no control account.";
    // ApplyEntry divides by the invoice's rate, so a zero rate has to be refused here.
    if (mForeign && RatesEqual(facts.rate, 0)) return "The invoice \"" + facts.ourRef + "\" has no exchange rate.";
  }
  if (mForeign && RatesEqual(ReceiptRate(), 0)) return "The currency " + mRequest.currency + " has no rate.";
  if (FromReceipt()) {
    if (total > mRequest.amount + kMoneyTolerance) return "The allocations are more than the amount paid.";
    if (!LedgerExists(mOptions.bankAccount)) return "The bank account of the receipt does not exist.";
    // Money left over becomes a credit of the name, which WriteReceiptLines looks up by code, so
    // exactly one match is required. A receipt used up in full needs no name.
    if (mRequest.amount - total > kMoneyTolerance) {
      OwnedRecord name = NewRecordOnSelection(kNameTable);
      if (posting_records::SelectText(*name, NameFields::Code, mRequest.nameCode) != 1) {
        return "An overpayment needs the customer or supplier of the receipt.";
      }
    }
    return {};
  }
  OwnedRecord credit = FindBySequence(kPaymentsTable, mRequest.existingCredit);
  // The bit in InvoiceID marks a Payments row that belongs to a name and not to an invoice, as
  // WriteReceiptLines writes it for an overpayment.
  if (!credit || !(RawField32(*credit, PaymentsFields::InvoiceID) & kNameCreditBit)) {
    return "The credit being applied does not exist.";
  }
  // The limit is what remains of the credit, since ConsumeCredit lowers the row's amount after
  // earlier uses.
  if (total > credit->GetNumber(PaymentsFields::Amount) + kMoneyTolerance) {
    return "The allocations are more than the credit being applied.";
  }
  return {};
}

void CAllocationRun::Run() {
  NameServices().RefreshSharedVariables("aging");
  // Fills mControls, mAllocated and mRealised, on which both branches below depend.
  for (const SAllocationEntry& entry : mRequest.entries) ApplyEntry(entry);
  if (FromReceipt()) {
    WriteReceiptLines();
  } else {
    ConsumeCredit();
  }
  // Step 6: post the receipt when it is not posted yet.
  OwnedRecord receipt = FindBySequence(kTransactionTable, mReceipt);
  // A receipt whose left-over credit is being applied may have been posted earlier, and is then
  // left alone.
  if (receipt && !static_cast<CTransaction&>(*receipt).IsPosted() && !PostAlone(mReceipt)) {
    BV_FAIL("Receipt/Payment failed to post");
  }
}

void CAllocationRun::ApplyEntry(const SAllocationEntry& entry) {
  OwnedRecord record = FindBySequence(kTransactionTable, entry.invoice);
  if (!record) BV_FAIL("an invoice of a checked allocation vanished");
  SInvoiceFacts facts = ReadFacts(*record);
  const double m = entry.amount;
  // What stays open after this entry. Paid is read from the stored invoice, so a second entry for
  // the same invoice counts on top of the first.
  const double rest = facts.gross - facts.paid - m;
  // The rest is closed as a write-off or as a discount, with the write-off winning if both are
  // asked for. An invoice of 100 paid with 95 and a discount gives m = 95, f = 0, g = 5.
  const double f = entry.writeOff ? rest : 0;
  const double g = !entry.writeOff && entry.discount ? rest : 0;
  // An entry that would change nothing leaves no allocation row behind and does not touch the
  // invoice.
  if (IsZero(m + f + g)) return;
  record->ReadWithLock();
  // Read again from the locked record, so the paid amount written below builds on the current one.
  facts = ReadFacts(*record);
  // The same foreign amount valued at home on both dates: 100 at a receipt rate of 0.5 is 200, at
  // an invoice rate of 0.4 it is 250, so the difference is -50.
  if (mForeign) mRealised += m / ReceiptRate() - m / facts.rate;
  // Just m is added, because the credit notes bring f and g to the control account themselves.
  mControls[facts.contra] += m;
  mAllocated += m;
  const std::int16_t cycle = std::int16_t(std::abs(RawValue<std::int16_t>(*record, TransactionFields::TaxCycle)));
  // The row carries the full amount settled. In the example it is 100, and the discount note adds
  // a row of -5, so the rows of the receipt sum to the 95 it paid.
  WriteAllocation(std::uint32_t(entry.invoice), mReceipt, mRequest.date, cycle, m + f + g);

  CTransaction& invoice = static_cast<CTransaction&>(*record);
  const double paid = facts.paid + m + f + g;
  SetMoneyField(invoice, TransactionFields::AmtPaid, paid);
  SetMoneyField(invoice, TransactionFields::PayAmount, 0);
  // Both bits are dropped first, so flags from an earlier allocation do not remain when this one
  // closes nothing.
  std::uint32_t flags = RawField32(invoice, TransactionFields::Flags) & ~(kInvoiceWrittenOff | kInvoiceDiscounted);
  if (!IsZero(f)) flags |= kInvoiceWrittenOff;
  if (!IsZero(g)) flags |= kInvoiceDiscounted;
  SetField32(invoice, TransactionFields::Flags, flags);
  SetMoneyField(invoice, TransactionFields::AmtWrittenOff, f + g);
  // Settled in full, the invoice changes its third letter to "C", so any type beginning "DI"
  // becomes "DIC". Part payments leave the type alone.
  if (IsZero(facts.gross - paid) && facts.type.size() == 3 && facts.type[1] == 'I') {
    SetTextField(invoice, TransactionFields::Type, facts.type.substr(0, 2) + "C");
  }
  SetField32(invoice, TransactionFields::DatePaid, mRequest.date);
  // The prompt payment terms are removed once the payments reach the prompt amount, except when
  // this entry takes a discount.
  if (RawField32(invoice, TransactionFields::PromptPaymentDate) != 0 && !entry.discount &&
      paid >= invoice.GetNumber(TransactionFields::PromptPaymentAmt) - kMoneyTolerance) {
    SetField32(invoice, TransactionFields::PromptPaymentDate, 0);
    SetMoneyField(invoice, TransactionFields::PromptPaymentAmt, 0);
  }
  if (invoice.Write() != noErr) BV_FAIL("a paid invoice could not be written");
  invoice.Selection()->UnlockCurrentRecord();

  // The notes follow once the invoice is written and unlocked; they use the copied facts.
  if (entry.discount && !IsZero(g)) CreditNote(facts, g, false, entry.invoice);
  if (entry.writeOff && !IsZero(f)) CreditNote(facts, f, true, entry.invoice);
  // Applying an existing credit moves m between balances: it is added for the name in the request
  // and taken off for the invoice's name, so the two changes cancel in total.
  if (!FromReceipt()) {
    ModifyDebtorBalance(mRequest.nameCode, AgingOf(mReceipt), m);
    ModifyDebtorBalance(facts.nameCode, AgingOf(entry.invoice), -m);
  }
}

// The discount (amount g) or write-off (amount f) credit note of an invoice: written,
// posted, and paid by its own allocation record.
std::int32_t CAllocationRun::CreditNote(const SInvoiceFacts& invoice, double amount, bool writeOff,
                                        std::int32_t invoiceSequence) {
  const std::string account = writeOff ? mOptions.writeOffAccount : mOptions.discountAccount;
  // Decides how tax is treated: "*" on the write-off account means the invoice's tax lines are not
  // reversed.
  const std::string taxCode = AccountTaxCode(account);
  OwnedRecord record = NewRecordOnSelection(kTransactionTable);
  CTransaction& note = static_cast<CTransaction&>(*record);
  // The amount is negated, so a discount of 5 makes a note with a gross of -5.
  FillCreditNoteHeader(note, {Side(), invoice.contra, invoice.ourRef, invoice.theirRef, invoice.nameCode,
                              writeOff ? "Write-off" : "Prompt payment discount", mOptions.analysis, mRequest.date,
                              mOptions.period, -amount});
  SetField32(note, TransactionFields::Flags, writeOff ? kWriteOffNoteFlags : kDiscountNoteFlags);
  if (mForeign) {
    SetTextField(note, TransactionFields::Currency, invoice.currency);
    // The note takes the invoice's rate and not the receipt's, since it corrects the invoice.
    SetDoubleField(note, TransactionFields::ExchangeRate, invoice.rate);
  }
  // Written early to obtain a sequence number, which the detail lines and the allocation row need.
  // The tax amount set later is stored by the second write.
  if (note.Write() != noErr) BV_FAIL("a credit note could not be written");
  const std::int32_t sequence = SequenceOf(note);

  SDetailList details;
  const double gross = -amount;
  if (!writeOff) {
    const double rate = mForeign && taxCode == "*" ? 0 : RateOf(taxCode, mForeign ? invoice.transDate : mRequest.date);
    // The amount includes tax: -115 at a rate of 0.15 gives a net of -100 and a tax of -15.
    const double net = RoundMoney(gross / (rate + 1));
    // Taken as the remainder and not calculated from the rate, so that net and tax add up to the
    // gross whatever the rounding.
    const double tax = gross - net;
    SetMoneyField(note, TransactionFields::TaxAmount, tax);
    AddDetailLine(details.list, note, account, mDebtor ? 0 : net, mDebtor ? net : 0, tax, gross, taxCode);
    TransAddSystemLines(note, details.list, nullptr, 0);
  } else {
    // The tax of the invoice's tax lines reversed in the share written off, unless the
    // write-off account takes no tax; then the write-off line and the control line.
    double s = 0;
    if (taxCode != "*") {
      // The part of the invoice being written off, 0.2 for 23 of 115. An invoice with a gross of
      // zero counts as wholly written off, which avoids a division by zero.
      const double share = IsZero(invoice.gross) ? 1 : amount / invoice.gross;
      OwnedRecord lines = NewRecordOnSelection(kDetailTable);
      lines->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(invoiceSequence));
      lines->Selection()->SortByKey(1, kDirectionAscending);
      for (std::int32_t i = 0; i < lines->Selection()->Count(); ++i) {
        if (!lines->LoadAt(i)) continue;
        const std::string code = TextOf(*lines, DetailFields::Account);
        Owned<CRecord> chart = FindRecordByText(kAccountTable, AccountFields::Code, AccountPart(code));
        const std::uint16_t system = chart ? RawField16(*chart, AccountFields::System) : 0;
        // Only lines on the tax accounts, system types GP and GR, are reversed; a line whose
        // account is not in the chart gives 0 and is passed over.
        if (system != TwoCharCode('G', 'P') && system != TwoCharCode('G', 'R')) continue;
        // Reads the column in which an invoice of this side holds its tax. A tax line of 15 with a
        // share of 0.2 gives -3.
        const double part = -lines->GetNumber(mDebtor ? DetailFields::Credit : DetailFields::Debit) * share;
        CDetail& line = AppendDetailLine(details.list, note, code, kLineSystem);
        SetMoneyField(line, mDebtor ? DetailFields::Credit : DetailFields::Debit, part);
        // Adds up the rounded parts, so the write-off line absorbs the rounding and the note still
        // comes to its gross.
        s -= RoundMoney(part);
      }
    }
    SetMoneyField(note, TransactionFields::TaxAmount, -s);
    // The home-currency case: with 23 written off and s = 3 the line is -20, which with the tax
    // line of -3 equals the -23 on the control line.
    double own = -(amount - s);
    double ownTax = -s;
    if (mForeign) {
      const double r = RateForPeriod(invoice.currency, CPeriods::Installed()->DateToPeriod(DateToday(), false));
      own = s * r - amount;
      ownTax = -s * r;
    }
    AddDetailLine(details.list, note, account, mDebtor ? 0 : own, mDebtor ? own : 0, ownTax, gross, taxCode);
    // Uses the invoice's own control account, so the note lowers the balance the invoice raised
    // there.
    CDetail& control = AppendDetailLine(details.list, note, invoice.contra, kLineSystem);
    // Goes in the column opposite the other lines, with the whole gross, so that debits and
    // credits of the note agree.
    SetMoneyField(control, mDebtor ? DetailFields::Debit : DetailFields::Credit, gross);
  }
  if (!WriteDetailLines(details.list, sequence)) BV_FAIL("a credit note's line could not be written");
  if (note.Write() != noErr) BV_FAIL("a credit note could not be written");
  // Ties the note to the receipt with a negative amount, which offsets the extra in the invoice's
  // row.
  WriteAllocation(std::uint32_t(sequence), mReceipt, mRequest.date, 0, gross);
  if (!PostAlone(sequence)) {
    BV_FAIL(writeOff ? "writeoffs didn't post: 'can not happen'" : "discounts didn't post: 'can not happen'");
  }
  // Posting works on the stored transaction, so the note is fetched again and not written from the
  // copy filled above.
  OwnedRecord posted = FindBySequence(kTransactionTable, sequence);
  posted->ReadWithLock();
  std::string type = TextOf(*posted, TransactionFields::Type);
  // The note is closed as a paid invoice is: the third letter becomes "C" and the amount paid
  // equals its gross, so nothing stays open on it.
  if (type.size() == 3 && type[1] == 'I') type[2] = 'C';
  SetTextField(*posted, TransactionFields::Type, type);
  SetField32(*posted, TransactionFields::DatePaid, mRequest.date);
  SetMoneyField(*posted, TransactionFields::AmtPaid, gross);
  if (posted->Write() != noErr) BV_FAIL("a credit note could not be written");
  posted->Selection()->UnlockCurrentRecord();
  return sequence;
}

void CAllocationRun::ReceiptLine(const std::string& account, double amount, bool controlSide, std::uint16_t flags,
                                 const std::string& description, bool delta) {
  OwnedRecord record = NewRecordOnSelection(kDetailTable);
  CDetail& line = static_cast<CDetail&>(*record);
  line.Clear();
  SetField32(line, DetailFields::ParentSeq, std::uint32_t(mReceipt));
  // Home-currency receipts put control lines at 1 and the bank at 2, whichever is written first.
  SetField16(line, DetailFields::Sort, std::uint16_t(mForeign ? ++mSort : controlSide ? 1 : 2));
  Str255 code = {0};
  CToPStr(account.c_str(), code);
  line.SetAccountCode(code);
  // Control lines are credits for a debtor and debits for a creditor, and the other lines are the
  // reverse. A creditor's bank line has both values false, which makes them equal and the line a
  // credit.
  const bool credit = controlSide == mDebtor;
  SetMoneyField(line, credit ? DetailFields::Credit : DetailFields::Debit, amount);
  SetMoneyField(line, DetailFields::Gross, amount);
  SetField16(line, DetailFields::Flags, flags);
  SetField16(line, DetailFields::Period, std::uint16_t(mOptions.period));
  SetField16(line, DetailFields::TransactionType, TwoCharCode('C', mDebtor ? 'R' : 'P'));
  // Delta lines are currency differences without tax.
  if (delta) SetTextField(line, DetailFields::TaxCode, "*");
  if (!description.empty()) SetTextField(line, DetailFields::Description, CutUTF8(description, 255));
  if (line.Write() != noErr) BV_FAIL("a receipt line could not be written");
}

// The home-currency difference of a foreign line of amount x, on the same side, in the
// account's "~~DEL" ledger.
void CAllocationRun::DeltaLine(const std::string& account, double amount, bool controlSide) {
  // Home value less foreign amount: 100 at a rate of 0.5 is worth 200, so the delta is 100 and the
  // two lines together show the home value.
  const double delta = RoundMoney(amount / RateForPeriod(mRequest.currency, mOptions.period) - amount);
  ReceiptLine(AccountPart(account) + "-" + kDeltaDepartment, delta, controlSide, kLineSystem, "", true);
}

void CAllocationRun::WriteReceiptLines() {
  const double r = mRequest.amount;
  // What the receipt holds beyond its allocations. When it is within the tolerance there is no
  // overpayment line and no credit row.
  const double over = r - mAllocated;
  std::string overAccount;
  if (over > kMoneyTolerance) {
    if (Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, mRequest.nameCode)) {
      // An overpayment sits on the name's own receivable or payable account, since there is no
      // invoice to take a control account from.
      overAccount = TextOf(*name, mDebtor ? NameFields::RecAccount : NameFields::PayAccount);
    }
  }
  if (!mForeign) {
    ReceiptLine(mOptions.bankAccount, r, false, kLineSystem);
    // A receipt of 100 with 80 allocated writes the bank line of 100 and control lines of 80 here,
    // and the overpayment line of 20 further down.
    for (const auto& [account, amount] : mControls) ReceiptLine(account, amount, true, 0);
  } else {
    // Each line's own amount converted on its own side; the bank's delta is their sum, so
    // the receipt balances at home.
    double deltas = 0;
    const double rate = RateForPeriod(mRequest.currency, mOptions.period);
    for (const auto& [account, amount] : mControls) {
      ReceiptLine(account, amount, true, 0);
      DeltaLine(account, amount, true);
      // Must stay the same formula as in DeltaLine. Rounding the whole receipt at once could
      // differ from the sum of the rounded lines and leave the receipt out of balance.
      deltas += RoundMoney(amount / rate - amount);
    }
    if (over > kMoneyTolerance) {
      ReceiptLine(overAccount, over, true, 0, "Overpayment");
      DeltaLine(overAccount, over, true);
      deltas += RoundMoney(over / rate - over);
    }
    ReceiptLine(mOptions.bankAccount, r, false, kLineSystem);
    // Takes the summed deltas on the bank side, against the control-side deltas already written.
    ReceiptLine(AccountPart(mOptions.bankAccount) + "-" + kDeltaDepartment, deltas, false, kLineSystem, "", true);
    if (!IsZero(mRealised)) {
      Str255 code = {0}, realised = {0}, unrealised = {0};
      CToPStr(mRequest.currency.c_str(), code);
      CurrencyRealisedAccount(code, realised);
      CurrencyUnrealisedAccount(code, unrealised);
      // Rounded once, after the differences of all entries are added together.
      const double d = RoundMoney(mRealised);
      // The same amount goes to the realised account on the control side and to the unrealised
      // account on the opposite side, so the pair does not disturb the balance of the receipt.
      ReceiptLine(PStrToString(realised), d, true, kLineSystem, "", true);
      ReceiptLine(PStrToString(unrealised), d, false, kLineSystem, "", true);
    }
  }
  if (over > kMoneyTolerance) {
    // The foreign branch has written this line already, together with its delta.
    if (!mForeign) ReceiptLine(overAccount, over, true, 0, "Overpayment");
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    // Check has found exactly one such name, so the first record is the right one.
    posting_records::SelectText(*name, NameFields::Code, mRequest.nameCode);
    name->LoadAt(0);
    // Keeps the surplus as a credit row under the name's sequence with the credit bit set, the
    // form Check looks for when existingCredit is given.
    WriteAllocation(std::uint32_t(SequenceOf(*name)) | kNameCreditBit, mReceipt, mRequest.date, 0, over);
  }
}

void CAllocationRun::ConsumeCredit() {
  OwnedRecord credit = FindBySequence(kPaymentsTable, mRequest.existingCredit);
  if (!credit) BV_FAIL("the credit being applied vanished");
  const double rest = credit->GetNumber(PaymentsFields::Amount) - mAllocated;
  // A credit used up within the tolerance loses its row, so no credit of zero is left to choose.
  // Otherwise 60 taken from 100 leaves a row of 40.
  if (IsZero(rest)) {
    credit->Selection()->DeleteRecord();
    return;
  }
  credit->ReadWithLock();
  SetMoneyField(*credit, PaymentsFields::Amount, rest);
  if (credit->Write() != noErr) BV_FAIL("the credit being applied could not be written");
  credit->Selection()->UnlockCurrentRecord();
}

bool IsForeign(const SAllocationRequest& request) {
  // Without a currency, or with multi-currency turned off, the request counts as home currency.
  if (request.currency.empty() || !Currencies().multiCurrency) return false;
  return !SameCaseless(request.currency, Currencies().homeCode);
}

// An empty text means the allocation was carried out. The check runs before the transaction is
// opened, so a refusal has nothing to undo.
std::string RunAllocation(std::int32_t receipt, const SAllocationRequest& request, const SAllocationOptions& options,
                          bool debtor, bool foreign) {
  CAllocationRun run(receipt, request, options, debtor, foreign);
  std::string refusal = run.Check();
  if (!refusal.empty()) return refusal;
  StSessionTransaction transaction(kTransPostTransactions);
  run.Run();
  return {};
}

// A receipt's pending allocations: its Payments rows while it has no lines.
bool HasPendingAllocations(CTransaction& trans, std::int32_t sequence, bool& debtor) {
  const std::string type = TextOf(trans, TransactionFields::Type);
  if (type == "CRX" || type == "CRD") {
    debtor = true;
  } else if (type == "CPx" || type == "CPC") {
    debtor = false;
  } else {
    return false;
  }
  OwnedRecord lines = NewRecordOnSelection(kDetailTable);
  // A receipt that has lines has been through its allocation, and its Payments rows are results
  // and not requests.
  if (FindFirst(*lines, DetailFields::ParentSeq, std::intptr_t(sequence))) return false;
  OwnedRecord rows = NewRecordOnSelection(kPaymentsTable);
  return FindFirst(*rows, PaymentsFields::CashTrans, std::intptr_t(sequence));
}

}  // namespace

std::string CreateInvoicePaymentDetails(std::int32_t receiptSequence, const SAllocationRequest& request,
                                        const SAllocationOptions& options, bool debtor) {
  // The two entry points share one run, so this keeps a foreign request from being written without
  // delta lines.
  if (IsForeign(request)) BV_FAIL("wrong codepath for foreign currency");
  return RunAllocation(receiptSequence, request, options, debtor, false);
}

std::string CreateInvoicePaymentDetailsMultiCurrency(std::int32_t receiptSequence, const SAllocationRequest& request,
                                                     const SAllocationOptions& options, bool debtor) {
  // The reverse guard: home currency has no use for rates, deltas or realised differences.
  if (!IsForeign(request)) BV_FAIL("wrong codepath for base currency");
  return RunAllocation(receiptSequence, request, options, debtor, true);
}

std::string CheckInvoicePaymentDetails(const SAllocationRequest& request, const SAllocationOptions& options,
                                       bool debtor) {
  // The receipt sequence of 0 is harmless, as Check does not look at it.
  CAllocationRun run(0, request, options, debtor, IsForeign(request));
  return run.Check();
}

void ModifyDebtorBalance(const std::string& nameCode, std::int16_t agingPeriod, double amount) {
  OwnedRecord record = NewRecordOnSelection(kNameTable);
  // Exactly one name must have the code; none or several is a failure and not a refusal.
  if (posting_records::SelectText(*record, NameFields::Code, nameCode) != 1) BV_FAIL("name not found");
  record->Selection()->GoToFirst();
  record->ReadLocked();
  CName& name = static_cast<CName&>(*record);
  // The creditor balance is used just when the customer type is not 2 and the supplier type is. In
  // the other cases, a name with both at 2 included, the aging balance takes the amount.
  if (RawField16(name, NameFields::CustomerType) == 2 || RawField16(name, NameFields::SupplierType) != 2) {
    name.AddToAgingBalance(amount, agingPeriod);
  } else {
    // Creditor balances run the other way, so the sign is turned.
    name.AddToCreditorBalance(-amount);
  }
  record->Unlock();
}

std::int16_t PairedAllocationPeriod(std::int32_t cashTrans, std::int32_t invoiceID, Date1904 date) {
  OwnedRecord rows = NewRecordOnSelection(kPaymentsTable);
  CSelection* found = rows->Selection();
  std::int32_t other = 0;
  std::int32_t count = 0;
  if (found->Search(kSearchNew, PaymentsFields::CashTrans, kRelationEqual, std::intptr_t(cashTrans)) == noErr) {
    for (std::int32_t i = 0; i < found->Count(); ++i) {
      if (!rows->LoadAt(i)) continue;
      const std::int32_t id = RawValue<std::int32_t>(*rows, PaymentsFields::InvoiceID);
      // Rows of the invoice asked about are passed over, which leaves its counterparts under the
      // same receipt.
      if (id == invoiceID) continue;
      other = id;
      ++count;
    }
  }
  // With several counterparts there is no single partner, and other holds merely the last one
  // read, so the date decides instead.
  if (count == 1) {
    if (OwnedRecord invoice = FindBySequence(kTransactionTable, other)) {
      const std::int16_t period = RawValue<std::int16_t>(*invoice, TransactionFields::Period);
      // A period of 0 counts as not set, and the search falls back on the date.
      if (period != 0) return period;
    }
  }
  CPeriods* periods = CPeriods::Installed();
  // Without periods installed the answer is 0.
  return periods ? periods->DateToPeriod(date, false) : 0;
}

// The two results differ: handled says whether the receipt had pending allocations, the return
// value whether they were carried out. Handled with a false answer means a message was added.
bool PostPendingAllocations(CTransaction& trans, std::int32_t sequence, std::vector<std::string>& messages,
                            bool& handled) {
  bool debtor = true;
  handled = HasPendingAllocations(trans, sequence, debtor);
  if (!handled) return false;
  SAllocationRequest request;
  request.amount = trans.GetNumber(TransactionFields::Gross);
  request.nameCode = TextOf(trans, TransactionFields::NameCode);
  request.date = RawField32(trans, TransactionFields::TransDate);
  request.currency = TextOf(trans, TransactionFields::Currency);
  SAllocationOptions options;
  // The contra account of a receipt is its bank account.
  options.bankAccount = TextOf(trans, TransactionFields::Contra);
  options.period = RawValue<std::int16_t>(trans, TransactionFields::Period);
  options.analysis = TextOf(trans, TransactionFields::Analysis);
  options.exchangeRate = trans.GetNumber(TransactionFields::ExchangeRate);

  std::vector<std::int32_t> pending;
  OwnedRecord rows = NewRecordOnSelection(kPaymentsTable);
  CSelection* found = rows->Selection();
  found->Search(kSearchNew, PaymentsFields::CashTrans, kRelationEqual, std::intptr_t(sequence));
  for (std::int32_t i = 0; i < found->Count(); ++i) {
    if (!rows->LoadAt(i)) continue;
    // Gives the invoice and the amount alone; write-off and discount stay at the entry's defaults.
    request.entries.push_back(
        {RawValue<std::int32_t>(*rows, PaymentsFields::InvoiceID), rows->GetNumber(PaymentsFields::Amount)});
    // The sequences are noted and not deleted at once, because a refusal must leave the pending
    // rows in place.
    pending.push_back(SequenceOf(*rows));
  }
  const std::string ourRef = TextOf(trans, TransactionFields::OurRef);
  const bool foreign = IsForeign(request);
  // Copies the request with its entries, so the run does not depend on the rows deleted below.
  CAllocationRun run(sequence, request, options, debtor, foreign);
  const std::string refusal = run.Check();
  if (!refusal.empty()) {
    messages.push_back("The transaction \"" + ourRef + "\" can not be posted: " + refusal);
    return false;
  }
  // Opened after the check has passed, so the deletions and the run belong to one transaction.
  StSessionTransaction transaction(kTransPostTransactions);
  // The pending rows give way to the allocations the run writes.
  for (std::int32_t row : pending) {
    // Must happen before the run, which writes new rows for the same receipt; with both present
    // the receipt would be counted twice. A row that is already gone is passed over.
    if (OwnedRecord record = FindBySequence(kPaymentsTable, row)) record->Selection()->DeleteRecord();
  }
  run.Run();
  return true;
}
