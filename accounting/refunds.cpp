#include "accounting/refunds.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "accounting/allocation_posting.h"
#include "accounting/allocation_records.h"
#include "accounting/cancel_transaction.h"
#include "accounting/correction_alerts.h"
#include "accounting/currency.h"
#include "accounting/currency_journal_writer.h"
#include "accounting/default_bank_account.h"
#include "accounting/detail_lines.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/posting_services.h"
#include "accounting/reference_numbers.h"
#include "accounting/system_lines.h"
#include "foundation/failure.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/privileges.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"
#include "records/transaction_services.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::int16_t kChangeNotice = 0;
constexpr std::int16_t kReturnOverpaymentWord = 7;
constexpr std::int16_t kReimbursementWord = 8;

bool IsZero(double amount) { return std::fabs(amount) < kMoneyTolerance; }

// A code of another currency than the home one.
bool IsForeign(const std::string& currency) {
  return !currency.empty() && !SameCaseless(currency, Currencies().homeCode);
}
// Two currency codes name the same currency (empty: the home currency).
bool SameCurrency(const std::string& a, const std::string& b) {
  return IsForeign(a) == IsForeign(b) && (!IsForeign(a) || SameCaseless(a, b));
}

// The side a refund is made for.
struct SRefundSide {
  bool debtor;
  const char* type;        // of the refund: "CPD" or "CRC"
  const char* creditType;  // of the credit notes it clears
  std::int16_t nameType;   // CustomerType or SupplierType
  std::int16_t control;    // RecAccount or PayAccount
  int notOfSide;           // message when the name is not of the side
  int nothingInCredit;     // message when the name has nothing in credit
  // Flags of the refund: 0x10 a payment that settles sales credits (its cancellation holds
  // what no credit note took as an overpayment again), 0x8 a receipt that settles purchase
  // credits; either lets the name be of the other side.
  std::uint32_t flags;
};
constexpr SRefundSide kDebtorSide = {
    true, "CPD", "DII", NameFields::CustomerType, NameFields::RecAccount, 86, 85, 0x10};
constexpr SRefundSide kCreditorSide = {
    false, "CRC", "CII", NameFields::SupplierType, NameFields::PayAccount, 111, 110, 0x8};

// Posted credit notes of the kind, with something outstanding.
bool IsOpenCreditNote(CRecord& record) {
  CTransaction& trans = static_cast<CTransaction&>(record);
  const double gross = trans.GetNumber(TransactionFields::Gross);
  return gross < 0 && trans.IsPosted() && !IsZero(gross - trans.GetNumber(TransactionFields::AmtPaid));
}

// Selects the open credit notes of type for the name code into the record's selection.
void SelectCreditNotes(CRecord& trans, const char* type, const std::string& code) {
  CSelection* notes = trans.Selection();
  if (posting_records::SelectText(trans, TransactionFields::Type, type) == 0) return;
  Str255 key = {0};
  StringToPStr(code, key);
  notes->Search(kSearchNarrow, TransactionFields::NameCode, kRelationEqual, std::intptr_t(key));
  notes->SearchGeneral(&trans, &IsOpenCreditNote, nullptr);
}

// Rows of the credit notes the record's selection holds; their total outstanding (negative).
double CreditNoteRows(CRecord& trans, bool debtor, std::vector<CCreditRec>& rows) {
  CSelection* notes = trans.Selection();
  double outstandingSum = 0;
  for (std::int32_t i = 0; i < notes->Count(); ++i) {
    if (!trans.LoadAt(i)) continue;
    const double gross = trans.GetNumber(TransactionFields::Gross);
    const double outstanding = gross - trans.GetNumber(TransactionFields::AmtPaid);
    outstandingSum += outstanding;
    CCreditRec row;
    row.kind = CCreditRec::kCreditNote;
    row.seq = std::int32_t(notes->CurrentSequenceNumber());
    row.date = RawField32(trans, TransactionFields::TransDate);
    row.amount = -outstanding;
    // The tax share of what is outstanding, the part the refund settles.
    const double fraction = IsZero(gross) ? 1 : outstanding / gross;
    row.tax = -trans.GetNumber(TransactionFields::TaxAmount) * fraction;
    row.reference = TextOf(trans, debtor ? TransactionFields::OurRef : TransactionFields::TheirRef);
    rows.push_back(row);
  }
  return outstandingSum;
}

