/*
 * Posts transaction lines against in-memory copies of ledgers, so that a report can read balances
 * the books do not hold. The installed temporary-ledger table is the state the steps share: it
 * must exist before CPseudoPoster can add an entry, and it stays installed after success.
 * CPseudoPoster finds or copies a line's ledger, wraps it as a posting target, lets the posting
 * rules fill it and then spreads the P&L carry they leave. The cash basis drives it with fractions
 * in three passes, the unposted lines with whole amounts; when both are wanted, the cash basis
 * runs first.
 */
#include "accounting/unposted_ledgers.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "accounting/allocation_posting.h"
#include "accounting/allocation_records.h"
#include "accounting/ledger_posting.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/name_table.h"
#include "script/temp_ledger.h"

namespace {

using posting_records::FindFirst;

constexpr std::uint32_t kReceiptSkipped = 0x18;  // Flags bits 3 and 4
// Bit 6 is tested before bit 7 below, so a payment carrying both follows the bit 6 path. Either
// bit keeps a payment from counting as an advance on a later invoice.
constexpr std::uint32_t kPaymentBit6 = 0x40;
constexpr std::uint32_t kPaymentBit7 = 0x80;

const char* const kUnpostedMemory =
    "Sorry, there is not enough memory to include unposted transactions. Continue without including unposted?";

std::string Text(CRecord& record, std::int16_t field) { return posting_records::ShortText(record, field); }

std::int16_t Current() { return PeriodTable().CurrentPeriod(); }
// The oldest period of the 92-period window.
std::int16_t OldestPeriod() {
  // Steps back 91 periods, since the current period takes one of the 92 slots. With no CPeriods
  // installed the answer is the current period itself, and callers then move every earlier period
  // up to it.
  CPeriods* periods = CPeriods::Installed();
  return periods ? periods->AddPeriods(Current(), -(kBalanceSlots - 1)) : Current();
}

// Entries go with their table, so a CTempLedger pointer taken before this call must not be used
// after it.
void NewTable() {
  DisposeTempLedgerTable();
  SetTempLedgerTable(new CNameTable(nullptr, "temp"));
}

// A temporary ledger as the posting rules see it: the real ledger's Type and System kind,
// its balances those of the entry, each amount stored to the cent.
class CTempTarget : public MPostingLedger {
 public:
  CTempTarget(CTempLedger& entry, std::uint16_t type, std::uint16_t system, std::string code)
      : mEntry(entry), mType(type), mSystem(system), mCode(std::move(code)) {}
  double Balance(std::int16_t period) override {
    // The slot of a period outside the window does not index the array; such a period reads as 0.
    const int slot = BalanceSlotOfPeriod(period);
    return slot < 0 || slot >= kBalanceSlots ? 0 : MoneyToDouble(mEntry.balance[slot]);
  }
  void Add(std::int16_t period, double amount) override { mEntry.Debit(period, amount); }
  std::uint16_t GetType() override { return mType; }
  std::uint16_t GetSystem() override { return mSystem; }
  std::string GetCode() override { return mCode; }

 private:
  CTempLedger& mEntry;
  std::uint16_t mType, mSystem;
  std::string mCode;
};

// The Detail selection of one transaction's lines (the caller disposes it).
Owned<CSelection> LinesOf(std::int32_t sequence) {
  Owned<CSelection> lines(NewSelection(kDetailTable));
  // A failed search empties the selection, so the callers find no lines and post nothing for that
  // transaction.
  if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence)) != noErr) lines->Clear();
  return lines;
}

