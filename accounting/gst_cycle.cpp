/*
 * Computes the tax return for a reporting cycle and, when chosen, closes that cycle. RunGSTReport
 * and RunGSTReportOnServer take a named mutex, refresh the shared variables and select the posted
 * transactions not yet reported; they differ in whether the figures come from the report routine
 * or the server. Both then go through FinaliseChosen to FinaliseGSTCycle, which stamps
 * transactions and allocations by basis, logs the closing, stores the totals per tax code, adds
 * the journal if asked and moves the shared cycle number and end date on. A cycle of 0 on a
 * transaction or allocation means not reported yet.
 */
#include "accounting/gst_cycle.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/gst_journal.h"
#include "accounting/gst_variables.h"
#include "accounting/posting_services.h"
#include "accounting/reference_numbers.h"
#include "accounting/shared_locks.h"
#include "accounting/tax_table.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/server_hooks.h"
#include "foundation/server_op_codes.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "script/identifier.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr FourCharCode kFinalisedLogKind = MakeFourCharCode("gstf");
constexpr std::int16_t kTransactionsChanged = 5;
constexpr std::int32_t kRefreshGSTWindows = 1000;
// The named mutex one user of a document holds from the start of the report to the end of
// its finalisation.
constexpr char kGSTReportMutex[] = "gst_report";

// Stamp kinds.
constexpr int kStampCashInvoiceBasis = 0;   // receipts, payments without allocations
constexpr int kStampCashPaymentsBasis = 1;  // receipts, payments and their allocations
// An invoice reported as it is paid: stamped once its allocations are all reported and add up to
// its gross.
constexpr int kStampInvoicePaymentsBasis = 2;
constexpr int kStampInvoiceInvoiceBasis = 3;
constexpr int kStampSettledInvoiceBasis = 4;  // CRD, CPC whose allocations are all reported
constexpr int kStampJournal = 5;

// The default report routine: it computes the figures, shows nothing and ignores the request.
bool ComputeOnly(const SGSTRunRequest&, CSelection& source, const SGSTReturnSettings& settings, SGSTReturn& computed) {
  computed = ComputeGSTReturn(source, settings);
  return true;
}

GSTReportRoutine gReportRoutine = &ComputeOnly;
const ProcessStateReset kResetGSTReportRoutine([] { gReportRoutine = &ComputeOnly; });
GSTFinaliseAsker gFinaliseAsker = nullptr;

// The allocations of a transaction (by CashTrans) or of an invoice (by InvoiceID), on a
// Payments record of their own, for reading and stamping.
class CAllocations {
 public:
  CAllocations(std::int16_t field, std::uint32_t sequence) : mRecord(NewRecordOnSelection(kPaymentsTable)) {
    if (mRecord->Selection()->Search(kSearchNew, field, kRelationEqual, std::intptr_t(sequence)) != noErr)
      mRecord->Selection()->Clear();
  }
  std::int32_t Count() const { return mRecord->Selection()->Count(); }
  // All positions share one record object, so a reference returned earlier shows the new row once
  // At is called again.
  CRecord& At(std::int32_t i) {
    mRecord->LoadAt(i);
    return *mRecord;
  }
  std::int16_t Cycle(std::int32_t i) { return RawValue<std::int16_t>(At(i), PaymentsFields::GSTCycle); }
  std::int32_t Invoice(std::int32_t i) { return RawValue<std::int32_t>(At(i), PaymentsFields::InvoiceID); }
  double Amount(std::int32_t i) { return At(i).GetNumber(PaymentsFields::Amount); }
  double Sum() {
    double sum = 0;
    for (std::int32_t i = 0; i < Count(); ++i) sum += Amount(i);
    return sum;
  }
  // True when there are no allocations at all, so a caller that needs some tests Count as well.
  bool AllReported() {
    for (std::int32_t i = 0; i < Count(); ++i)
      if (Cycle(i) == 0) return false;
    return true;
  }
  // Read with a write lock (a refusal ends the operation), GSTCycle = cycle, written.
  void Stamp(std::int32_t i, std::int16_t cycle) {
    mRecord->Selection()->SetCursor(i);
    mRecord->ReadWithLock();
    SetField16(*mRecord, PaymentsFields::GSTCycle, std::uint16_t(cycle));
    mRecord->Write();
    mRecord->Selection()->UnlockCurrentRecord();
  }