// The overpayments held for the name into the record's selection, as rows; their total.
double OverpaymentRows(CRecord& payments, std::int32_t nameSequence, std::vector<CCreditRec>& rows) {
  CSelection* held = payments.Selection();
  const std::uint32_t id = std::uint32_t(nameSequence) | kNameCreditBit;
  if (held->Search(kSearchNew, PaymentsFields::InvoiceID, kRelationEqual, std::intptr_t(id)) != noErr) return 0;
  double sum = 0;
  for (std::int32_t i = 0; i < held->Count(); ++i) {
    if (!payments.LoadAt(i)) continue;
    CCreditRec row;
    row.kind = CCreditRec::kOverpayment;
    row.seq = std::int32_t(held->CurrentSequenceNumber());
    row.date = RawField32(payments, PaymentsFields::Date);
    row.amount = payments.GetNumber(PaymentsFields::Amount);
    // The receipt that left the overpayment names it.
    const std::int32_t receipt = RawValue<std::int32_t>(payments, PaymentsFields::CashTrans);
    if (OwnedRecord settling = FindBySequence(kTransactionTable, receipt)) {
      row.reference = TextOf(*settling, TransactionFields::OurRef);
    }
    sum += row.amount;
    rows.push_back(row);
  }
  return sum;
}

std::string MoneyText(double amount) {
  Str255 text = {0};
  StartNumFormatter().FormatNumber(1, amount, text);
  return PStrToString(text);
}

// Releases the selections' locks on every path.
struct StLocks {
  std::vector<CSelection*> held;
  ~StLocks() {
    for (CSelection* selection : held) selection->UnlockSelection();
  }
  bool Lock(CSelection& selection) {
    if (!selection.LockSelection()) return false;
    held.push_back(&selection);
    return true;
  }
};

// One refund being made: the window's choice applied to the rows.
class CRefund {
 public:
  CRefund(const SRefundSide& side, CRecord& name, const std::vector<CCreditRec>& rows)
      : mSide(side), mName(name), mRows(rows) {}
  // The refund's SequenceNumber, or 0 with refusal set.
  std::int32_t Make(const SRefundChoice& choice, std::string& refusal);

 private:
  bool Choose(const SRefundChoice& choice, std::string& refusal);
  std::int32_t WriteRefund();
  void ForeignLines(CTransaction& trans, CSubFile& details);
  double HistoricRate(const CCreditRec& row) const;
  void Settle(std::int32_t refund);
  void DeleteRefund(std::int32_t refund);
  // The cheque (receipt) sequence of the refund's references.
  std::uint16_t ReferenceSequence() const { return RefCode(mSide.debtor ? "CP" : "CR"); }

  const SRefundSide& mSide;
  CRecord& mName;
  const std::vector<CCreditRec>& mRows;
  std::vector<CCreditRec> mChosen;
  double mTotal = 0;
  std::string mBank, mReference, mDescription, mAnalysis;
  bool mAllocatedReference = false;  // mReference came from the sequence
  std::int16_t mPeriod = 0;
  Date1904 mDate = 0;
  std::string mCurrency;  // the name's, when foreign; else empty
  double mRate = 1;       // the currency's rate for the refund's period
};

bool CRefund::Choose(const SRefundChoice& choice, std::string& refusal) {
  if (choice.rows.empty()) mChosen = mRows;
  for (std::size_t index : choice.rows) {
    if (index >= mRows.size()) {
      refusal = AlertRefusal("Nothing to refund", "The chosen item is not in the list.");
      return false;
    }
    mChosen.push_back(mRows[index]);
  }
  for (const CCreditRec& row : mChosen) mTotal += row.amount;
  if (mTotal < kMoneyTolerance) {
    refusal = AlertRefusal("Nothing to refund", "The chosen items hold no credit.");
    return false;
  }
  const std::string currency = TextOf(mName, NameFields::Currency);
  mBank = choice.bankAccount;
  if (mBank.empty()) {
    // As the window's bank popup offers it first: a bank account in the name's currency (a
    // debtor's cheque from a real bank), the document's own for payments (receipts) when it is one.
    mBank = DefaultBankAccountIn(mSide.debtor, currency, mSide.debtor);
    if (mBank.empty()) {
      refusal = AlertRefusal("No bank accounts available", "");
      return false;
    }
  }
  Owned<CRecord> bank = FindRecordByText(kAccountTable, AccountFields::Code, mBank);
  if (!bank || !SameCurrency(TextOf(*bank, AccountFields::Currency), currency)) {
    refusal = AlertRefusal("No bank account", "Choose the bank account of the refund.");
    return false;
  }
  const CPeriods* periods = CPeriods::Installed();
  mPeriod = choice.period ? choice.period : (periods ? periods->Current() : 0);
  if (IsForeign(currency)) {
    mCurrency = currency;
    Str255 code = {0};
    StringToPStr(currency, code);
    mRate = GetCurrencyRateForPeriod(code, mPeriod);
    if (mRate == 0) {
      refusal = AlertRefusal("No exchange rate", "The currency " + currency + " has no rate for the refund's period.");
      return false;
    }
  }
  mDate = choice.date ? choice.date : DateToday();
  mReference = choice.reference;
  mAnalysis = CutUTF8(choice.analysis, 9);
  mDescription = choice.description.empty()
                     ? CorrectionWord(mSide.debtor ? kReturnOverpaymentWord : kReimbursementWord)
                     : CutUTF8(choice.description, 255);
  return true;
}