// The posted transactions whose Type begins with one of the prefixes and whose Period
// stands in relation to period.
Owned<CSelection> SelectPosted(std::initializer_list<const char*> prefixes, std::int16_t period,
                               std::int16_t relation) {
  Owned<CSelection> out(NewSelection(kTransactionTable));
  out->Clear();
  for (const char* prefix : prefixes) {
    Owned<CSelection> some(NewSelection(kTransactionTable));
    Str255 pattern;
    // The trailing @ makes the prefix a begins-with pattern: DI@ takes DI, DII and DIC alike.
    StringToPStr(std::string(prefix) + "@", pattern);
    if (some->Search(std::int16_t(kSearchNew | kSearchPatternFlag), TransactionFields::Type, kRelationEqual,
                     std::intptr_t(pattern)) == noErr)
      out->UnionWith(some.get());
  }
  const Str255 status = {1, 'P'};
  // Status and Period narrow the finished union. Done before the loop, they would narrow an empty
  // selection, and the unions would then bring in transactions of any status and period.
  out->Search(kSearchNarrow, TransactionFields::Status, kRelationEqual, std::intptr_t(status));
  out->Search(kSearchNarrow, TransactionFields::Period, relation, std::intptr_t(period));
  return out;
}

// The transactions not posted whose Type begins with none of the prefixes.
Owned<CSelection> SelectUnposted(std::initializer_list<const char*> leftOut) {
  Owned<CSelection> out(NewSelection(kTransactionTable));
  out->SelectAll();
  const Str255 status = {1, 'P'};
  out->Search(kSearchNarrow, TransactionFields::Status, kRelationNotEqual, std::intptr_t(status));
  // Each search narrows what the one before left, so the exclusions add up and no union is needed
  // as in SelectPosted.
  for (const char* prefix : leftOut) {
    Str255 pattern;
    StringToPStr(std::string(prefix) + "@", pattern);
    out->Search(std::int16_t(kSearchNarrow | kSearchPatternFlag), TransactionFields::Type, kRelationNotEqual,
                std::intptr_t(pattern));
  }
  return out;
}

bool CheckMemoryChoice(const char* question, bool& include) {
  // The table goes before the question is asked, so neither answer leaves a partly posted table
  // for a report to read.
  DisposeTempLedgerTable();
  include = false;
  return DoAlert(question, "", 0, nullptr, "Continue", "Cancel", nullptr, 0) != 2;
}

}  // namespace

// ---- CPseudoPoster ----

CPseudoPoster::CPseudoPoster() : mLedger(NewRecordOnSelection(kLedgerTable)) {}
// Defaulted here because the header only forward-declares CRecord, the type mLedger owns.
CPseudoPoster::~CPseudoPoster() = default;

CTempLedger* CPseudoPoster::GetTempLedger(const std::string& code) {
  Str255 key;
  StringToPStr(code, key);
  CLedger& ledger = static_cast<CLedger&>(*mLedger);
  // Besides testing that the ledger exists, this leaves mLedger standing on it, which PostWhole
  // relies on when it hands mLedger to PostLine.
  if (!FindFirst(ledger, LedgerFields::Concat, std::intptr_t(key))) return nullptr;
  Str255 concat;
  ledger.GetConcat(concat);
  const std::string name = PStrToString(concat);
  // Recorded even when the entry already exists: an earlier poster may have made it, as when
  // unposted lines follow the cash basis, and this poster's mKinds would then lack the code.
  mKinds[name] = {ledger.GetType(), ledger.GetSystem()};
  if (CTempLedger* entry = FindTempLedger(concat)) return entry;
  // Null therefore has two causes, no such ledger or no table; PostWhole tells them apart by
  // asking for the table again.
  if (!TempLedgerTable()) return nullptr;
  CTempLedger* entry = AddTempLedger(concat);
  // The stored balances are read because RBalance answers from the temporary ledger as soon as one
  // exists for the code, and the entry was added just above.
  for (int slot = 0; slot < kBalanceSlots; ++slot) DoubleToMoney(ledger.StoredBalance(slot), entry->balance[slot]);
  return entry;
}

