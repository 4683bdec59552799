/*
 * Holds the logic behind the dialogs for overpayments, apart from their drawing. CChooseOP offers
 * a name's earlier overpayments and locks the one chosen, passing the lock on through TakeLock.
 * The two suspense dialogs start from the account last accepted, which they share through one slot
 * in gGlobal, and write it back in After; the debtor's also carries a credit note choice.
 */
#include "banking/overpayment_dialogs.h"

#include <cstdio>
#include <utility>

#include "banking/banking_support.h"
#include "books/payment_methods.h"
#include "documents/global.h"
#include "foundation/process_state.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

constexpr std::size_t kSuspenseTyped = 14;
// One less than can be typed: of a 14-character code, the slot keeps the first 13.
constexpr std::size_t kSuspenseRemembered = 13;
constexpr char kSuspenseSlot[] = "contraSuspense";

// Whether the user last chose to record a debtor's excess as a credit note pair: kept for the
// run of the program (the document globals give it no slot).
bool gDebtorNoteChoice = false;

// Clears both choices when process state is reset, so nothing carries over from earlier use.
const ProcessStateReset kResetOverpaymentChoices([] {
  gDebtorNoteChoice = false;
  ForeignCurrencyOverpayment = false;
});

}  // namespace

bool ForeignCurrencyOverpayment = false;

std::string CreditRecText(const CCreditRec& row, std::int16_t column) {
  switch (column) {
    case 0:
      return row.kind == CCreditRec::kCreditNote ? "Credit Note" : "Overpayment";
    case 2:
      return ShortDateText(row.date);
    case 3: {
      char text[64];
      std::snprintf(text, sizeof text, "%1.2f", row.amount);
      return text;
    }
    case 4:
      return row.reference;
    // Column 1 and unknown columns have no text here.
    default:
      return {};
  }
}

bool SuspenseAccountValid(const std::string& code) {
  if (code.empty()) return false;
  return IsPostableLedger(code);
}

// Keeps only what stands before an "@": "2100@Suspense" is cut to 14 characters, then becomes
// "2100".
std::string SuspenseCodeTyped(const std::string& typed) {
  std::string code = CutCharacters(typed, kSuspenseTyped);
  const std::size_t at = code.find('@');
  if (at != std::string::npos) code.erase(at);
  return code;
}

// ---- The chooser ----

CChooseOP::CChooseOP(const std::string& nameCode) : mOverpayments(NameOverpayments(nameCode)) {}

CChooseOP::CChooseOP(std::vector<EarlierOverpayment> offered) : mOverpayments(std::move(offered)) {}

CChooseOP::~CChooseOP() {
  // Releases a lock that nobody took; after TakeLock, mLocked is null and the new owner must
  // unlock.
  if (mLocked) mLocked->UnlockSelection();
}

double CChooseOP::Total() const {
  double total = 0;
  for (const EarlierOverpayment& entry : mOverpayments) total += entry.amount;
  return total;
}

bool CChooseOP::After() {
  // Must come before mHighlighted is used as an index below.
  if (!UseEnabled()) return false;
  Owned<CSelection> one(NewSelection(kPaymentsTable));
  one->Search(kSearchNew, PaymentsFields::SequenceNumber, kRelationEqual,
              std::intptr_t(mOverpayments[std::size_t(mHighlighted)].sequence));
  // The payment is looked up afresh and must be found exactly once and locked. On failure mLocked
  // and mChosen stay as they were, so the user can try again.
  if (one->Count() != 1 || !one->LockSelection()) {
    TellAlert("That payment is locked", "Another user has exclusive write access to that payment - try again later");
    return false;
  }
  mLocked = std::move(one);
  mChosen = true;
  return true;
}

Owned<CSelection> CChooseOP::TakeLock() { return std::move(mLocked); }

// ---- The suspense dialogs ----

CGetCreditorOPSuspense::CGetCreditorOPSuspense() : mCode(gGlobal->Text(kSuspenseSlot)) {}

void CGetCreditorOPSuspense::After() { gGlobal->SetText(kSuspenseSlot, CutCharacters(mCode, kSuspenseRemembered)); }

CGetDebtorOPSuspense::CGetDebtorOPSuspense() : mCode(gGlobal->Text(kSuspenseSlot)) {
  ChooseNote(gDebtorNoteChoice || ForeignCurrencyOverpayment);
}

// While ForeignCurrencyOverpayment is set, the credit note is forced: even ChooseNote(false)
// leaves mNote true.
void CGetDebtorOPSuspense::ChooseNote(bool note) { mNote = note || ForeignCurrencyOverpayment; }

void CGetDebtorOPSuspense::After() {
  gGlobal->SetText(kSuspenseSlot, CutCharacters(mCode, kSuspenseRemembered));
  // The next debtor dialog starts from this choice.
  gDebtorNoteChoice = mNote;
}
