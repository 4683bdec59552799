/*
 * Settles two transactions with opposite balances against each other. ContraTransactions checks
 * the privilege, locks the selection, has CheckPair read both transactions into SSide snapshots,
 * asks the user and then hands the snapshots to CContra. Run works out the amount, writes a contra
 * transaction if one is needed, updates both invoices and adds their allocation records within one
 * session transaction. Refusals travel back as text, and an empty string means success.
 */
#include "accounting/contra_invoices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "accounting/allocation_records.h"
#include "accounting/cancel_transaction.h"
#include "accounting/correction_alerts.h"
#include "accounting/currency.h"
#include "accounting/default_bank_account.h"
#include "accounting/detail_lines.h"
#include "accounting/overpayment_notes.h"
#include "accounting/periods.h"
#include "accounting/posting_services.h"
#include "foundation/failure.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/privileges.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "records/transaction_services.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::uint32_t kContraFlags = 0x80080;
constexpr std::int16_t kChangeNotice = 0;
constexpr int kAnswerContra = 2;

// Balances are differences of doubles, so anything within the tolerance counts as settled, not
// just an exact 0.
bool IsZero(double amount) { return std::fabs(amount) < kMoneyTolerance; }

// One side of the contra as step 3 (4) reads it.
struct SSide {
  std::int32_t sequence = 0;
  std::string kind, nameCode, currency;
  // outstanding is signed: an unpaid credit note of -60 gives -60 here, and CheckPair relies on
  // that sign.
  double outstanding = 0, tax = 0, rate = 0;
  Date1904 date = 0;
  std::int16_t taxCycle = 0;
};

// The transaction at index of the selection when it is a posted, incomplete DI or CI with
// something outstanding; false otherwise.
bool ReadSide(CTransaction& trans, std::int32_t index, SSide& side) {
  if (!trans.LoadAt(index)) return false;
  const std::string type = TextOf(trans, TransactionFields::Type);
  const double gross = trans.GetNumber(TransactionFields::Gross);
  // The side is filled in before the checks below, so its contents count only when the result is
  // true.
  side.sequence = std::int32_t(trans.Selection()->CurrentSequenceNumber());
  side.kind = type.substr(0, 2);
  side.nameCode = TextOf(trans, TransactionFields::NameCode);
  side.currency = TextOf(trans, TransactionFields::Currency);
  side.outstanding = gross - trans.GetNumber(TransactionFields::AmtPaid);
  side.rate = trans.GetNumber(TransactionFields::ExchangeRate);
  side.date = RawField32(trans, TransactionFields::TransDate);
  side.taxCycle = RawValue<std::int16_t>(trans, TransactionFields::TaxCycle);
  // Has to stay ahead of the next statement, which divides by outstanding.
  if (IsZero(side.outstanding)) return false;
  side.tax = trans.GetNumber(TransactionFields::TaxAmount) * gross / side.outstanding;
  // A third type letter of C marks a completed transaction: "DII" passes, "DIC" does not.
  const std::uint16_t code = trans.TypeCode();
  return (code == kTransDI || code == kTransCI) && trans.IsPosted() && !(type.size() == 3 && type[2] == 'C');
}

// An empty currency code means the home currency, as does the home code itself in either case.
bool IsHomeCurrency(const std::string& code) { return code.empty() || SameCaseless(code, Currencies().homeCode); }

// Carries out a contra that CheckPair has already accepted, working on its own copies of both
// sides. Run sets mBank before WriteContraTransaction reads it.
class CContra {
 public:
  CContra(const SSide& first, const SSide& second) : mFirst(first), mSecond(second) {}
  std::string Run(SContraResult& result);

 private:
  // Tax of 15 and -9 leaves 6, so a transaction is needed; 15 and -15 leave nothing. Testing the
  // first currency is enough because CheckPair refuses a pair whose currencies differ.
  bool NeedsTransaction() const {
    return !IsZero(mFirst.tax + mSecond.tax) || !IsHomeCurrency(mFirst.currency);
  }
  // Writes and posts the zero-value receipt or payment; its SequenceNumber, or 0 after
  // the refusal.
  std::int32_t WriteContraTransaction(double amount, std::string& refusal);
  static void Pay(const SSide& side, double amount);

  SSide mFirst, mSecond;
  std::string mBank;  // of the contra transaction
};

