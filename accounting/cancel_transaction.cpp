/*
 * Cancels a posted transaction by writing and posting a second one with the amounts reversed, then
 * settling the pair. Cancel checks the privilege, takes the locks, runs the refusals and only then
 * gives the work to a CCancellation, whose Run does the writing inside one session transaction.
 * The reversal is posted first; what follows depends on the type: banked receipts are released,
 * allocations are undone or an invoice is paired with its reversal, and the source is flagged
 * last. Invoices that must go with their payment are collected on the way and cancelled
 * afterwards, each through the same entry point.
 */
#include "accounting/cancel_transaction.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "accounting/allocation_posting.h"
#include "accounting/allocation_records.h"
#include "accounting/correction_alerts.h"
#include "accounting/detail_lines.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/line_mirror.h"
#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/posting_services.h"
#include "accounting/reference_numbers.h"
#include "accounting/system_lines.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/startup_code.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/privileges.h"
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

// The masks down to kCancelWithPayment belong to a transaction's Flags, kHoldingLine to a detail
// line's. kNotCancellable and kCancelWithPayment hold two bits each, and either bit is enough.
// kCarriedBits contains kUnallocatedAsOverpayment, so a reversal inherits it.
constexpr std::uint32_t kCancelled = 0x1;
constexpr std::uint32_t kCancellation = 0x2;
constexpr std::uint32_t kWrittenOff = 0x4;
constexpr std::uint32_t kCarriedBits = 0x18;
constexpr std::uint32_t kUnallocatedAsOverpayment = 0x10;
constexpr std::uint32_t kNotCancellable = 0xC0;
constexpr std::uint32_t kBankingJournal = 0x1000;
constexpr std::uint32_t kFundsTransfer = 0x10000;
constexpr std::uint32_t kCancelWithPayment = 0x60000;
constexpr std::uint16_t kHoldingLine = 0x1000;
constexpr std::int16_t kChangeNotice = 0;

bool IsZero(double amount) { return std::fabs(amount) < kMoneyTolerance; }

std::int16_t CurrentGSTCycle() { return ReferenceServices().Globals().gstCycleNum; }

// A refusal shown as an alert or a numbered message; its text becomes the result's.
SCancelResult Refuse(const std::string& message, const std::string& detail = "") {
  return {0, AlertRefusal(message, detail)};
}
SCancelResult RefuseNumbered(int kind, int number) { return {0, MessageRefusal(kind, number)}; }

// Step 5: every allocation of a receipt or payment names a live invoice or an overpayment,
// and together they make up its Gross.
bool AllocationsIntact(std::int32_t sequence, double gross) {
  double sum = 0;
  for (const SAllocationRow& row : AllocationsOf(sequence)) {
    if (row.invoice == 0 || std::uint32_t(row.invoice) == kNameCreditBit) return false;
    if (row.invoice > 0 && !FindBySequence(kTransactionTable, row.invoice)) return false;
    sum += row.amount;
  }
  return std::fabs(sum - gross) < kMoneyTolerance;
}

// The state of one cancellation.
class CCancellation {
 public:
  CCancellation(CTransaction& source, std::int32_t sequence, const CancelDetails& details)
      : mSource(source), mSequence(sequence), mDetails(details) {}

  SCancelResult Run();
  std::vector<std::int32_t> Cascade() const { return mCascade; }

 private:
  SCancelResult WriteAndPostReversal();
  void ReleaseBankedReceipts(CSelection& details);
  void UndoAllocations();
  void PairInvoice();
  void FlagSource();

  CTransaction& mSource;
  std::int32_t mSequence;
  CancelDetails mDetails;
  std::string mType;
  std::uint32_t mFlags = 0;
  std::int16_t mTaxCycle = 0;
  std::int32_t mReversal = 0;
  // The Gross the reversal ended up with once its system lines were made, read back from the
  // record and not computed from the source.
  double mReversalGross = 0;
  std::string mHolding;
  std::vector<std::int32_t> mCascade;
};

