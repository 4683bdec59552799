/*
 * Takes the outstanding invoices of a selection through three stages of one CWriteOff object:
 * reading them into snapshots, checking the chosen details against those snapshots, then writing,
 * posting and settling a credit note for each. The confirmation callback runs between the first
 * two stages and edits the same details the later stages read, so its choices are checked like any
 * others. The later stages work from the amounts in the snapshots, which is why the selection
 * stays locked from before the first read. The run stops at the first note that is refused, and
 * the result then carries both the refusal and the notes finished before it.
 */
#include "accounting/write_off_invoices.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "accounting/allocation_records.h"
#include "accounting/cancel_transaction.h"
#include "accounting/correction_alerts.h"
#include "accounting/credit_notes.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/overpayment_notes.h"
#include "accounting/periods.h"
#include "accounting/posting_services.h"
#include "accounting/reference_numbers.h"
#include "accounting/system_lines.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "records/account.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/privileges.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// Settle ORs this into the invoice's Flags, leaving the other bits as they were.
constexpr std::uint32_t kWrittenOff = 0x4;
constexpr std::int16_t kChangeNotice = 0;

WriteOffConfirmation sConfirm = nullptr;
const ProcessStateReset kResetConfirm([] { sConfirm = nullptr; });

// Amounts are doubles, so a remainder below the tolerance counts as nothing owed. The sign is
// ignored because credit notes owe negative amounts.
bool IsZero(double amount) { return std::fabs(amount) < kMoneyTolerance; }

std::int32_t SequenceOf(CRecord& record) { return std::int32_t(record.Selection()->CurrentSequenceNumber()); }

// What the write-off of one invoice needs of it and of its name.
struct SInvoice {
  std::int32_t sequence = 0;
  // False for every type other than DI; it can be read as "creditor" only for the invoices that
  // Check keeps, since Check drops the remaining types.
  bool debtor = true;
  std::string kind, ourRef, theirRef, nameCode, control, currency;
  double gross = 0, owing = 0, rate = 0;
  std::int16_t taxCycle = 0;
};

// The write-off account's tax code: "*" while accounts have no tax codes of their own.
std::string WriteOffTaxCode(const std::string& account) {
  Str255 code = {0}, taxCode = {0};
  StringToPStr(account, code);
  DefaultTaxCodeForAccount(code, taxCode);
  return PStrToString(taxCode);
}

// The invoice and its name's control account; empty control when the name has none.
SInvoice ReadInvoice(CTransaction& trans) {
  SInvoice invoice;
  invoice.sequence = SequenceOf(trans);
  // The stored type has a third letter for its state: both "DII" and "DIC" give "DI" here.
  invoice.kind = TextOf(trans, TransactionFields::Type).substr(0, 2);
  invoice.debtor = trans.TypeCode() == kTransDI;
  invoice.ourRef = TextOf(trans, TransactionFields::OurRef);
  invoice.theirRef = TextOf(trans, TransactionFields::TheirRef);
  invoice.nameCode = TextOf(trans, TransactionFields::NameCode);
  invoice.currency = TextOf(trans, TransactionFields::Currency);
  invoice.gross = trans.GetNumber(TransactionFields::Gross);
  // A gross of 115 with 57.50 paid leaves 57.50. A credit note of -46 with nothing paid leaves
  // -46, and the signs carry through to the note written for it.
  invoice.owing = invoice.gross - trans.GetNumber(TransactionFields::AmtPaid);
  invoice.rate = trans.GetNumber(TransactionFields::ExchangeRate);
  invoice.taxCycle = RawValue<std::int16_t>(trans, TransactionFields::TaxCycle);
  if (Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, invoice.nameCode)) {
    invoice.control = AccountPart(TextOf(*name, invoice.debtor ? NameFields::RecAccount : NameFields::PayAccount));
  }
  return invoice;
}

// The rate is that of the period holding today's date, not of the invoice's date or the chosen
// period. Without installed periods, period 0 is asked for.
double CurrencyRate(const std::string& currency) {
  Str255 code = {0};
  StringToPStr(currency, code);
  CPeriods* periods = CPeriods::Installed();
  return GetCurrencyRateForPeriod(code, periods ? periods->DateToPeriod(DateToday(), false) : 0);
}