 private:
  OwnedRecord mRecord;
};

// Read with a write lock, TaxCycle = cycle, written.
void StampTransaction(CRecord& trans, std::int16_t cycle) {
  trans.ReadWithLock();
  SetField16(trans, TransactionFields::TaxCycle, std::uint16_t(cycle));
  trans.Write();
  trans.Selection()->UnlockCurrentRecord();
}

// The source's transactions whose Type begins with prefix (caller disposes).
CSelection* OfType(CSelection& source, const char* prefix) {
  CSelection* out = NewSelection(kTransactionTable);
  Str255 pattern;
  StringToPStr(std::string(prefix) + "@", pattern);
  // Searches the whole table with the prefix as pattern and then keeps what is also in source.
  // "CR" therefore takes in "CRD" too.
  out->Search(std::int16_t(kSearchNew | kSearchPatternFlag), TransactionFields::Type, kRelationEqual, std::intptr_t(pattern));
  out->IntersectWith(&source);
  return out;
}

void WriteFinalisationLog(std::int16_t cycle, Date1904 endDate, bool incomeInvoice, bool expensesInvoice, int months) {
  Str255 info1, info2, info3;
  StringToPStr(std::to_string(cycle), info1);
  StringToPStr(GSTLogBases(incomeInvoice, expensesInvoice, months), info2);
  FmtDtoP_Fixed(3, endDate, info3);
  CLog log;
  // A text longer than 15 characters is passed as null, not cut.
  log.AddEntry(kFinalisedLogKind, info1[0] < 16 ? info1 : nullptr, info2[0] < 16 ? info2 : nullptr,
               info3[0] < 16 ? info3 : nullptr);
}

// The return's per-code totals and report cycles into the tax codes, each code's journal
// lines added as its side is stored.
void StoreTotals(const CGSTTab& tab, std::int16_t newCycle, Date1904 endDate, CGSTJournal* journal) {
  CTaxTab* table = dynamic_cast<CTaxTab*>(&DocumentTaxTable());
  if (!table) return;
  // Cleared first, so that a code absent from this return does not keep the totals of the cycle
  // before.
  table->ClearTotals();
  Str255 code;
  StringToPStr("*", code);
  // The "*" entry gets the cycle just closed as its second number, whereas the codes below get the
  // new cycle for both.
  table->SetReportCycle(code, newCycle, std::int16_t(newCycle - 1), endDate);
  // With the sides as the outer loop, the journal gets its received lines before the first paid
  // one.
  for (int side : {kGSTReceived, kGSTPaid}) {
    for (const CGSTEntry& entry : tab.entries) {
      if (entry.key.empty()) continue;
      StringToPStr(entry.key, code);
      if (side == kGSTReceived)
        table->SetReceivedTotals(code, entry.receivedGST, entry.receivedNet, entry.receivedPST);
      else
        table->SetPaidTotals(code, entry.paidGST, entry.paidNet, entry.paidPST);
      table->SetReportCycle(code, newCycle, newCycle, endDate);
      if (journal) journal->AddCode(entry, side);
    }
  }
  table->Save();
}

}  // namespace

BV_STARTUP_CODE void SetGSTReportRoutine(GSTReportRoutine routine) {
  gReportRoutine = routine ? routine : &ComputeOnly;
}

BV_STARTUP_CODE void SetGSTFinaliseAsker(GSTFinaliseAsker asker) { gFinaliseAsker = asker; }

std::string GSTLogBases(bool incomeInvoice, bool expensesInvoice, int months) {
  char text[32];
  // Invoice basis for income, payments basis for expenses and 2 months give "iIeP,2".
  std::snprintf(text, sizeof text, "i%ce%c,%d", incomeInvoice ? 'I' : 'P', expensesInvoice ? 'I' : 'P', months);
  return text;
}

