/*
 * Turns credit rows into column texts and keeps the state of the two suspense dialogs. Both start
 * from the code in the shared contraSuspense slot and write theirs back in After, so whichever
 * dialog finished last sets what either proposes next. The debtor's choice between note and
 * overpayment is remembered apart from it, in a file-level flag.
 */
#include "dialogs/overpayment_dialogs.h"

#include <cstdio>
#include <utility>

#include "books/payment_methods.h"
#include "dialogs/banking_support.h"
#include "documents/global.h"
#include "foundation/process_state.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

constexpr std::size_t kSuspenseTyped = 14;
constexpr std::size_t kSuspenseRemembered = 13;
constexpr char kSuspenseSlot[] = "contraSuspense";

// Whether the user last chose to record a debtor's excess as a credit note pair: kept for the
// run of the program (the document globals give it no slot).
bool gDebtorNoteChoice = false;

const ProcessStateReset kResetOverpaymentChoices([] { gDebtorNoteChoice = false; });

}  // namespace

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
    default:
      return {};
  }
}

bool SuspenseAccountValid(const std::string& code) {
  if (code.empty()) return false;
  return IsPostableLedger(code);
}

std::string SuspenseCodeTyped(const std::string& typed) {
  std::string code = CutCharacters(typed, kSuspenseTyped);
  // The length cut comes first, so an "@" past the 14th character plays no part. A lone "@" leaves
  // an empty code, which SuspenseAccountValid refuses.
  const std::size_t at = code.find('@');
  if (at != std::string::npos) code.erase(at);
  return code;
}

// ---- The suspense dialogs ----

CGetCreditorOPSuspense::CGetCreditorOPSuspense() : mCode(gGlobal->Text(kSuspenseSlot)) {}

void CGetCreditorOPSuspense::After() { gGlobal->SetText(kSuspenseSlot, CutCharacters(mCode, kSuspenseRemembered)); }

CGetDebtorOPSuspense::CGetDebtorOPSuspense(bool foreignCurrency)
    : mForeignCurrency(foreignCurrency), mCode(gGlobal->Text(kSuspenseSlot)) {
  // Goes through ChooseNote so that a foreign receipt starts on the note even when the remembered
  // choice is false; mForeignCurrency is already set by the initializer list.
  ChooseNote(gDebtorNoteChoice);
}

void CGetDebtorOPSuspense::ChooseNote(bool note) { mNote = note || mForeignCurrency; }

void CGetDebtorOPSuspense::After() {
  gGlobal->SetText(kSuspenseSlot, CutCharacters(mCode, kSuspenseRemembered));
  gDebtorNoteChoice = mNote;
}