std::string CContra::Run(SContraResult& result) {
  const double f = mFirst.outstanding, o = mSecond.outstanding;
  // The smaller magnitude with the first side's sign: 100 and -60 give 60, while -60 and 100 give
  // -60.
  const double c = std::fabs(f) <= std::fabs(o) ? f : std::copysign(std::fabs(o), f);
  if (NeedsTransaction()) {
    // Looked up before the session transaction opens, so a missing account is refused with nothing
    // written.
    mBank = DefaultBankAccountFor(mFirst.kind == "DI" ? kTransCR : kTransCP);
    if (mBank.empty() || !LedgerExists(mBank)) {
      return AlertRefusal("There is no bank account for the contra transaction.",
                          "A bank account without a currency is needed to record the contra.");
    }
  }
  StSessionTransaction transaction(kTransContra);
  std::int32_t cashTrans = 0;
  if (NeedsTransaction()) {
    std::string refusal;
    // This comes before the invoices are touched, so a result of 0 can end the run with both of
    // them unchanged.
    result.contraTransaction = WriteContraTransaction(c, refusal);
    if (result.contraTransaction == 0) return refusal;
    cashTrans = result.contraTransaction;
  }
  // The two amounts are opposite: with c = 60, an unpaid invoice of 100 has 60 paid and a credit
  // note of -60 has -60 paid.
  Pay(mFirst, c);
  Pay(mSecond, -c);
  const Date1904 today = DateToday();
  const SPairedSide first = {mFirst.sequence, std::int16_t(std::abs(mFirst.taxCycle)), c};
  const SPairedSide second = {mSecond.sequence, std::int16_t(std::abs(mSecond.taxCycle)), -c};
  // Without a contra transaction the paired write supplies the number both records share;
  // otherwise both point at the contra transaction.
  if (cashTrans == 0) {
    cashTrans = WritePairedAllocations(first, second, today);
  } else {
    WriteAllocation(std::uint32_t(first.invoice), cashTrans, today, first.cycle, first.amount);
    WriteAllocation(std::uint32_t(second.invoice), cashTrans, today, second.cycle, second.amount);
  }
  result.amount = c;
  result.cashTrans = cashTrans;
  return {};
}

std::int32_t CContra::WriteContraTransaction(double amount, std::string& refusal) {
  const bool debtor = mFirst.kind == "DI";
  // The later of the two dates also decides the period, so a pair from periods 2502 and 2503 is
  // posted in 2503.
  const Date1904 date = std::max(mFirst.date, mSecond.date);
  CPeriods* periods = CPeriods::Installed();
  OwnedRecord record = NewRecordOnSelection(kTransactionTable);
  CTransaction& trans = static_cast<CTransaction&>(*record);
  trans.Clear();
  SetTextField(trans, TransactionFields::NameCode, CutUTF8(mFirst.nameCode, TransactionTextMax::NameCode));
  if (Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, mFirst.nameCode)) {
    Str255 toFrom = {0};
    StringToPStr(TextOf(*name, NameFields::Name), toFrom);
    trans.SetToFrom(toFrom);
  }
  SetTextField(trans, TransactionFields::Contra, CutUTF8(mBank, TransactionTextMax::Contra));
  SetTextField(trans, TransactionFields::Type, debtor ? "CRD" : "CPC");
  SetTextField(trans, TransactionFields::OurRef, "Contra");
  SetField32(trans, TransactionFields::TransDate, date);
  SetField32(trans, TransactionFields::DueDate, date);
  SetField16(trans, TransactionFields::Period, std::uint16_t(periods ? periods->DateToPeriod(date, true) : 0));
  SetTextField(trans, TransactionFields::Description, CorrectionWord(kWordContra));
  trans.WGross(0);
  SetMoneyField(trans, TransactionFields::TaxAmount, 0);
  // ORed in, so that bits already in the field survive.
  SetField32(trans, TransactionFields::Flags, RawField32(trans, TransactionFields::Flags) | kContraFlags);
  if (trans.Write() != noErr) BV_FAIL("a contra transaction could not be written");
  // The detail lines are written under this number, so the transaction itself has to be written
  // first.
  const std::int32_t sequence = std::int32_t(trans.Selection()->CurrentSequenceNumber());

  if (!IsHomeCurrency(mFirst.currency)) {
    // The exchange difference of the amount settled moves from unrealised to realised.
    const double d = RoundMoney(std::fabs(amount) * (1 / mFirst.rate - 1 / mSecond.rate));
    Str255 code = {0}, realised = {0}, unrealised = {0};
    StringToPStr(mFirst.currency, code);
    CurrencyUnrealisedAccount(code, unrealised);
    CurrencyRealisedAccount(code, realised);
    SDetailList details;
    // The same d goes to the two accounts with opposite effect, so the lines cancel and agree with
    // the Gross of 0. Equal rates still produce both lines, with d = 0.
    AddDetailLine(details.list, trans, PStrToString(unrealised), d, 0, 0, -d, "*");
    AddDetailLine(details.list, trans, PStrToString(realised), 0, d, 0, d, "*");
    if (!WriteDetailLines(details.list, sequence)) BV_FAIL("a contra transaction's line could not be written");
  }
  // Run takes the 0 returned on failure as its signal to stop and pass the refusal on.
  if (PostOrDelete(sequence)) return sequence;
  refusal = AlertRefusal("The contra could not be completed.", "The contra transaction could not be posted.");
  return 0;
}