SCancelResult CCancellation::Run() {
  // Type, flags and tax cycle are copied before any change, and the later steps decide by these
  // copies.
  mType = TextOf(mSource, TransactionFields::Type);
  mFlags = RawField32(mSource, TransactionFields::Flags);
  mTaxCycle = RawValue<std::int16_t>(mSource, TransactionFields::TaxCycle);
  StSessionTransaction transaction(kTransCancel);
  SCancelResult result = WriteAndPostReversal();
  // A refused reversal ends here, before the steps below touch a receipt, an allocation, an
  // invoice or the source's flags.
  if (!result) return result;
  const std::uint16_t code = mSource.TypeCode();
  if (code == kTransJN) {
    // A banking journal's receipts wait for banking again.
    OwnedRecord lines = NewRecordOnSelection(kDetailTable);
    lines->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(mSequence));
    // Found before any receipt is changed: each released receipt gets this account as its Contra,
    // and a journal without a flagged line fails here.
    mHolding = GetFlaggedDetailAcc(*lines->Selection(), kHoldingLine);
    OwnedRecord receipts = NewRecordOnSelection(kTransactionTable);
    CSelection* found = receipts->Selection();
    found->Search(kSearchNew, TransactionFields::BankJNSeq, kRelationEqual, std::intptr_t(mSequence));
    for (std::int32_t i = 0; i < found->Count(); ++i) {
      found->SetCursor(i);
      receipts->ReadWithLock();
      if (TextOf(*receipts, TransactionFields::Type).compare(0, 2, "CR") == 0) {
        SetField32(*receipts, TransactionFields::BankJNSeq, 0);
        SetTextField(*receipts, TransactionFields::Contra, mHolding);
        receipts->Write();
      }
      found->UnlockCurrentRecord();
    }
  } else if (code == kTransCR || code == kTransCP) {
    UndoAllocations();
  } else if (code == kTransDI || code == kTransCI) {
    PairInvoice();
  }
  FlagSource();
  result.reversal = mReversal;
  return result;
}