// Slots hold balances, not movements, so an amount is added to its period and each later one: 20
// from 2501 at current period 2503 raises 2501, 2502 and 2503. There is no restart at a new year.
// The ledger must come from GetTempLedger, which fills the mKinds entry read here.
void CPseudoPoster::AddToPeriods(CTempLedger& ledger, std::int16_t from, double amount) {
  const std::string name = PStrToString(ledger.mName);
  const auto& kind = mKinds[name];
  CTempTarget target(ledger, kind.first, kind.second, name);
  const std::int16_t perYear = PeriodTable().PeriodsPerYear();
  // A start before the window is raised to its oldest period, a start after the current period
  // adds nothing, and a period of 0 ends the loop.
  for (std::int16_t p = std::max(from, OldestPeriod()); p != 0 && p <= Current(); p = NextPeriod(p, perYear)) {
    target.Add(p, amount);
  }
}

bool CPseudoPoster::AddCarry(std::int16_t carryStart) {
  for (std::int32_t i = mCarry.Count() - 1; i >= 0 && carryStart != kNoCarry; --i) {
    Str255 key;
    mCarry.CopyKey(i, key);
    // This moves mLedger to the P&L account, so the next line has to look up its own ledger again
    // before it is posted.
    CTempLedger* ledger = GetTempLedger(PStrToString(key));
    if (!ledger) {
      mError = "The P&L account \"" + PStrToString(key) + "\" could not be found.";
      return false;
    }
    AddToPeriods(*ledger, carryStart, mCarry.ValueAsDouble(i));
  }
  return true;
}

bool CPseudoPoster::PostWhole(CRecord& line) {
  const std::string code = Text(line, DetailFields::Account);
  CTempLedger* entry = GetTempLedger(code);
  if (!entry) {
    // An unposted line of no ledger cannot reach a report; posting would refuse it.
    LogMessage("[ERROR] unposted line of \"%s\" has no ledger", code.c_str());
    // A line without a ledger is skipped and counts as success; false is kept for a missing table,
    // which the caller answers with the memory question.
    return TempLedgerTable() != nullptr;
  }
  const auto& kind = mKinds[PStrToString(entry->mName)];
  CTempTarget target(*entry, kind.first, kind.second, code);
  // The carry starts afresh for each line because AddCarry adds out all it holds; amounts left
  // from the line before would be added twice.
  mCarry.Init(kCarryKeyWidth, kCarryValueWidth);
  const std::int16_t carryStart = PostLine(line, static_cast<CLedger&>(*mLedger), &mCarry, &target);
  return AddCarry(carryStart);
}

bool CPseudoPoster::Post(CSelection& lines, std::int16_t c, double s) {
  const std::int16_t oldest = OldestPeriod();
  // Zero is left alone, since it stands for each line's own period and not for a period before the
  // window.
  if (c != 0 && c < oldest) c = oldest;
  // The running total and the control code last for one call, so each call has to balance by
  // itself.
  SPseudoPosting state;
  state.carry = &mCarry;
  OwnedRecord line(NewRecordForTable(kDetailTable));
  line->AttachSelection(&lines);
  for (std::int32_t i = 0; i < lines.Count(); ++i) {
    if (!line->LoadAt(i)) continue;
    const std::string code = Text(*line, DetailFields::Account);
    CTempLedger* entry = GetTempLedger(code);
    if (!entry) {
      mError = "The account \"" + code + "\" has no ledger.";
      return false;
    }
    const std::string name = PStrToString(entry->mName);
    const auto& kind = mKinds[name];
    CTempTarget target(*entry, kind.first, kind.second, name);
    mCarry.Init(kCarryKeyWidth, kCarryValueWidth);
    std::int16_t period = c != 0 ? c : RawValue<std::int16_t>(*line, DetailFields::Period);
    if (period < oldest) period = oldest;
    if (!FindFirst(*mLedger, LedgerFields::Concat, std::intptr_t(entry->mName))) return false;
    const std::int16_t carryStart =
        ExtendedPostLine(*line, static_cast<CLedger&>(*mLedger), period, &target, s, state);
    if (!AddCarry(carryStart)) return false;
  }
  // Amounts rounded to the cent need not cancel. A third of 10, 10 and 20 gives -3.33, -3.33 and
  // 6.67, which leaves 0.01.
  if (std::fabs(state.runningTotal) < kMoneyTolerance) return true;
  // With each line in its own period there is no single period to take a difference, so it is
  // reported as an error.
  if (c == 0) {
    mError = "bad transactions";
    return false;
  }
  if (state.controlCode.empty()) {
    mError = "missing ARAPControl";
    return false;
  }
  CTempLedger* control = GetTempLedger(state.controlCode);
  if (!control) return false;
  // The opposite of the remainder goes to the control ledger from the posting period on: 6.67
  // becomes 6.66 in the example of thirds.
  AddToPeriods(*control, c, -state.runningTotal);
  return true;
}