std::int32_t CRefund::WriteRefund() {
  if (mReference.empty()) {
    AllocateReferenceNumber(ReferenceSequence(), mReference, mBank);
    mAllocatedReference = true;
  }
  OwnedRecord record = NewRecordOnSelection(kTransactionTable);
  CTransaction& trans = static_cast<CTransaction&>(*record);
  trans.Clear();
  SetTextField(trans, TransactionFields::Type, mSide.type);
  SetTextField(trans, TransactionFields::OurRef, CutUTF8(mReference, kReferenceMax));
  SetTextField(trans, TransactionFields::NameCode, TextOf(mName, NameFields::Code));
  SetTextField(trans, TransactionFields::ToFrom, TextOf(mName, NameFields::Name));
  SetTextField(trans, TransactionFields::Contra, CutUTF8(mBank, 7));
  SetTextField(trans, TransactionFields::Description, mDescription);
  SetTextField(trans, TransactionFields::Analysis, mAnalysis);
  SetField16(trans, TransactionFields::Period, std::uint16_t(mPeriod));
  SetField32(trans, TransactionFields::TransDate, mDate);
  // Paid or received on its own date: nothing of it falls due later.
  SetField32(trans, TransactionFields::DueDate, mDate);
  SetField32(trans, TransactionFields::EnterDate, DateToday(true));
  SetField32(trans, TransactionFields::Flags, mSide.flags);
  trans.WGross(mTotal);
  SetMoneyField(trans, TransactionFields::AmtPaid, mTotal);
  if (!mCurrency.empty()) {
    SetTextField(trans, TransactionFields::Currency, mCurrency);
    SetDoubleField(trans, TransactionFields::ExchangeRate, mRate);
  }
  const Str255 unposted = {1, 'U'};
  trans.SetField(TransactionFields::Status, unposted);
  if (trans.Write() != noErr) BV_FAIL("a refund could not be written");
  const std::int32_t sequence = std::int32_t(trans.Selection()->CurrentSequenceNumber());
  SDetailList details;
  if (mCurrency.empty()) {
    // One line on the name's control account; the bank line is its system contra line.
    CDetail& line = AppendDetailLine(details.list, trans, TextOf(mName, mSide.control), 0);
    SetMoneyField(line, mSide.debtor ? DetailFields::Debit : DetailFields::Credit, mTotal);
    SetMoneyField(line, DetailFields::Gross, mTotal);
    SetTextField(line, DetailFields::TaxCode, "*");
    TransAddSystemLines(trans, details.list, nullptr, 0);
  } else {
    ForeignLines(trans, details.list);
  }
  for (std::int32_t i = 1; i <= details.list.Count(); ++i) {
    CDetail& written = DetailAt(details.list, i);
    SetField32(written, DetailFields::ParentSeq, std::uint32_t(sequence));
    SetField16(written, DetailFields::Sort, std::uint16_t(i));
    if (written.Write() != noErr) BV_FAIL("a refund line could not be written");
  }
  if (trans.Write() != noErr) BV_FAIL("a refund could not be written");
  return sequence;
}

// The rate at which the row's credit came into the books: that of the receipt that left the
// overpayment, or of the credit note; the refund's own rate when it has none.
double CRefund::HistoricRate(const CCreditRec& row) const {
  std::int32_t source = row.seq;
  if (row.kind == CCreditRec::kOverpayment) {
    OwnedRecord held = FindBySequence(kPaymentsTable, row.seq);
    source = held ? RawValue<std::int32_t>(*held, PaymentsFields::CashTrans) : 0;
  }
  OwnedRecord trans = FindBySequence(kTransactionTable, source);
  const double rate = trans ? trans->GetNumber(TransactionFields::ExchangeRate) : 0;
  return rate > 0 ? rate : mRate;
}

