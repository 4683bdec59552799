/*
 * Drives a creditor payment run from step to step and does the invoice work of its first step.
 * CPaymentRun holds the settings shared by the steps: BeginStep prepares the current step, and
 * EndStep reads goBack and the step's result to pick the next one. CMarkForPayment searches for
 * the payable invoices and writes the chosen amounts to their PayAmount, from which the sums and
 * the total are read back. Every way of ending the run goes through End, which releases payments
 * and locked invoices.
 */
#include "banking/payment_run.h"

#include <cstdio>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/record_rewrite.h"
#include "dialogs/banking_support.h"
#include "foundation/default_date.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_expression.h"

namespace {

constexpr double kNextThreshold = 0.005;
// The highest method whose popup item still fits in 16 bits: 32765 + 2 = 32767.
constexpr std::int16_t kLastFilterMethod = 32765;

// The currency the invoices are filtered by while SearchGeneral runs (its predicate takes no
// state of its own).
std::string gFilterCurrency;
const ProcessStateReset kResetFilterCurrency([] { gFilterCurrency.clear(); });
bool InFilterCurrency(CRecord& invoice) {
  return SameCurrency(TextOf(invoice, TransactionFields::Currency), gFilterCurrency);
}

void SetPrompt3(const char* text) {
  Str255 param = {0};
  CToPStr(text, param);
  ParamText(nullptr, nullptr, nullptr, param);
}

}  // namespace

PaymentRunSettings::~PaymentRunSettings() { ReleaseLockedInvoices(); }

void PaymentRunSettings::ReleaseLockedInvoices() {
  if (!lockedInvoices) return;
  // The records are unlocked while the selection naming them still exists. A second call finds it
  // gone and does nothing.
  lockedInvoices->UnlockSelection();
  lockedInvoices.reset();
}

// ---- The driver ----

CPaymentRun::CPaymentRun() {
  settings.date = DefaultDate();
  if (const CPeriods* periods = CPeriods::Installed()) settings.period = periods->DateToPeriod(settings.date, false);
}

CPaymentRun::~CPaymentRun() = default;

void CPaymentRun::BeginStep() {
  // Cleared for each step, otherwise an earlier Go Back would send the next EndStep backwards too.
  settings.goBack = false;
  // Coming back from the preview also passes here, so payments prepared earlier are dropped before
  // new ones are made.
  if (mStep == PaymentRunStep::kChequeRun) settings.DisposePayments();
  // Only an electronic run has a step after the preview, hence the two wordings.
  if (mStep == PaymentRunStep::kPreview) SetPrompt3(settings.electronic ? "Next" : "Finish");
}

void CPaymentRun::EndStep(bool ok) {
  if (mStep == PaymentRunStep::kEnded) return;
  // Announced however the preview ended, before goBack or ok is looked at.
  if (mStep == PaymentRunStep::kPreview) {
    AnnounceTableChanged(kTransactionTable);
    AnnounceTableChanged(kNameTable);
  }
  if (mStep == PaymentRunStep::kExport) settings.createdPayments.reset();
  // Going back wins over ok, so a step left by Go Back does not end the run even when ok is false.
  if (settings.goBack) {
    // Relies on the steps being numbered in running order: from the preview this gives the cheque
    // run. The marking step has none before it and stays where it is.
    if (mStep != PaymentRunStep::kMarking) mStep = PaymentRunStep(int(mStep) - 1);
    return;
  }
  if (!ok) return End();
  switch (mStep) {
    case PaymentRunStep::kMarking:
      mStep = PaymentRunStep::kChequeRun;
      return;
    case PaymentRunStep::kChequeRun:
      mStep = PaymentRunStep::kPreview;
      return;
    case PaymentRunStep::kPreview:
      if (settings.electronic) {
        mStep = PaymentRunStep::kExport;
        return;
      }
      return End();
    default:
      return End();
  }
}

void CPaymentRun::End() {
  settings.DisposePayments();
  settings.ReleaseLockedInvoices();
  settings.createdPayments.reset();
  mStep = PaymentRunStep::kEnded;
}

// ---- Pay Creditors ----

bool PromptPaymentHolds(CRecord& invoice, Date1904 day) {
  const Date1904 until = RawField32(invoice, TransactionFields::PromptPaymentDate);
  // The prompt payment amount counts up to and including its date. A zero date means none is set,
  // and credit notes, with gross below zero, never qualify.
  return invoice.GetNumber(TransactionFields::PromptPaymentAmt) > 0 &&
         invoice.GetNumber(TransactionFields::Gross) > 0 && until != 0 && until >= day;
}

double PaymentRunOutstanding(CRecord& invoice, Date1904 day) {
  const double paid = invoice.GetNumber(TransactionFields::AmtPaid);
  // With gross 100, prompt amount 95 and 30 paid, 65 is outstanding up to the prompt date and 70
  // after it.
  if (PromptPaymentHolds(invoice, day)) return invoice.GetNumber(TransactionFields::PromptPaymentAmt) - paid;
  return invoice.GetNumber(TransactionFields::Gross) - paid;
}

CMarkForPayment::CMarkForPayment(PaymentRunSettings& settings)
    : mSettings(settings), mInvoices(NewSelection(kTransactionTable)) {}

CMarkForPayment::~CMarkForPayment() = default;