// Builds the reversal in three stages: the source's lines are stripped of system lines and negated
// in memory, a duplicate of the source becomes the new header, and both are written and posted.
// The refusals for a missing product and for failed system lines come before the first Write, so
// they leave no reversal record behind.
SCancelResult CCancellation::WriteAndPostReversal() {
  const std::uint16_t code = mSource.TypeCode();
  const bool banking = code == kTransJN;
  Owned<CSelection> lineSelection(NewSelection(kDetailTable));
  // The list owns its rows: every way out of here disposes them with it.
  Owned<CSubFile> detailList(new CSubFile);
  CSubFile& details = *detailList;
  details.Init(lineSelection.get(), kDetailTable);
  if (details.ReadSubRecords(mSequence) != noErr) BV_FAIL("the lines of a posted transaction could not be read");
  CLineMirror lines(lineSelection.get());
  lines.Load(details);
  // System lines go out first because TransAddSystemLines makes them anew for the reversal; kept,
  // they would be there twice.
  lines.OnDetailRecords(details, [&](CSubFile& records) { RemoveSystemLines(mSource, records); });
  for (std::int32_t i = lines.Count() - 1; i >= 0; --i) {
    CDetail& line = lines.Line(i);
    line.NegateAmounts(code);
    SetField32(line, DetailFields::Statement, 0);
    const std::string item = TextOf(line, DetailFields::StockCode);
    if (!item.empty() && !FindRecordByText(kProductTable, ProductFields::Code, item)) {
      SetAlertParam0(item);
      return RefuseNumbered(2, 182);
    }
  }
  lines.Store(details);

  const double exchangeRate = mSource.GetNumber(TransactionFields::ExchangeRate);
  const double gross = mSource.GetNumber(TransactionFields::Gross);
  const double tax = mSource.GetNumber(TransactionFields::TaxAmount);
  const std::string ourRef = TextOf(mSource, TransactionFields::OurRef);
  const std::string description = mSource.GetFieldString(TransactionFields::Description);
  // The source read afresh on a selection of its own becomes the new record.
  OwnedRecord record = FindBySequence(kTransactionTable, mSequence);
  if (!record) BV_FAIL("a posted transaction vanished");
  CTransaction& reversal = static_cast<CTransaction&>(*record);
  reversal.PrepareDuplicate();
  SetDoubleField(reversal, TransactionFields::ExchangeRate, exchangeRate);
  SetTextField(reversal, TransactionFields::Type, mType);
  SetTextField(reversal, TransactionFields::OurRef, CutUTF8(ourRef + "-", kReferenceMax));
  SetField16(reversal, TransactionFields::Period, std::uint16_t(mDetails.period));
  SetField32(reversal, TransactionFields::TransDate, mDetails.date);
  SetField32(reversal, TransactionFields::EnterDate, DateToday(true));
  // An asterisk stands for the source's own text: "Hire" becomes "Cancel Hire". The cascade in
  // Cancel passes it so that each invoice is described by its own text.
  SetTextField(reversal, TransactionFields::Description,
               mDetails.description == "*" ? "Cancel " + description : mDetails.description);
  SetTextField(reversal, TransactionFields::Analysis, CutUTF8(mDetails.analysis, 9));
  // A Gross of 110 with tax of 10 becomes -110 and -10, and AmtPaid equals the new Gross. A
  // banking journal skips this and is reversed through its negated lines.
  if (!banking) {
    reversal.WGross(-gross);
    SetMoneyField(reversal, TransactionFields::AmtPaid, -gross);
    SetMoneyField(reversal, TransactionFields::TaxAmount, -tax);
  }
  // Built afresh, not copied: a source with 0x14 passes on only 0x10 and gets 0x2, giving 0x12.
  // The kCancellation bit is what makes CheckCancellable refuse to cancel a reversal.
  std::uint32_t flags = (mDetails.noStatement ? kTransNotOnStatement : 0) | (mFlags & kCarriedBits) | kCancellation;
  if (banking) flags |= kBankingJournal;
  SetField32(reversal, TransactionFields::Flags, flags);
  if ((code == kTransDI || code == kTransCI) && mTaxCycle >= 0) {
    SetField16(reversal, TransactionFields::TaxCycle, std::uint16_t(CurrentGSTCycle()));
  }
  std::string incomplete;
  lines.OnDetailRecords(details, [&](CSubFile& records) {
    // The exception is caught inside the callback and its text carried out, so the refusal is
    // returned only after OnDetailRecords has finished.
    try {
      TransAddSystemLines(reversal, records, nullptr, 0);
    } catch (const Exception& failure) {
      incomplete = failure.what();
    }
  });
  if (!incomplete.empty()) {
    LogMessage("[ERROR] the reversal's system lines could not be made: %s", incomplete.c_str());
    return RefuseNumbered(2, 191);
  }
  if (reversal.Write() != noErr) BV_FAIL("a reversal could not be written");
  // The number is taken once the record is written, and the lines need it as their parent; hence
  // the order header, number, lines.
  mReversal = std::int32_t(reversal.Selection()->CurrentSequenceNumber());
  if (details.WriteSubRecords(mReversal) != noErr) BV_FAIL("a reversal's lines could not be written");
  mReversalGross = reversal.GetNumber(TransactionFields::Gross);

  if (PostOrDelete(mReversal, mSequence)) return {};
  mReversal = 0;
  return RefuseNumbered(2, 191);
}