// The lines of a refund in the name's foreign currency, all of them written here: the bank
// and the control account by the foreign amount T, each beside its currency delta ledger
// by D = T / R - T so that both move by the home value T / R; and the exchange difference
// realised on the credits, the sum of amount / R - amount / (their own rate), debited to
// the currency's realised account (a reimbursement credits it) against its unrealised one.
void CRefund::ForeignLines(CTransaction& trans, CSubFile& details) {
  const bool debtor = mSide.debtor;
  const std::uint16_t type = TwoCharCode('C', debtor ? 'P' : 'R');
  const double delta = RoundMoney(mTotal / mRate - mTotal);
  // A positive amount on the refund's outgoing side (a debtor's bank is credited).
  auto add = [&](const std::string& account, double amount, bool bankSide, std::uint16_t flags) -> CDetail& {
    CDetail& line = AppendDetailLine(details, trans, account, flags);
    const bool credit = bankSide == debtor;
    SetMoneyField(line, credit ? DetailFields::Credit : DetailFields::Debit, amount);
    SetMoneyField(line, DetailFields::Gross, amount);
    SetMoneyField(line, DetailFields::Tax, 0);
    SetTextField(line, DetailFields::TaxCode, "*");
    SetField16(line, DetailFields::TransactionType, type);
    return line;
  };
  const std::string control = TextOf(mName, mSide.control);
  add(mBank, mTotal, true, kLineSystem);
  add(DeltaLedgerCode(mBank), delta, true, kLineSystem | kLineCurrencyDelta);
  add(control, mTotal, false, 0);
  add(DeltaLedgerCode(control), delta, false, kLineSystem);
  double realised = 0;
  for (const CCreditRec& row : mChosen) realised += row.amount / mRate - row.amount / HistoricRate(row);
  realised = RoundMoney(realised);
  if (std::fabs(realised) <= 0.005) return;
  Str255 code = {0}, account = {0};
  StringToPStr(mCurrency, code);
  CurrencyRealisedAccount(code, account);
  CDetail& gain = add(PStrToString(account), realised, false, kLineSystem);
  CurrencyUnrealisedAccount(code, account);
  CDetail& held = add(PStrToString(account), realised, true, kLineSystem);
  // Gross is a line's net for the refund's type: the debit of a payment, the credit of a
  // receipt.
  SetMoneyField(gain, DetailFields::Gross, gain.RNet(type));
  SetMoneyField(held, DetailFields::Gross, held.RNet(type));
}

// The credit notes the refund clears become complete, each paid by an allocation record of
// the refund in the tax cycle that reported the note (0 while unreported); an overpayment it
// returns stays with its receipt as used (InvoiceID 0), so that receipt's allocations still
// make up its Gross, and one record of the refund holds what it returned in all. Both used
// records carry the current tax cycle: no tax is reported on an overpayment.
void CRefund::Settle(std::int32_t refund) {
  const std::int16_t cycle = std::int16_t(std::abs(ReferenceServices().Globals().gstCycleNum));
  double returned = 0;
  for (const CCreditRec& row : mChosen) {
    if (row.kind == CCreditRec::kOverpayment) {
      OwnedRecord held = FindBySequence(kPaymentsTable, row.seq);
      if (!held) BV_FAIL("an overpayment being refunded vanished");
      held->ReadWithLock();
      SetField32(*held, PaymentsFields::InvoiceID, 0);
      SetField16(*held, PaymentsFields::GSTCycle, std::uint16_t(cycle));
      if (held->Write() != noErr) BV_FAIL("an overpayment being refunded could not be written");
      held->Selection()->UnlockCurrentRecord();
      returned += row.amount;
      continue;
    }
    OwnedRecord note = FindBySequence(kTransactionTable, row.seq);
    if (!note) BV_FAIL("a credit note being refunded vanished");
    note->ReadWithLock();
    const double gross = note->GetNumber(TransactionFields::Gross);
    SetMoneyField(*note, TransactionFields::AmtPaid, gross);
    std::string type = TextOf(*note, TransactionFields::Type);
    if (type.size() == 3) type[2] = 'C';
    SetTextField(*note, TransactionFields::Type, type);
    SetField32(*note, TransactionFields::DatePaid, mDate);
    const std::int16_t noteCycle = std::int16_t(std::abs(RawValue<std::int16_t>(*note, TransactionFields::TaxCycle)));
    if (note->Write() != noErr) BV_FAIL("a credit note being refunded could not be written");
    note->Selection()->UnlockCurrentRecord();
    WriteAllocation(std::uint32_t(row.seq), refund, mDate, noteCycle, -row.amount);
  }
  if (!IsZero(returned)) WriteAllocation(0, refund, mDate, cycle, returned);
}