// What the side owes falls by amount; paid in full, it is complete.
void CContra::Pay(const SSide& side, double amount) {
  // Gross and AmtPaid are read again under the record's write lock, not taken from the snapshot.
  // The lock is held until the new values are written.
  OwnedRecord record = FindBySequence(kTransactionTable, side.sequence);
  record->ReadWithLock();
  CTransaction& trans = static_cast<CTransaction&>(*record);
  const double gross = trans.GetNumber(TransactionFields::Gross);
  const double paid = trans.GetNumber(TransactionFields::AmtPaid) + amount;
  SetMoneyField(trans, TransactionFields::AmtPaid, paid);
  // A planned payment may not exceed what is left: with 40 still owed, a PayAmount of 100 becomes
  // 40. Magnitudes are compared so that credit notes work too.
  if (std::fabs(trans.GetNumber(TransactionFields::PayAmount)) > std::fabs(gross - paid)) {
    SetMoneyField(trans, TransactionFields::PayAmount, gross - paid);
  }
  if (IsZero(gross - paid)) trans.SetPaid();
  if (trans.Write() != noErr) BV_FAIL("a contra'd invoice could not be written");
  trans.Selection()->UnlockCurrentRecord();
}

// Steps 3 to 5: the pair, or the refusal.
std::string CheckPair(CSelection& selection, SSide& first, SSide& second) {
  // Attached to the caller's selection, so index 0 and 1 follow its order and decide which
  // transaction is first.
  OwnedRecord record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(&selection);
  CTransaction& trans = static_cast<CTransaction&>(*record);
  // The count is tested first, so the reads happen only for exactly two records. ReadSide has
  // ruled out a zero balance, so the last test really does compare signs.
  if (selection.Count() != 2 || !ReadSide(trans, 0, first) || !ReadSide(trans, 1, second) ||
      second.kind != first.kind || !SameCaseless(second.nameCode, first.nameCode) ||
      (first.outstanding > 0) == (second.outstanding > 0)) {
    return MessageRefusal(2, 109);
  }
  if (!SameCaseless(first.currency, second.currency)) {
    return AlertRefusal("Invoice and credit note must be the same currency");
  }
  // WriteContraTransaction divides by both rates, so a rate of 0 has to be stopped here.
  if (!IsHomeCurrency(first.currency) && (RatesEqual(first.rate, 0) || RatesEqual(second.rate, 0))) {
    return AlertRefusal("The contra can not proceed.", "An invoice in a foreign currency has no exchange rate.");
  }
  return {};
}

}  // namespace

SContraResult ContraTransactions(CSelection& selection) {
  SContraResult result;
  if (!RecordPrivilegeCheck(kAdjustmentsPrivilege, false)) return {0, 0, 0, "privilege violation"};
  selection.Tabularise();
  if (!selection.LockSelection()) return {0, 0, 0, LockedRecordsRefusal("contra")};
  StSelectionLock lock(selection);
  SSide first, second;
  result.refusal = CheckPair(selection, first, second);
  if (!result) return result;
  // Asked only once the pair is known to be acceptable. Answers count from 1, so "Contra" is 2,
  // and any other answer cancels.
  if (CurrentUIPort().Question("Are you sure you want to contra these invoices?", {"Cancel", "Contra"},
                               kAnswerContra) != kAnswerContra) {
    return {0, 0, 0, "The contra was cancelled."};
  }
  CContra contra(first, second);
  result.refusal = contra.Run(result);
  // Run has returned, so its session transaction has ended before listeners hear of the change.
  // The notice is sent even when Run refused.
  PostingServices().NotifyTablesChanged(kTransactionTable, kChangeNotice);
  return result;
}

std::string DefaultBankAccountFor(std::uint16_t type) {
  Str255 preferred = {0};
  TransactionServices().DefaultBankAccount(type == kTransCP, preferred);
  const std::string code = PStrToString(preferred);
  // A payment may come from the holding account the document names; nothing else may.
  if (IsBankAccountIn(code, "", type != kTransCP)) return code;
  // The fallback applies the strict rule to payments as well. It may be empty, which Run turns
  // into a refusal.
  return FirstBankAccountIn("", true);
}