// Works in two passes. The first marks the overpayments the source left (negative invoice) as
// consumed. The second walks the rows from the last back, takes each amount off its invoice and
// writes a mirror row of the opposite amount under the reversal. Afterwards the name's type is put
// back to 2 if it had changed.
void CCancellation::UndoAllocations() {
  std::vector<SAllocationRow> rows = AllocationsOf(mSequence);
  const std::int16_t cycle = CurrentGSTCycle();
  for (SAllocationRow& row : rows) {
    if (row.invoice >= 0) continue;
    // An overpayment the receipt left is consumed by its mirror.
    OwnedRecord record = FindBySequence(kPaymentsTable, row.sequence);
    record->ReadWithLock();
    SetField32(*record, PaymentsFields::InvoiceID, 0);
    SetField16(*record, PaymentsFields::GSTCycle, std::uint16_t(cycle));
    record->Write();
    record->Selection()->UnlockCurrentRecord();
    row.invoice = 0;
  }
  double sum = 0;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    // A refund's record of the overpayments it returned is dropped: what no credit note
    // takes back below is held for the name again.
    if (row->invoice == 0 && (mFlags & kUnallocatedAsOverpayment)) continue;
    std::int16_t remainingCycle = 0;
    if (row->invoice > 0) {
      OwnedRecord invoice = FindBySequence(kTransactionTable, row->invoice);
      invoice->ReadWithLock();
      // An invoice with 100 paid, 60 of it by this receipt, goes back to 40 paid. The written-off
      // bit is cleared and the third letter of the type reset, so DIC turns into DII even when
      // something is still paid.
      SetMoneyField(*invoice, TransactionFields::AmtPaid, invoice->GetNumber(TransactionFields::AmtPaid) - row->amount);
      const std::uint32_t flags = RawField32(*invoice, TransactionFields::Flags);
      SetField32(*invoice, TransactionFields::Flags, flags & ~kWrittenOff);
      std::string type = TextOf(*invoice, TransactionFields::Type);
      if (type.size() == 3) type[2] = 'I';
      SetTextField(*invoice, TransactionFields::Type, type);
      std::int16_t taxCycle = RawValue<std::int16_t>(*invoice, TransactionFields::TaxCycle);
      // A positive cycle returns to 0 and the mirror row gets 0; a negative one stays and its size
      // goes to the mirror. So 5 gives 0 and 0, while -5 gives -5 and 5.
      if (taxCycle > 0) taxCycle = 0;
      SetField16(*invoice, TransactionFields::TaxCycle, std::uint16_t(taxCycle));
      remainingCycle = std::int16_t(std::abs(taxCycle));
      invoice->Write();
      invoice->Selection()->UnlockCurrentRecord();
      // Only noted here: CheckCancellable refuses an invoice with money still on it, so its turn
      // must wait until this run has taken the payment off.
      if (flags & kCancelWithPayment) mCascade.push_back(row->invoice);
    }
    sum += row->amount;
    WriteAllocation(std::uint32_t(row->invoice), mReversal, DateToday(), remainingCycle, -row->amount);
  }
  if (rows.empty()) return;
  const bool receipt = mSource.TypeCode() == kTransCR;
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  // The code must match exactly one name; otherwise the method ends here, with the allocations
  // already undone and no name changed.
  if (posting_records::SelectText(*name, NameFields::Code, TextOf(mSource, TransactionFields::NameCode)) != 1) return;
  name->Selection()->GoToFirst();
  name->ReadWithLock();
  const std::int16_t field = receipt ? NameFields::CustomerType : NameFields::SupplierType;
  // A receipt looks at the customer side, a payment at the supplier side. The record is written
  // and the chore posted only if the type was not 2 already.
  if (RawField16(*name, field) != 2) {
    SetField16(*name, field, 2);
    name->Write();
    const std::string note = std::string("Reinstated ") + TextOf(*name, NameFields::Code) +
                             (receipt ? " as Debtor" : " as Creditor");
    PostingServices().PostAlertChore(note, "");
  }
  const std::int32_t nameSequence = std::int32_t(name->Selection()->CurrentSequenceNumber());
  name->Selection()->UnlockCurrentRecord();
  if ((mFlags & kUnallocatedAsOverpayment) && -mReversalGross > -sum + kMoneyTolerance) {
    WriteAllocation(std::uint32_t(nameSequence) | kNameCreditBit, mReversal, DateToday(), 0,
                    sum - mReversalGross);
  }
}