// ---- The cash basis ----

bool RemoveUnpaidInvoiceAmounts(CPseudoPoster& poster, CSelection& invoices, std::int16_t a) {
  OwnedRecord invoice(NewRecordForTable(kTransactionTable));
  invoice->AttachSelection(&invoices);
  OwnedRecord row = NewRecordOnSelection(kPaymentsTable);
  for (std::int32_t i = 0; i < invoices.Count(); ++i) {
    if (!invoice->LoadAt(i)) continue;
    // Relies on LoadAt having moved the cursor of the attached selection to the invoice just
    // loaded.
    const std::int32_t sequence = std::int32_t(invoices.CurrentSequenceNumber());
    const double gross = invoice->GetNumber(TransactionFields::Gross);
    const std::int16_t period = RawValue<std::int16_t>(*invoice, TransactionFields::Period);
    const std::string type = Text(*invoice, TransactionFields::Type);
    double u = 0;
    // For an invoice of period a or earlier, u starts at what is unpaid today, and payments made
    // after a are added back below. With 200 billed and 50 paid later, 150 + 50 makes the whole
    // 200 unpaid at a. CIC and DIC start at 0 and gather their amount from the rows alone.
    if (a >= period) u = type == "CIC" || type == "DIC" ? 0 : gross - invoice->GetNumber(TransactionFields::AmtPaid);
    CSelection* rows = row->Selection();
    if (rows->Search(kSearchNew, PaymentsFields::InvoiceID, kRelationEqual, std::intptr_t(sequence)) != noErr) rows->Clear();
    for (std::int32_t k = 0; k < rows->Count(); ++k) {
      if (!row->LoadAt(k)) continue;
      const std::int32_t cashTrans = RawValue<std::int32_t>(*row, PaymentsFields::CashTrans);
      const double amount = row->GetNumber(PaymentsFields::Amount);
      const Date1904 date = RawField32(*row, PaymentsFields::Date);
      if (cashTrans < 0) {
        // Settled against another note without cash: each row holds its own invoice's
        // share, so the note owed it until the pair's period.
        if (a < PairedAllocationPeriod(cashTrans, sequence, date) && a >= period) u += amount;
        continue;
      }
      OwnedRecord payment = FindBySequence(kTransactionTable, cashTrans);
      std::int16_t paid = 0;
      if (payment) {
        paid = RawValue<std::int16_t>(*payment, TransactionFields::Period);
      } else {
        LogMessage("[ERROR] Had to rely on date of adjustment - period not available");
        // Without the payment record the row's date gives the period. Without CPeriods as well it
        // is 0, which the tests below take as paid by the end of a.
        CPeriods* periods = CPeriods::Installed();
        paid = periods ? periods->DateToPeriod(date, false) : 0;
      }
      // Neither the invoice nor its payment had happened by the end of a, so the row changes
      // nothing.
      if (a < paid && a < period) continue;
      const std::uint32_t flags = payment ? RawField32(*payment, TransactionFields::Flags) : 0;
      if (a < period) {
        // An invoice after a that was already paid by then makes u negative, so the share is added
        // instead of removed: 40 paid on 100 posts +0.4.
        if (paid <= a && !(flags & (kPaymentBit6 | kPaymentBit7))) u -= amount;
      } else if (paid > a) {
        if (flags & kPaymentBit6) {
          OwnedRecord others = NewRecordOnSelection(kPaymentsTable);
          CSelection* pair = others->Selection();
          if (pair->Search(kSearchNew, PaymentsFields::CashTrans, kRelationEqual, std::intptr_t(cashTrans)) == noErr) {
            // Looks for the other invoice settled by the same CashTrans. The first one found ends
            // the search, and its Gross comes off u only if its own period is after a; the row's
            // amount is not added on this path.
            for (std::int32_t j = 0; j < pair->Count(); ++j) {
              if (!others->LoadAt(j) || RawValue<std::int32_t>(*others, PaymentsFields::InvoiceID) == sequence) continue;
              OwnedRecord note = FindBySequence(kTransactionTable, RawValue<std::int32_t>(*others, PaymentsFields::InvoiceID));
              if (note && RawValue<std::int16_t>(*note, TransactionFields::Period) > a) {
                u -= note->GetNumber(TransactionFields::Gross);
              }
              break;
            }
          }
        } else if (flags & kPaymentBit7) {
          // Here the period of the pair decides, not that of the payment.
          if (a < PairedAllocationPeriod(cashTrans, sequence, date)) u += amount;
        } else {
          u += amount;
        }
      }
    }
    if (std::fabs(u) < kMoneyTolerance) continue;
    // A gross of about zero cannot be divided by, so nothing is taken out. Otherwise 150 unpaid of
    // 200 posts -0.75 of every line in the invoice's own period.
    const double fraction = std::fabs(gross) < kMoneyTolerance ? 0 : u / gross;
    Owned<CSelection> lines = LinesOf(sequence);
    if (!poster.Post(*lines, period, -fraction)) return false;
  }
  return true;
}