// Going to the first day after the cycle and back by one day, 86400 seconds, avoids month lengths.
// From 31 October 2024 with 2 months, month is 13 and becomes 1 of 2025; 1 January less a day is
// 31 December 2024. For country type 13, 15 November 2024 leads to 16 January less a day, 15
// January 2025.
Date1904 NextGSTCycleEndDate(Date1904 endDate, int months, int countryType) {
  // Cycles of country type 13 end on the 15th: the day before the 16th of the month
  // `months` on, so that they too last `months` months.
  int month = DateMonth(endDate) + months + (countryType == 13 ? 0 : 1);
  int year = DateYear(endDate);
  while (month > 12) {
    month -= 12;
    ++year;
  }
  return MakeDate(countryType == 13 ? 16 : 1, month, year) - 86400;
}

bool GetTaxGuideName(int countryType, std::string& out) {
  switch (countryType) {
    case 0: out = "GST Guide (NZ)"; break;
    case 1: out = "BAS Guide (Aus)"; break;
    case 2: out = "VAT Guide (UK)"; break;
    case 4: out = "GST F5 Guide (Singapore)"; break;
    case 12: out = "VAT Guide (SA)"; break;
    case 13: out = "VAT Guide (Nepal)"; break;
    default: out.clear(); return false;
  }
  return true;
}

CSelection* NewGSTSourceSelection(Date1904 endDate) {
  CSelection* source = NewSelection(kTransactionTable);
  const unsigned char posted[] = {1, 'P'};
  source->Search(kSearchNew, TransactionFields::Status, kRelationEqual, std::intptr_t(posted));
  source->Search(kSearchNarrow, TransactionFields::TransDate, kRelationAtMost, std::intptr_t(endDate));
  // Invoices closed on the invoice basis carry a negative cycle, which this test for 0 leaves out
  // as well.
  source->Search(kSearchNarrow, TransactionFields::TaxCycle, kRelationEqual, 0);
  return source;
}

// Marks the selection's transactions, and for some kinds their allocations, as reported in cycle.
// In the loop below, a transaction not settled yet keeps 0 and can be selected again for the next
// cycle, and allocations already reported keep the cycle they have.
void StampGSTCycle(CSelection& selection, int kind, std::int16_t cycle) {
  // On a server document the server stamps its own selection; receipts and payments on
  // the invoice basis only on a server recent enough, else through the selection here.
  if (selection.IsServerSelection() && (kind != kStampCashInvoiceBasis || ServerAnswersRequest(kServerOpStampTaxCycle))) {
    ServerParams reply;
    if (!ReferenceServices().ServerRequestInOrder(kServerOpStampTaxCycle,
                                                  {{"stamp_sel", std::to_string(selection.ServerIdForRequest())},
                                                   {"stampPhase", std::to_string(kind)},
                                                   {"cycle", std::to_string(cycle)}},
                                                  &reply))
      LogMessage("[ERROR] the server could not stamp tax cycle %d (kind %d)", int(cycle), kind);
    return;
  }
  Owned<CRecord> trans(NewRecordForTable(kTransactionTable));
  trans->AttachSelection(&selection);
  // trans borrows the caller's selection, so it must not dispose of it at the end of this
  // function.
  trans->ownsSelection = 0;
  for (std::int32_t i = 0; i < selection.Count(); ++i) {
    selection.SetCursor(i);
    if (!trans->LoadAt(i)) continue;
    const std::uint32_t sequence = selection.CurrentSequenceNumber();
    const double gross = trans->GetNumber(TransactionFields::Gross);
    switch (kind) {
      case kStampCashInvoiceBasis:
        if (CAllocations(PaymentsFields::CashTrans, sequence).Count() == 0) StampTransaction(*trans, cycle);
        break;
      case kStampCashPaymentsBasis: {
        CAllocations allocations(PaymentsFields::CashTrans, sequence);
        bool heldForName = false;
        for (std::int32_t a = 0; a < allocations.Count(); ++a) {
          // One allocation with a negative InvoiceID is enough to keep the whole transaction open,
          // though its allocations are still stamped.
          heldForName |= allocations.Invoice(a) < 0;
          if (allocations.Cycle(a) == 0) allocations.Stamp(a, std::int16_t(std::abs(cycle)));
        }
        // With a gross of 100, allocations of 60 and 40 close the transaction; 60 and 30 are
        // stamped themselves but leave it at 0, so the rest can be reported later. The tolerance
        // absorbs the rounding of the sum.
        if (allocations.Count() == 0 || (!heldForName && std::fabs(allocations.Sum() - gross) < kMoneyTolerance))
          StampTransaction(*trans, cycle);
        break;
      }
      case kStampInvoicePaymentsBasis: {
        CAllocations allocations(PaymentsFields::InvoiceID, sequence);
        // Without allocations AllReported is true and the sum is 0, so an invoice is then stamped
        // only if its gross is about 0.
        if (allocations.AllReported() && std::fabs(allocations.Sum() - gross) < kMoneyTolerance)
          StampTransaction(*trans, cycle);
        break;
      }
      case kStampInvoiceInvoiceBasis: {
        CAllocations allocations(PaymentsFields::InvoiceID, sequence);
        for (std::int32_t a = 0; a < allocations.Count(); ++a)
          if (allocations.Cycle(a) == 0) allocations.Stamp(a, cycle);
        // The sign sets the invoice apart from its allocations: in cycle 7 those still unreported
        // get 7 and the invoice gets -7.
        StampTransaction(*trans, std::int16_t(-cycle));
        break;
      }
      case kStampSettledInvoiceBasis: {
        CAllocations allocations(PaymentsFields::CashTrans, sequence);
        // At least one allocation is required, as kStampCashInvoiceBasis already covers
        // transactions with none.
        if (allocations.Count() > 0 && allocations.AllReported() &&
            std::fabs(allocations.Sum() - gross) < kMoneyTolerance)
          StampTransaction(*trans, cycle);
        break;
      }
      case kStampJournal: StampTransaction(*trans, cycle); break;
      // An unknown kind ends the whole run, not just this transaction.
      default: LogMessage("[ERROR] unknown GST stamp kind %d", kind); return;
    }
  }
}