// The invoice and its reversal settle each other: both complete, each paid by its own
// amount through a pair of allocation records sharing the CashTrans -N, N the first
// record's own SequenceNumber.
void CCancellation::PairInvoice() {
  OwnedRecord reversal = FindBySequence(kTransactionTable, mReversal);
  reversal->ReadWithLock();
  std::string type = TextOf(*reversal, TransactionFields::Type);
  if (type.size() == 3) type[2] = 'C';
  SetTextField(*reversal, TransactionFields::Type, type);
  SetField32(*reversal, TransactionFields::DatePaid, DateToday());
  // For an invoice of 110 mReversalGross is -110, so the reversal is paid by -110 and the source's
  // allocation below gets 110: the two add up to nothing.
  SetMoneyField(*reversal, TransactionFields::AmtPaid, mReversalGross);
  reversal->Write();
  reversal->Selection()->UnlockCurrentRecord();
  // mTaxCycle is the source's cycle from before the cancellation. With a current cycle of 7, a
  // source at 0 gives 7 to both records, one at 5 gives 0 and 7, and one at -5 gives 0 to both.
  const std::int16_t cycle = std::int16_t(std::abs(CurrentGSTCycle()));
  WritePairedAllocations({mSequence, std::int16_t(mTaxCycle == 0 ? cycle : 0), -mReversalGross},
                         {mReversal, std::int16_t(mTaxCycle >= 0 ? cycle : 0), mReversalGross}, mDetails.date);
}

// Works on a record read afresh by sequence and adds to its stored flags. Once kCancelled is set,
// CheckCancellable refuses a second cancellation.
void CCancellation::FlagSource() {
  OwnedRecord record = FindBySequence(kTransactionTable, mSequence);
  record->ReadWithLock();
  CTransaction& source = static_cast<CTransaction&>(*record);
  std::uint32_t flags = RawField32(source, TransactionFields::Flags) | kCancelled;
  if (mDetails.noStatement) flags |= kTransNotOnStatement;
  SetField32(source, TransactionFields::Flags, flags);
  const std::uint16_t code = source.TypeCode();
  // An invoice counts as fully paid from here on, matching the allocation PairInvoice wrote for
  // it. A tax cycle other than 0 is kept.
  if (code == kTransDI || code == kTransCI) {
    std::string type = TextOf(source, TransactionFields::Type);
    if (type.size() == 3) type[2] = 'C';
    SetTextField(source, TransactionFields::Type, type);
    SetMoneyField(source, TransactionFields::AmtPaid, source.GetNumber(TransactionFields::Gross));
    if (RawValue<std::int16_t>(source, TransactionFields::TaxCycle) == 0) {
      SetField16(source, TransactionFields::TaxCycle, std::uint16_t(CurrentGSTCycle()));
    }
  }
  source.Write();
  source.Selection()->UnlockCurrentRecord();
}