// The tax share of the invoice's tax lines: its GST-received credits (GST-paid debits) in
// the fraction written off.
double TaxShare(std::int32_t invoice, double fraction) {
  double tax = 0;
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  CSelection* lines = line->Selection();
  if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(invoice)) != noErr) return 0;
  for (std::int32_t i = 0; i < lines->Count(); ++i) {
    if (!line->LoadAt(i)) continue;
    Owned<CRecord> account =
        FindRecordByText(kAccountTable, AccountFields::Code, AccountPart(TextOf(*line, DetailFields::Account)));
    // A line whose account is not found gets 0, which matches neither tax code, so it adds
    // nothing.
    const std::uint16_t system = account ? RawField16(*account, AccountFields::System) : 0;
    // Each line is rounded by itself before it is added. Tax of 12 on a gross of 92 with 72 still
    // owed gives 12 * 72 / 92, rounded to 9.39.
    if (system == TwoCharCode('G', 'R')) tax += RoundMoney(line->GetNumber(DetailFields::Credit) * fraction);
    if (system == TwoCharCode('G', 'P')) tax += RoundMoney(line->GetNumber(DetailFields::Debit) * fraction);
  }
  return tax;
}

// Holds the state of one run. Check must come first because it fills the invoice list and the two
// side flags; CheckDetails relies on both, and Run writes without checking the details again.
class CWriteOff {
 public:
  explicit CWriteOff(const WriteOffDetails& details) : mDetails(details) {}

  // Steps 3 and 4, then the checks of the details: the refusal, or "" with the
  // invoices to write off.
  // The invoices of the selection: which sides they hold, and what refuses them all.
  std::string Check(CSelection& selection);
  // The chosen period, date and accounts, and every invoice's control account and rate.
  std::string CheckDetails();
  std::string Run();
  // Gives a reference so that changes made by the confirmation callback reach CheckDetails and
  // Run.
  WriteOffDetails& Details() { return mDetails; }
  const std::vector<std::int32_t>& Notes() const { return mNotes; }

 private:
  const std::string& AccountFor(const SInvoice& invoice) const {
    return invoice.debtor ? mDetails.debtorAccount : mDetails.creditorAccount;
  }
  std::string CheckAccount(const std::string& account);
  // Writes and posts the credit note; its SequenceNumber, or 0 after the refusal.
  std::int32_t WriteCreditNote(const SInvoice& invoice, std::string& refusal);
  void Settle(const SInvoice& invoice, std::int32_t note);

  // A copy of what the caller passed; the side flags, the default description and the callback's
  // changes never reach the caller's own struct.
  WriteOffDetails mDetails;
  std::vector<SInvoice> mInvoices;
  // A note is added only after it was posted and settled with its invoice.
  std::vector<std::int32_t> mNotes;
};

std::string CWriteOff::Check(CSelection& selection) {
  OwnedRecord record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(&selection);
  CTransaction& trans = static_cast<CTransaction&>(*record);
  // Only remembered during the loop, because the answer depends on what else is selected:
  // completed invoices alone mean there is nothing to write off, while completed ones beside
  // outstanding ones get their own message.
  bool complete = false;
  for (std::int32_t i = 0; i < selection.Count(); ++i) {
    if (!trans.LoadAt(i)) continue;
    if (!trans.IsPosted()) return MessageRefusal(2, 114);
    const SInvoice invoice = ReadInvoice(trans);
    if (IsZero(invoice.owing)) {
      complete = true;
      continue;
    }
    const std::uint16_t code = trans.TypeCode();
    // Other types, such as receipts, are passed over without a refusal. A selection of nothing
    // else ends with an empty list and is refused below.
    if (code != kTransDI && code != kTransCI) continue;
    (code == kTransDI ? mDetails.hasDebtorInvoices : mDetails.hasCreditorInvoices) = true;
    mInvoices.push_back(invoice);
  }
  if (mInvoices.empty()) return MessageRefusal(2, 107);
  if (complete) return MessageRefusal(2, 108);
  return {};
}