namespace {

// A finalisation refused: the user is told why, and the log keeps it.
void RefuseFinalising(const char* message, const char* detail) {
  LogMessage("%s: %s", message, detail);
  DoAlert(message, detail, 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// A finalisation refused by another user's lock: the alert names that user when known.
void RefuseLockedFinalising(const char* detail) {
  const std::string text = LockedRecordDetail(detail);
  LogMessage("Can't finalise now: %s", text.c_str());
  AlertLockedRecord("Can't finalise now", detail, 2);
}

}  // namespace

// Closes the cycle that the report was made for. Both selections are locked before anything is
// stamped, and a refusal releases what was locked by then. The stamps, log entry, totals and
// journal all fall within one session transaction, and the shared cycle number and date are
// published after them.
EGSTOutcome FinaliseGSTCycle(CSelection& source, bool makeJournal, std::int16_t cycle, double total,
                             const CGSTTab& tab) {
  if (!source.LockSelection()) {
    RefuseLockedFinalising("Another user has one or more of the transactions locked for writing.");
    return EGSTOutcome::kLocked;
  }
  OwnedRecord payments = NewRecordOnSelection(kPaymentsTable);
  // All allocations are locked, not just those of the source, since which of them get stamped is
  // found out during the passes.
  payments->Selection()->SelectAll();
  if (!payments->Selection()->LockSelection()) {
    source.UnlockSelection();
    RefuseLockedFinalising("Another user has one or more of the records locked for writing.");
    return EGSTOutcome::kLocked;
  }
  MTaxDocumentSettings& document = TaxDocumentSettings();
  StSessionTransaction transaction(kTransFinaliseGST);
  // Read again after the locks are held, so that the comparison below sees a cycle another user
  // closed while the report was open.
  RefreshSharedVariables("gst");
  ReferenceGlobals& globals = ReferenceServices().Globals();
  if (cycle != globals.gstCycleNum) {
    payments->Selection()->UnlockSelection();
    source.UnlockSelection();
    RefuseFinalising("Somebody else finalised this GST cycle already",
                     "The GST cycle has changed since you started generating this GST report. The GST cycle can't "
                     "be finalised twice.");
    return EGSTOutcome::kAlreadyFinalised;
  }
  // A stamp of 0 would mean not reported, so numbering starts at 1.
  if (globals.gstCycleNum == 0) globals.gstCycleNum = 1;
  const std::int16_t n = globals.gstCycleNum;
  const bool incomeInvoice = document.GSTIncomeInvoiceBasis();
  const bool expensesInvoice = document.GSTExpensesInvoiceBasis();
  struct SPass {
    const char* prefix;
    int kind;
  };
  // The order matters. On the payments basis the cash pass stamps the allocations that the invoice
  // pass then checks; on the invoice basis the DI or CI pass stamps them before the CRD or CPC
  // pass checks them. "CR" and "CP" match CRD and CPC too, but on the invoice basis they stamp
  // just those without allocations. An entry with a null prefix is skipped.
  const std::vector<SPass> passes = {
      incomeInvoice ? SPass{"CR", kStampCashInvoiceBasis} : SPass{"CR", kStampCashPaymentsBasis},
      incomeInvoice ? SPass{"DI", kStampInvoiceInvoiceBasis} : SPass{"DI", kStampInvoicePaymentsBasis},
      incomeInvoice ? SPass{"CRD", kStampSettledInvoiceBasis} : SPass{nullptr, 0},
      expensesInvoice ? SPass{"CP", kStampCashInvoiceBasis} : SPass{"CP", kStampCashPaymentsBasis},
      expensesInvoice ? SPass{"CI", kStampInvoiceInvoiceBasis} : SPass{"CI", kStampInvoicePaymentsBasis},
      expensesInvoice ? SPass{"CPC", kStampSettledInvoiceBasis} : SPass{nullptr, 0},
      SPass{"JN", kStampJournal},
  };
  for (const SPass& pass : passes) {
    if (!pass.prefix) continue;
    Owned<CSelection> narrowed(OfType(source, pass.prefix));
    StampGSTCycle(*narrowed, pass.kind, n);
  }
  // Logged before the number and the date move on, so the entry describes the cycle being closed.
  WriteFinalisationLog(n, Date1904(std::uint32_t(globals.gstCycleEndDate)), incomeInvoice, expensesInvoice,
                       document.GSTCycleMonths());
  globals.gstCycleNum = std::int16_t(n + 1);
  const Date1904 endDate = Date1904(std::uint32_t(globals.gstCycleEndDate));
  std::optional<CGSTJournal> journal;
  if (makeJournal) journal.emplace(n, total, endDate);
  // StoreTotals also adds the journal's lines for the codes, so it has to run before Post.
  StoreTotals(tab, globals.gstCycleNum, endDate, journal ? &*journal : nullptr);
  if (journal) {
    // Posting must not move the cycle this finalisation has just set.
    const std::int16_t next = globals.gstCycleNum;
    journal->Post();
    globals.gstCycleNum = next;
  }
  globals.gstCycleEndDate =
      std::int32_t(NextGSTCycleEndDate(endDate, document.GSTCycleMonths(), document.CountryType()));
  // Published after both the number and the date are set, so that the two go out together.
  PublishSharedVariables("gst");
  payments->Selection()->UnlockSelection();
  source.UnlockSelection();
  return EGSTOutcome::kFinalised;
}

namespace {

// Takes the report's mutex: one user at a time, on a server document the server's, held to
// the end of the run. Refused, the user is told and false is answered.
bool AcquireGSTReport() {
  if (AcquireNamedMutex(kGSTReportMutex)) return true;
  DoAlert("GST Report in progress",
          "Another user is running the GST report processing. Only one user at a time can run this report.", 2,
          nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return false;
}

// Declared right after the mutex is obtained, so that each later return gives it back, while a
// refused run does not release another user's.
struct StReleaseGSTReport {
  ~StReleaseGSTReport() { ReleaseNamedMutex(kGSTReportMutex); }
};

// After a completed report: the Finalise GST window (or the request's choice) and, when
// chosen, the finalisation of cycle with the figures figures() gives.
EGSTOutcome FinaliseChosen(const SGSTRunRequest& request, CSelection& source, std::int16_t cycle,
                           const std::function<void(double&, CGSTTab&)>& figures, SGSTFinaliseChoice* chosen) {
  SGSTFinaliseChoice choice = request.noFinalise ? SGSTFinaliseChoice{} : request.choice;
  // The asker's answer replaces the request's choice altogether; with no asker set, the default
  // choice stands.
  if (!PostingServices().IsReadOnly() && !request.noFinalise && request.askFinalise) {
    choice = {};
    if (gFinaliseAsker) gFinaliseAsker(choice);
  }
  if (chosen) *chosen = choice;
  if (PostingServices().IsReadOnly() || request.noFinalise || !choice.finalise) return EGSTOutcome::kReported;
  double total = 0;
  CGSTTab tab;
  // Called only when the finalisation goes ahead, so a plain report does not load the server's
  // figures a second time.
  figures(total, tab);
  const EGSTOutcome outcome = FinaliseGSTCycle(source, choice.makeJournal, cycle, total, tab);
  if (outcome == EGSTOutcome::kFinalised) PostingServices().NotifyTablesChanged(kTransactionsChanged, kRefreshGSTWindows);
  return outcome;
}

}  // namespace

EGSTOutcome RunGSTReport(const SGSTRunRequest& request, SGSTReturn* computedOut, SGSTFinaliseChoice* chosen) {
  if (!AcquireGSTReport()) return EGSTOutcome::kInProgress;
  StReleaseGSTReport release;
  // A server document's cycle is the server's.
  RefreshSharedVariables("gst");
  const SGSTReturnSettings settings = CurrentGSTReturnSettings();
  Owned<CSelection> source(NewGSTSourceSelection(settings.endDate));
  SGSTReturn computed;
  if (!gReportRoutine(request, *source, settings, computed)) return EGSTOutcome::kNotCompleted;
  const EGSTOutcome outcome = FinaliseChosen(request, *source, settings.cycle,
                                             [&computed](double& total, CGSTTab& tab) {
                                               total = computed.total;
                                               tab = computed.main;
                                             },
                                             chosen);
  // The callback above reads computed by reference, so it may be moved out only after
  // FinaliseChosen has returned.
  if (computedOut) *computedOut = std::move(computed);
  return outcome;
}

EGSTOutcome RunGSTReportOnServer(const SGSTRunRequest& request, const GSTServerReportRun& runOnServer,
                                 SGSTReturn* computedOut, SGSTFinaliseChoice* chosen) {
  if (!AcquireGSTReport()) return EGSTOutcome::kInProgress;
  StReleaseGSTReport release;
  // The figures the server leaves go whatever the end of the run.
  struct StRemoveFigures {
    // Runs before release lets go of the mutex, since local objects are destroyed in reverse
    // order; the figures are thus removed before the next user can start.
    ~StRemoveFigures() { StoreGSTVariables(nullptr, 0, false); }
  } removeFigures;
  RefreshSharedVariables("gst");
  const SGSTReturnSettings settings = CurrentGSTReturnSettings();
  Owned<CSelection> source(NewGSTSourceSelection(settings.endDate));
  // The server finds the selection by a name of its own: "_" and a new GUID.
  Str255 name;
  NewGuidName(name);
  source->SetName(name);
  const std::string sourceName = PStrToString(name);
  SGSTReturn computed;
  computed.settings = settings;
  // Tested from left to right: without a callback nothing runs, and the figures are loaded only
  // after the server's run succeeded.
  if (!runOnServer || !runOnServer(sourceName) || !LoadGSTVariables(computed.main, computed.total, computed.anomaly))
    return EGSTOutcome::kNotCompleted;
  if (computed.anomaly)
    DoAlert("This report contains one or more anomalous transactions (incorrect GST amount for the tax code). "
            "Anomalous transactions are highlighted.",
            "", 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  // Finalised with the figures as they stand on the server then.
  const EGSTOutcome outcome = FinaliseChosen(request, *source, settings.cycle,
                                             [](double& total, CGSTTab& tab) {
                                               bool anomaly = false;
                                               LoadGSTVariables(tab, total, anomaly);
                                             },
                                             chosen);
  // These are the figures loaded after the run; the ones loaded again for the finalisation are not
  // handed back.
  if (computedOut) *computedOut = std::move(computed);
  return outcome;
}