bool AddPaidInvoiceAmounts(CPseudoPoster& poster, CSelection& receipts) {
  OwnedRecord receipt(NewRecordForTable(kTransactionTable));
  receipt->AttachSelection(&receipts);
  OwnedRecord row = NewRecordOnSelection(kPaymentsTable);
  for (std::int32_t i = 0; i < receipts.Count(); ++i) {
    if (!receipt->LoadAt(i)) continue;
    if (RawField32(*receipt, TransactionFields::Flags) & kReceiptSkipped) continue;
    const std::int32_t sequence = std::int32_t(receipts.CurrentSequenceNumber());
    const std::int16_t period = RawValue<std::int16_t>(*receipt, TransactionFields::Period);
    CSelection* rows = row->Selection();
    if (rows->Search(kSearchNew, PaymentsFields::CashTrans, kRelationEqual, std::intptr_t(sequence)) != noErr) continue;
    for (std::int32_t k = 0; k < rows->Count(); ++k) {
      if (!row->LoadAt(k)) continue;
      const std::int32_t invoiceID = RawValue<std::int32_t>(*row, PaymentsFields::InvoiceID);
      if (invoiceID <= 0) continue;
      OwnedRecord invoice = FindBySequence(kTransactionTable, invoiceID);
      if (!invoice) continue;
      const double gross = invoice->GetNumber(TransactionFields::Gross);
      // An invoice of about zero gross has no ratio and is put back whole. Otherwise 50 paid of
      // 200 gives 0.25.
      const double fraction = std::fabs(gross) < kMoneyTolerance ? 1 : row->GetNumber(PaymentsFields::Amount) / gross;
      Owned<CSelection> lines = LinesOf(invoiceID);
      // The share goes into the receipt's period, not the invoice's; this is what moves income to
      // the time of payment.
      if (!poster.Post(*lines, period, fraction)) return false;
    }
  }
  return true;
}