std::string CWriteOff::CheckDetails() {
  // What the window checks of its fields.
  CPeriods* periods = CPeriods::Installed();
  if (!periods || !periods->IsOpenPeriod(mDetails.period)) {
    return AlertRefusal("The period of the write-off is not open.");
  }
  if (mDetails.date == 0) return AlertRefusal("The write-off needs a date.");
  // Only the sides present in the selection are checked, so the account of the other side may stay
  // empty.
  if (mDetails.hasDebtorInvoices) {
    if (std::string refusal = CheckAccount(mDetails.debtorAccount); !refusal.empty()) return refusal;
  }
  if (mDetails.hasCreditorInvoices) {
    if (std::string refusal = CheckAccount(mDetails.creditorAccount); !refusal.empty()) return refusal;
  }
  for (const SInvoice& invoice : mInvoices) {
    // The control account becomes the contra account of the credit note, so it has to exist before
    // any note is written.
    if (!LedgerExists(invoice.control)) {
      return AlertRefusal("The invoice “" + invoice.ourRef + "” can not be written off.",
                          "Its customer or supplier “" + invoice.nameCode + "” has no control account.");
    }
    // An invoice without a currency uses rate 1 and needs no lookup. A zero rate would cancel the
    // tax share in WriteCreditNote and put the whole amount on the write-off account.
    if (!invoice.currency.empty() && RatesEqual(CurrencyRate(invoice.currency), 0)) {
      return AlertRefusal("The invoice “" + invoice.ourRef + "” can not be written off.",
                          "The currency “" + invoice.currency + "” has no usable rate.");
    }
  }
  return {};
}

std::string CWriteOff::CheckAccount(const std::string& account) {
  if (account.size() > LedgerTextMax::Concat || !LedgerExists(account)) {
    return AlertRefusal("The write-off account “" + account + "” does not exist.");
  }
  // A "*" account would keep the tax share, unless no account has a tax code at all.
  if (WriteOffAccountKeepsTax(account)) {
    // The message names the account, so the parameter must be set before the text is built.
    SetAlertParam0(account);
    return MessageRefusal(2, 134);
  }
  return {};
}

std::string CWriteOff::Run() {
  // The default was already set before the confirmation; it is applied again because the callback
  // may have emptied the field.
  if (mDetails.description.empty()) mDetails.description = CorrectionWord(kWordWriteOff);
  StSessionTransaction transaction(kTransWriteOff);
  for (const SInvoice& invoice : mInvoices) {
    std::string refusal;
    const std::int32_t note = WriteCreditNote(invoice, refusal);
    // The refusal text was filled by WriteCreditNote. Returning here leaves this invoice unsettled
    // and the remaining ones untouched.
    if (note == 0) return refusal;
    Settle(invoice, note);
    mNotes.push_back(note);
  }
  return {};
}

std::int32_t CWriteOff::WriteCreditNote(const SInvoice& invoice, std::string& refusal) {
  const double u = invoice.owing;
  // With 57.50 owed of 115 the fraction is 0.5, so tax of 15 yields 7.50. A zero gross takes the
  // whole tax instead of dividing by zero.
  const double fraction = IsZero(invoice.gross) ? 1 : u / invoice.gross;
  const std::string account = AccountFor(invoice);
  const std::string taxCode = WriteOffTaxCode(account);
  // A "*" code gets this far only when accounts have no tax codes at all, since CheckAccount
  // refuses it otherwise. The whole amount then goes to the write-off account.
  const double tax = taxCode == "*" ? 0 : TaxShare(invoice.sequence, fraction);
  const double r = invoice.currency.empty() ? 1 : CurrencyRate(invoice.currency);

  OwnedRecord record = NewRecordOnSelection(kTransactionTable);
  CTransaction& note = static_cast<CTransaction&>(*record);
  // The gross is the owed amount with its sign turned: an invoice owing 57.50 gets a note of
  // -57.50, a credit note owing -46 gets one of +46.
  FillCreditNoteHeader(note, {invoice.kind, invoice.control, invoice.ourRef, invoice.theirRef, invoice.nameCode,
                              mDetails.description, mDetails.analysis, mDetails.date, mDetails.period, -u});
  SetMoneyField(note, TransactionFields::TaxAmount, -tax);
  SetTextField(note, TransactionFields::Currency, invoice.currency);
  // The header keeps the invoice's own rate, while the line amounts below use the current rate r.
  SetDoubleField(note, TransactionFields::ExchangeRate, invoice.rate);

  SDetailList details;
  // The write-off account takes what is left after tax: 57.50 less 7.50 gives -50 here. For a
  // debtor invoice it goes into the second of the two amounts and raises the expense by 50; for a
  // creditor invoice it goes into the first.
  const double own = -(u - r * tax);
  AddDetailLine(details.list, note, account, invoice.debtor ? 0 : own, invoice.debtor ? own : 0, -(r * tax), -u,
                CutUTF8(taxCode, DetailTextMax::TaxCode));
  try {
    // Runs before the note is written, so a failure here can be answered with a refusal and leaves
    // no record behind.
    TransAddSystemLines(note, details.list, nullptr, 0);
  } catch (const Exception& failure) {
    LogMessage("[ERROR] the write-off's system lines could not be made: %s", failure.what());
    refusal = AlertRefusal("The invoice “" + invoice.ourRef + "” can not be written off.", failure.what());
    return 0;
  }
  // The header must be written first, because the detail lines are stored under its sequence
  // number.
  if (note.Write() != noErr) BV_FAIL("a write-off credit note could not be written");
  const std::int32_t sequence = SequenceOf(note);
  if (!WriteDetailLines(details.list, sequence)) BV_FAIL("a write-off credit note's line could not be written");
  // Zero is returned when posting fails, so Run never settles an invoice against a note that was
  // not posted.
  if (PostOrDelete(sequence)) return sequence;
  refusal = AlertRefusal("The write-off of invoice “" + invoice.ourRef + "” could not be completed.",
                         "Its credit note could not be posted.");
  return 0;
}