std::int16_t CMarkForPayment::MethodItem() const {
  const std::int16_t method = mSettings.methodFilter;
  // Method 3 is popup item 5. Zero or an out-of-range method shows item 1, which means no filter.
  return method >= 1 && method <= kLastFilterMethod ? std::int16_t(method + 2) : 1;
}

std::string CMarkForPayment::LoadInvoices(std::int16_t methodItem, const std::string& currency) {
  CSelection& invoices = *mInvoices;
  // The second search narrows the result of the first and is skipped when that found nothing. If
  // either comes back empty, the list is cleared.
  if (SearchText(invoices, kSearchNew, TransactionFields::Type, "CII") == 0 ||
      SearchText(invoices, kSearchNarrow, TransactionFields::Status, "P@") == 0) {
    invoices.Clear();
  }
  const std::int32_t listed = invoices.Count();
  if (listed > 0) invoices.Search(kSearchNarrow, TransactionFields::Hold, kRelationEqual, std::intptr_t(0));
  // Counted before the method and currency filters, so the tip covers held invoices of all
  // methods. If 12 are found and 10 remain, it reports 2, however few are listed in the end.
  const std::int32_t held = listed - invoices.Count();
  mSettings.methodFilter = methodItem >= 3 ? std::int16_t(methodItem - 2) : 0;
  if (mSettings.methodFilter != 0) {
    // The search by method is kept and reused until another method is chosen. Despite its name,
    // mMethodNames holds transactions, which is why it can be intersected with the invoices.
    if (!mMethodNames || mMethodNamesFor != mSettings.methodFilter) {
      mMethodNames.reset(NewSelection(kTransactionTable));
      char search[64];
      std::snprintf(search, sizeof search, "[Name:PaymentMethod = %d][Transaction]", int(mSettings.methodFilter));
      // A failed search leaves an empty set, so the intersection lists nothing rather than
      // invoices of every method.
      if (!RunSearchExpression(search, mMethodNames.get(), false, true, nullptr, false)) mMethodNames->Clear();
      mMethodNamesFor = mSettings.methodFilter;
    }
    invoices.IntersectWith(mMethodNames.get());
  }
  if (UsesSeveralCurrencies()) {
    mSettings.currency = IsForeignCurrency(currency) ? currency : std::string();
    // Has to be set before SearchGeneral, whose predicate compares against it. Empty stands for
    // the home currency.
    gFilterCurrency = mSettings.currency;
    OwnedRecord probe(NewRecordForTable(kTransactionTable));
    probe->AttachSelection(&invoices);
    invoices.SearchGeneral(probe.get(), &InFilterCurrency, nullptr);
  }
  if (held <= 0) return {};
  char tip[96];
  std::snprintf(tip, sizeof tip, "%d invoice(s) on hold not displayed", int(held));
  return tip;
}

int CMarkForPayment::SetPayAmounts(const std::vector<std::int32_t>& rows, bool full) {
  OwnedRecord invoice(NewRecordOnSelection(kTransactionTable));
  std::vector<std::int32_t> slots;
  for (std::int32_t row : rows) {
    // Rows are turned into slots before anything is written, so the writes below do not depend on
    // list positions.
    if (mInvoices->LoadRecordAt(row, nullptr)) slots.push_back(std::int32_t(mInvoices->CurrentSlot()));
  }
  CSelection* one = invoice->Selection();
  const Date1904 today = DateToday();
  int locked = 0;
  for (std::int32_t slot : slots) {
    // Each invoice is locked through a selection of its own holding one record, which leaves the
    // displayed selection alone.
    one->Clear();
    one->AddRecordBySlot(slot);
    // A locked invoice is counted and passed over; the rest are still written, and one alert after
    // the loop covers them all.
    if (!invoice->LoadWithLock()) {
      ++locked;
      continue;
    }
    SetMoneyField(*invoice, TransactionFields::PayAmount, full ? PaymentRunOutstanding(*invoice, today) : 0);
    invoice->Write();
    one->UnlockCurrentRecord();
  }
  if (locked > 0) {
    DoAlert("Some of the records were locked",
            "The Pay Amount for records locked by another user could not be changed", 2, nullptr, kDefaultButtons,
            nullptr, nullptr, 0);
  }
  AnnounceTableChanged(kTransactionTable);
  return locked;
}

PaymentRunSums CMarkForPayment::Sums(const std::vector<std::int32_t>& rows) {
  OwnedRecord invoice(NewRecordForTable(kTransactionTable));
  invoice->AttachSelection(mInvoices.get());
  const Date1904 today = DateToday();
  PaymentRunSums sums;
  for (std::int32_t row : rows) {
    if (!invoice->LoadAt(row)) continue;
    sums.gross += invoice->GetNumber(TransactionFields::Gross);
    sums.outstanding += PaymentRunOutstanding(*invoice, today);
    sums.pay += invoice->GetNumber(TransactionFields::PayAmount);
  }
  return sums;
}

double CMarkForPayment::Total() {
  OwnedRecord invoice(NewRecordForTable(kTransactionTable));
  invoice->AttachSelection(mInvoices.get());
  double total = 0;
  // Adds up every listed invoice, highlighted or not. One filtered out of the list adds nothing,
  // even if it still carries a PayAmount.
  for (std::int32_t i = 0; i < mInvoices->Count(); ++i) {
    if (invoice->LoadAt(i)) total += invoice->GetNumber(TransactionFields::PayAmount);
  }
  return total;
}