void CRefund::DeleteRefund(std::int32_t refund) {
  Owned<CSelection> lines(NewSelection(kDetailTable));
  if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(refund)) == noErr &&
      lines->Count() > 0) {
    lines->DeleteSelection();
  }
  Owned<CSelection> one = TransactionSelectionOf(refund);
  if (one->Count() > 0) one->DeleteSelection();
}

std::int32_t CRefund::Make(const SRefundChoice& choice, std::string& refusal) {
  if (!Choose(choice, refusal)) return 0;
  StSessionTransaction transaction(kTransAddTransaction);
  const std::int32_t refund = WriteRefund();
  Owned<CSelection> one = TransactionSelectionOf(refund);
  PostSelectedTransactions(*one, kPostSilently, -1);
  OwnedRecord posted = FindBySequence(kTransactionTable, refund);
  if (!posted || !static_cast<CTransaction&>(*posted).IsPosted()) {
    DeleteRefund(refund);
    if (mAllocatedReference) ReleaseReferenceNumber(ReferenceSequence(), mReference, mBank);
    refusal = AlertRefusal("The refund could not be posted",
                              "The refund was not made; the posting's messages say why.");
    return 0;
  }
  Settle(refund);
  return refund;
}

SRefundResult Refund(const SRefundSide& side, CSelection& names, const SRefundChoice* choice) {
  SRefundResult result;
  if (!RecordPrivilegeCheck(kAdjustmentsPrivilege, false)) {
    result.refusal = "privilege violation";
    return result;
  }
  OwnedRecord name(NewRecordForTable(kNameTable));
  name->AttachSelection(&names);
  if (names.Count() < 1) {
    result.refusal = AlertRefusal("No name", "Choose the name to refund.");
    return result;
  }
  if (names.CursorIndex() < 0) names.GoToFirst();
  name->ReadCurrent();
  const std::string code = TextOf(*name, NameFields::Code);
  OwnedRecord payments = NewRecordOnSelection(kPaymentsTable);
  OwnedRecord notes = NewRecordOnSelection(kTransactionTable);
  double sum = 0;
  if (side.debtor) {
    sum += OverpaymentRows(*payments, std::int32_t(names.CurrentSequenceNumber()), result.rows);
  } else {
    payments->Selection()->Clear();
  }
  SelectCreditNotes(*notes, side.creditType, code);
  sum -= CreditNoteRows(*notes, side.debtor, result.rows);
  SetAlertParam(0, code);
  SetAlertParam(1, TextOf(*name, NameFields::Name));
  SetAlertParam(2, MoneyText(sum));
  if (RawField16(*name, side.nameType) != 2) {
    result.refusal = MessageRefusal(2, side.notOfSide);
  } else if (sum < kMoneyTolerance) {
    result.refusal = MessageRefusal(2, side.nothingInCredit);
  }
  if (!result) return result;
  StLocks locks;
  if ((side.debtor && !locks.Lock(*payments->Selection())) || !locks.Lock(*notes->Selection())) {
    result.refusal = AlertRefusal("Records locked",
                                     "Another user has exclusive write access to some of the records required for "
                                     "this command. Please try again later.");
    return result;
  }
  CRefund refund(side, *name, result.rows);
  result.refund = refund.Make(choice ? *choice : SRefundChoice(), result.refusal);
  if (!result) return result;
  PostingServices().NotifyTablesChanged(kNameTable, kChangeNotice);
  PostingServices().NotifyTablesChanged(kTransactionTable, kChangeNotice);
  return result;
}

}  // namespace

double GatherDebtorCredits(const std::string& code, std::int32_t nameSequence, std::vector<CCreditRec>& rows) {
  OwnedRecord payments = NewRecordOnSelection(kPaymentsTable);
  OwnedRecord notes = NewRecordOnSelection(kTransactionTable);
  double sum = OverpaymentRows(*payments, nameSequence, rows);
  SelectCreditNotes(*notes, kDebtorSide.creditType, code);
  return sum - CreditNoteRows(*notes, true, rows);
}

double GatherCreditorCredits(const std::string& code, std::vector<CCreditRec>& rows) {
  OwnedRecord notes = NewRecordOnSelection(kTransactionTable);
  SelectCreditNotes(*notes, kCreditorSide.creditType, code);
  return -CreditNoteRows(*notes, false, rows);
}

SRefundResult RefundToDebtor(CSelection& names, const SRefundChoice* choice) {
  return Refund(kDebtorSide, names, choice);
}

SRefundResult RefundFromCreditor(CSelection& names, const SRefundChoice* choice) {
  return Refund(kCreditorSide, names, choice);
}