bool BuildCashBasisLedgers(std::int16_t f) {
  NewTable();
  CPeriods* periods = CPeriods::Installed();
  // The last period before the report, at whose end the second pass measures what was unpaid.
  const std::int16_t before = periods ? periods->AddPeriods(f, -1) : std::int16_t(f - 1);
  CPseudoPoster poster;
  bool done = true;
  {
    Owned<CSelection> invoices = SelectPosted({"DI", "CI"}, f, kRelationAtLeast);
    OwnedRecord invoice(NewRecordForTable(kTransactionTable));
    invoice->AttachSelection(invoices.get());
    for (std::int32_t i = 0; i < invoices->Count() && done; ++i) {
      invoices->SetCursor(i);
      Owned<CSelection> lines = LinesOf(std::int32_t(invoices->CurrentSequenceNumber()));
      // First pass: invoices from f on are reversed whole, each line in its own period. Since the
      // factor is -1, any remainder means that the invoice itself does not balance.
      done = poster.Post(*lines, 0, -1);
    }
  }
  if (done) {
    // Second pass: earlier invoices lose only the share still unpaid when the report begins; what
    // was paid before stays in the invoice's period.
    Owned<CSelection> earlier = SelectPosted({"DI", "CI"}, f, kRelationLess);
    done = RemoveUnpaidInvoiceAmounts(poster, *earlier, before);
  }
  if (done) {
    // Third pass: money received or paid from f on brings back shares of invoices which the first
    // two passes took out, whether the invoice is earlier or in the range.
    Owned<CSelection> receipts = SelectPosted({"CRD", "CPC"}, f, kRelationAtLeast);
    done = AddPaidInvoiceAmounts(poster, *receipts);
  }
  if (done) return true;
  // The unbalanced and control-less cases stop the report, never the program.
  LogMessage("[ERROR] cash basis: %s", poster.Error().c_str());
  DisposeTempLedgerTable();
  const std::string message = "The report can not be prepared on the cash basis: " + poster.Error() + ".";
  DoAlert(message.c_str(), "", 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return false;
}

bool BuildUnpostedLedgers(bool& include, CSelection** unposted, bool leaveOutInvoices, bool replace) {
  // Orders and quotes never post, so their lines never reach a ledger.
  Owned<CSelection> selection =
      leaveOutInvoices ? SelectUnposted({"PO", "QU", "SO", "DI", "CI"}) : SelectUnposted({"PO", "QU", "SO"});
  // With replace false an installed table is kept, so the unposted amounts come on top of its
  // balances.
  if (replace || !TempLedgerTable()) NewTable();
  CPseudoPoster poster;
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    selection->SetCursor(i);
    CSelection* lines = line->Selection();
    const std::int32_t sequence = std::int32_t(selection->CurrentSequenceNumber());
    if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence)) != noErr) continue;
    lines->SortByKey(1, kDirectionAscending);
    for (std::int32_t k = 0; k < lines->Count(); ++k) {
      if (!line->LoadAt(k)) continue;
      // False from PostWhole ends the whole run. Returning here leaves *unposted as it was, and
      // the selection is disposed with its owner.
      if (!poster.PostWhole(*line)) return CheckMemoryChoice(kUnpostedMemory, include);
    }
  }
  // Ownership passes to the caller only after every line has been handled; without a pointer to
  // fill, the selection is disposed here.
  if (unposted) *unposted = selection.release();
  return true;
}

bool BuildReportLedgers(std::uint32_t options, std::int16_t firstPeriod) {
  const bool cash = options & kLedgersCashBasis;
  // The cash basis has to come first because it makes a new table, which would throw away unposted
  // amounts already added.
  if (cash && !BuildCashBasisLedgers(firstPeriod)) return false;
  if (!(options & kLedgersIncludeUnposted)) return true;
  bool include = true;
  // After the cash basis, unposted invoices are left out and the table is kept; without it,
  // invoices are included and a new table is made.
  return BuildUnpostedLedgers(include, nullptr, cash, !cash);
}

void DisposeReportLedgers() { DisposeTempLedgerTable(); }
