/*
 * Asks for the details of a transaction's cancellation in a modal form. The caller's CancelDetails
 * is both input and output: Before fills the fields from it and keeps a pointer to it, and After
 * writes the fields back, so it must outlive the form. The startup function at the end registers
 * the window as the cancel confirmation.
 */
#include "banking/cancel_confirmation_window.h"

#include <string>

#include "accounting/cancel_transaction.h"
#include "accounting/detail_lines.h"
#include "dialogs/banking_support.h"
#include "dialogs/entry_period_popup.h"
#include "dialogs/record_fields.h"
#include "foundation/app_flags.h"
#include "platform/startup_code.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/machine_event.h"
#include "records/field_numbers.h"
#include "records/transaction.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  M_PERIOD = 1, B_OK = 3, T_HEAD = 4, E_DATE = 6, E_ANALYSIS = 7, E_DESC = 11, C_NOSTMT = 12, C_PENDING = 13
};

constexpr std::size_t kDescriptionMax = 255;

// Whether the reversal may be kept off the name's statements: invoices, and payments and
// receipts to or from a name.
bool OffersNoStatement(CTransaction& trans) {
  // Only the first two letters count, so a type such as CPC is handled as CP and then needs a name
  // code.
  const std::string type = TextOf(trans, TransactionFields::Type).substr(0, 2);
  if (type == "CI" || type == "DI") return true;
  return (type == "CP" || type == "CR") && !TextOf(trans, TransactionFields::NameCode).empty();
}

}  // namespace

bool CCancelConf::Before(void* parameter) {
  auto* request = static_cast<CancelConfirmationRequest*>(parameter);
  mDetails = request ? request->details : nullptr;
  // A null request leaves mDetails null, so the test stops there and never reads
  // request->transaction.
  if (!mDetails || !request->transaction) {
    abortOpening = true;
    return false;
  }
  CTransaction& trans = *request->transaction;
  SetTextString(T_HEAD, "Cancel Transaction: " + TextOf(trans, TransactionFields::OurRef) + " (Value: " +
                            MoneyText(trans.GetNumber(TransactionFields::Gross)) + ")");
  FillEntryPeriods(*this, M_PERIOD, mDetails->date);
  SetDate(E_DATE, mDetails->date);
  LimitField(*this, E_ANALYSIS, std::int32_t(TransactionTextMax::Analysis), 0);
  LimitField(*this, E_DESC, std::int32_t(kDescriptionMax), 0);
  SetTextString(E_ANALYSIS, mDetails->analysis);
  SetTextString(E_DESC, mDetails->description);
  mOffersNoStatement = OffersNoStatement(trans);
  if (!mOffersNoStatement) HideItem(C_NOSTMT);
  SetChecked(C_NOSTMT, mDetails->noStatement);
  return CForm::Before(parameter);
}

bool CCancelConf::ValidateField(std::int16_t item) {
  if (item == E_DATE) return LeaveEntryDate(*this, E_DATE, M_PERIOD);
  return CForm::ValidateField(item);
}

void CCancelConf::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  constexpr std::int16_t kReturn = 13;
  // Return presses the default button instead of reaching the field with the focus; without a
  // default item it is handled as an ordinary key.
  if (character == kReturn && defaultItem) {
    ClickItem(defaultItem, !event.synthesised);
    return;
  }
  CForm::DoKeyDown(character, event);
}

void CCancelConf::After() {
  // The date is checked once more: OK may be pressed with the focus still in the date.
  if (!LeaveEntryDate(*this, E_DATE, M_PERIOD)) {
    // Returning here leaves the caller's details untouched, since none has been written yet.
    valid = false;
    return;
  }
  mDetails->period = ChosenEntryPeriod(*this, M_PERIOD);
  mDetails->date = GetDate(E_DATE);
  mDetails->analysis = GetTextString(E_ANALYSIS, TransactionTextMax::Analysis);
  mDetails->description = GetTextString(E_DESC, kDescriptionMax);
  // Before sets the box even when it is hidden, so a noStatement passed in as true for a journal
  // (JN) would come back true without the first test.
  mDetails->noStatement = mOffersNoStatement && IsSet(C_NOSTMT);
  mDetails->jobsheetsPending = IsSet(C_PENDING);
  CForm::After();
}

bool RunCancelConfirmation(CTransaction& trans, CancelDetails& details) {
  // With no window to ask in, the answer is yes and the details stay as the caller filled them.
  if (HeadlessFlag || !gWindowSystem) return true;
  CancelConfirmationRequest request{&trans, &details};
  return RunModalForm(new CCancelConf, kCancelConfirmationForm, &request, nullptr);
}

BV_STARTUP_CODE void InstallCancelConfirmationWindow() { SetCancelConfirmation(RunCancelConfirmation); }