// Steps 3 to 5: the refusals, each before anything changes.
SCancelResult CheckCancellable(CTransaction& trans) {
  const std::uint32_t flags = RawField32(trans, TransactionFields::Flags);
  const std::uint16_t code = trans.TypeCode();
  if (trans.IsOnHold()) return Refuse("Transaction is on hold", "Take the transaction off hold to cancel it.");
  if (flags & (kCancelled | kCancellation)) {
    if (flags & kFundsTransfer) return Refuse("You can't cancel an already-cancelled funds transfer.");
    return Refuse("Transaction already cancelled", "You can't cancel an already-cancelled transaction. Just enter a new one.");
  }
  if (!trans.IsPosted()) return RefuseNumbered(4, 63);
  // Of the journals only banking journals pass, which is why WriteAndPostReversal can treat every
  // JN as one.
  if (code == kTransJN && !(flags & kBankingJournal)) return RefuseNumbered(4, 160);
  const std::int16_t word = code == kTransJN ? 9 : code == kTransCP ? 2 : code == kTransCR ? 3 : 4;
  SetAlertParam0(CorrectionWord(word));
  if (flags & kNotCancellable) return RefuseNumbered(2, 115);
  // AmtPaid must be zero within the money tolerance, because PairInvoice has the invoice settled
  // in full by its reversal alone.
  if ((code == kTransDI || code == kTransCI) && !IsZero(trans.GetNumber(TransactionFields::AmtPaid))) {
    return RefuseNumbered(2, 106);
  }
  const std::string type = TextOf(trans, TransactionFields::Type);
  const std::int32_t sequence = std::int32_t(trans.Selection()->CurrentSequenceNumber());
  if ((type == "CRD" || type == "CPC") && !AllocationsIntact(sequence, trans.GetNumber(TransactionFields::Gross))) {
    return RefuseNumbered(2, 117);
  }
  // Reversing a currency-clearing transfer needs the funds-transfer payment of banking.
  if (flags & kFundsTransfer) return Refuse("Funds transfers can not be cancelled in this version.");
  return {};
}

// A transaction in an open period is cancelled in that period with its own date; otherwise the
// current period and today are taken. With 2503 current and 2412 closed, cancelling one from 2412
// posts into 2503. With no periods installed the period is kept, but the date is today.
CancelDetails DefaultDetails(CTransaction& trans) {
  CancelDetails details;
  const std::int16_t period = RawValue<std::int16_t>(trans, TransactionFields::Period);
  CPeriods* periods = CPeriods::Installed();
  const bool open = periods && periods->IsOpenPeriod(period);
  details.period = open ? period : (periods ? periods->Current() : period);
  details.date = open ? RawField32(trans, TransactionFields::TransDate) : DateToday();
  details.analysis = TextOf(trans, TransactionFields::Analysis);
  const std::uint32_t flags = RawField32(trans, TransactionFields::Flags);
  if (flags & kFundsTransfer) {
    details.description = "Cancel transfer";
  } else {
    Str255 text = {0};
    StringToPStr(CorrectionWord(kWordCancel), text);
    LocaliseSpelling(text);
    details.description = CutUTF8(PStrToString(text), 255);
  }
  return details;
}

}  // namespace

// Tries the locks a cancellation needs: the selected transactions, their allocation rows and the
// invoices those name. On success only the selection itself stays locked; on failure it is
// released as well. The related records are given up in both cases, and UndoAllocations locks each
// one again as it changes it.
bool LockCancelSet(CSelection& selection) {
  if (!selection.LockSelection()) return false;
  std::vector<Owned<CSelection>> related;
  bool locked = true;
  for (std::int32_t i = 0; i < selection.Count() && locked; ++i) {
    selection.SetCursor(i);
    const std::int32_t sequence = std::int32_t(selection.CurrentSequenceNumber());
    Owned<CSelection> rows(NewSelection(kPaymentsTable));
    rows->Search(kSearchNew, PaymentsFields::CashTrans, kRelationEqual, std::intptr_t(sequence));
    locked = rows->LockSelection();
    for (const SAllocationRow& row : AllocationsOf(sequence)) {
      if (!locked || row.invoice <= 0) continue;
      Owned<CSelection> invoice = TransactionSelectionOf(row.invoice);
      locked = invoice->LockSelection();
      related.push_back(std::move(invoice));
    }
    related.push_back(std::move(rows));
  }
  for (Owned<CSelection>& other : related) other->UnlockSelection();
  if (!locked) selection.UnlockSelection();
  return locked;
}