// The invoice is paid in full by its write-off; the posted note is paid by the invoice.
void CWriteOff::Settle(const SInvoice& invoice, std::int32_t note) {
  // The invoice is found again by number and read under a lock, which is held until the write is
  // done.
  OwnedRecord record = FindBySequence(kTransactionTable, invoice.sequence);
  record->ReadWithLock();
  CTransaction& trans = static_cast<CTransaction&>(*record);
  SetMoneyField(trans, TransactionFields::AmtPaid, invoice.gross);
  SetField32(trans, TransactionFields::Flags, RawField32(trans, TransactionFields::Flags) | kWrittenOff);
  // Once AmtPaid equals the gross, this field is what still shows how much was written off rather
  // than paid.
  SetMoneyField(trans, TransactionFields::AmtWrittenOff, invoice.owing);
  trans.SetPaid();
  if (trans.Write() != noErr) BV_FAIL("a written-off invoice could not be written");
  trans.Selection()->UnlockCurrentRecord();

  OwnedRecord posted = FindBySequence(kTransactionTable, note);
  posted->ReadWithLock();
  CTransaction& credit = static_cast<CTransaction&>(*posted);
  credit.SetPaid();
  // Paid equals gross on the note as well, for example -57.50 on both, so it owes nothing and a
  // later write-off sees it as complete.
  SetMoneyField(credit, TransactionFields::AmtPaid, credit.GetNumber(TransactionFields::Gross));
  if (credit.Write() != noErr) BV_FAIL("a write-off credit note could not be written");
  credit.Selection()->UnlockCurrentRecord();

  // The two amounts are opposite, such as 57.50 and -57.50, so the pair adds up to zero. The
  // invoice's tax cycle is passed without its sign.
  WritePairedAllocations({invoice.sequence, std::int16_t(std::abs(invoice.taxCycle)), invoice.owing},
                         {note, 0, -invoice.owing}, DateToday());
}

}  // namespace

bool WriteOffAccountKeepsTax(const std::string& account) {
  return WriteOffTaxCode(account) == "*" && !AccountServices().NoAccountTaxCodes();
}

BV_STARTUP_CODE void SetWriteOffConfirmation(WriteOffConfirmation confirm) { sConfirm = confirm; }

SWriteOffResult WriteOffTransactions(CSelection& selection, const WriteOffDetails& chosen) {
  if (!RecordPrivilegeCheck(kAdjustmentsPrivilege, false)) return {{}, "privilege violation"};
  if (!selection.LockSelection()) return {{}, LockedRecordsRefusal("write-off")};
  // Created only once the lock was obtained; from here on every return path releases it.
  StSelectionLock lock(selection);
  CWriteOff writeOff(chosen);
  SWriteOffResult result;
  result.refusal = writeOff.Check(selection);
  if (!result) return result;
  WriteOffDetails& details = writeOff.Details();
  // Set before the callback so that the user sees the default wording and can change it.
  if (details.description.empty()) details.description = CorrectionWord(kWordWriteOff);
  if (sConfirm && !sConfirm(details)) return result;
  result.refusal = writeOff.CheckDetails();
  if (!result) return result;
  result.refusal = writeOff.Run();
  // Taken even when Run was refused, because notes finished before the refusal remain in the
  // books.
  result.creditNotes = writeOff.Notes();
  MPostingServices& services = PostingServices();
  // Names are reported as changed only if a note was completed; transactions are reported after
  // every run, refused or not.
  if (!result.creditNotes.empty()) services.NotifyTablesChanged(kNameTable, kChangeNotice);
  services.NotifyTablesChanged(kTransactionTable, kChangeNotice);
  return result;
}