// Looks from the last line back for one whose Flags share a bit with mask, and returns the account
// code without its department: 1010-NTH gives 1010. A code with no dash, or with more than seven
// bytes before it, gives an empty string; no flagged line at all fails.
std::string GetFlaggedDetailAcc(CSelection& details, std::uint16_t mask) {
  OwnedRecord line(NewRecordForTable(kDetailTable));
  line->AttachSelection(&details);
  for (std::int32_t i = details.Count() - 1; i >= 0; --i) {
    if (!line->LoadAt(i) || !(RawField16(*line, DetailFields::Flags) & mask)) continue;
    const std::string code = TextOf(*line, DetailFields::Account);
    const std::size_t dash = code.find('-');
    if (dash == std::string::npos || dash >= 8) return {};
    return code.substr(0, std::min<std::size_t>(dash, 7));
  }
  BV_FAIL("noDetFlag");
}

namespace {

// Null means that nobody is asked: CancelPostedTransactionAsking then goes ahead with the default
// details.
CancelConfirmation sConfirm = nullptr;
const ProcessStateReset kResetConfirm([] { sConfirm = nullptr; });

// Both entry points end here. The order matters: privilege before locks, locks before the
// transaction is read, and the checks on the locked record, so that what was checked still holds
// when Run changes it.
SCancelResult Cancel(CSelection& selection, const CancelDetails* details, bool ask) {
  if (!RecordPrivilegeCheck(kAdjustmentsPrivilege, false)) return {0, "privilege violation"};
  if (!LockCancelSet(selection)) {
    return {0, LockedRecordsRefusal("cancellation")};
  }
  StSelectionLock lock(selection);
  OwnedRecord record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(&selection);
  CTransaction& trans = static_cast<CTransaction&>(*record);
  trans.ReadWithLock();
  SCancelResult refusal = CheckCancellable(trans);
  if (!refusal) {
    selection.UnlockCurrentRecord();
    return refusal;
  }
  CancelDetails chosen = details ? *details : DefaultDetails(trans);
  // A declined question gives no refusal text and a reversal of 0, which tells it from a finished
  // cancellation.
  if (ask && sConfirm && !sConfirm(trans, chosen)) {
    selection.UnlockCurrentRecord();
    return {};
  }
  const std::int32_t sequence = std::int32_t(selection.CurrentSequenceNumber());
  const std::string nameCode = TextOf(trans, TransactionFields::NameCode);
  CCancellation cancellation(trans, sequence, chosen);
  SCancelResult result = cancellation.Run();
  selection.UnlockCurrentRecord();
  if (result) {
    // Run has ended by now, so this payment is off each invoice, and each gets a session
    // transaction of its own. It goes through the full checks again, with the period, date and
    // analysis chosen for the payment.
    for (std::int32_t other : cancellation.Cascade()) {
      CancelDetails cascaded = chosen;
      cascaded.description = "*";
      Owned<CSelection> one = TransactionSelectionOf(other);
      one->GoToFirst();
      CancelPostedTransaction(*one, &cascaded);
    }
  }
  // The notices go out whatever Run returned, so a reversal it refused is followed by them too.
  MPostingServices& services = PostingServices();
  if (!nameCode.empty()) services.NotifyTablesChanged(kNameTable, kChangeNotice);
  if (chosen.jobsheetsPending) services.NotifyTablesChanged(kJobSheetTable, kChangeNotice);
  services.NotifyTablesChanged(kTransactionTable, kChangeNotice);
  return result;
}

}  // namespace

// Null details stand for those DefaultDetails makes from the transaction.
SCancelResult CancelPostedTransaction(CSelection& selection, const CancelDetails* details) {
  return Cancel(selection, details, false);
}

SCancelResult CancelPostedTransactionAsking(CSelection& selection) { return Cancel(selection, nullptr, true); }

BV_STARTUP_CODE void SetCancelConfirmation(CancelConfirmation confirm) { sConfirm = confirm; }
