// A duplicated transaction in the transaction window. Before the copy shows, the user may be
// asked whether it keeps the original's reference (the document's R_DUPASK, the answer kept
// as R_DUPSAME); a copy that does not keep it, and every journal, gets the type's next number
// when saved. A copy of a transaction that is not an order leaves a closed or locked period
// for today's; an invoice's due date and prompt-payment terms are worked out again from its
// name, a sales order ships what the stock allows, and a quote may take today's prices.
#include "accounting/periods.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "foundation/dates.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "trnentry/ship_quantities.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window.h"
#include "ui/framework/item_help.h"

namespace {

enum DuplicateAnswer { kNewReference = 1, kSameReference = 2, kCancelDuplicate = 3 };

bool DocumentSays(int index) { return gGlobal && gGlobal->Boolean(index); }

// The answer is kept as the document's choice, where the document may be changed.
void KeepReferenceChoice(bool same) {
  if (!gGlobal || gGlobal->Boolean(kBooleanDuplicateKeepSame) == same || DocumentHooks().IsReadOnly()) return;
  gGlobal->SetBoolean(kBooleanDuplicateKeepSame, same);
  gGlobal->WriteArea(kBooleansArea);
}

}  // namespace

bool CTrnForm::StartDuplicate() {
  if (DocumentSays(kBooleanDuplicateAsk) && typeCode != kTransJN) {
    const char* noun = typeCode == kTransQU                           ? "quote"
                       : typeCode == kTransPO || typeCode == kTransSO ? "order"
                                                                      : "transaction";
    Str255 what = {0};
    StringToPStr(noun, what);
    ParamText(nullptr, nullptr, what, nullptr);
    const int answer = DoAlert(
        "Do you want the duplicate ^2 to have the same reference number as the original, or do you want it to "
        "have a new reference number?",
        "", 1, nullptr, "New reference number", "Same reference number", "Cancel", 0);
    if (answer == kCancelDuplicate) return false;
    KeepReferenceChoice(answer == kSameReference);
  }
  keepReference = DocumentSays(kBooleanDuplicateKeepSame);
  CTransaction& trans = Transaction();
  if (!IsOrderType(typeCode)) LeaveClosedPeriod(trans);
  // The reference field then shows nothing, and the save numbers the copy anew.
  if (!keepReference || typeCode == kTransJN) SetTextField(trans, TransactionFields::OurRef, "");
  return true;
}

void CTrnForm::LeaveClosedPeriod(CTransaction& trans) {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return;
  const auto period = std::int16_t(RawField16(trans, TransactionFields::Period));
  const char* tip = nullptr;
  if (period < periods->FirstOpenPeriod()) {
    tip = "The period of the original transaction is closed, so the period has been changed.";
  } else if (period <= periods->LastLockedPeriod()) {
    tip = "The period of the original transaction is locked, so the period has been changed.";
  }
  if (!tip) return;
  std::int16_t today = periods->DateToPeriod(DateToday(), true);
  if (today <= 0) today = periods->Current();
  SetField16(trans, TransactionFields::Period, std::uint16_t(today));
  ShowCoachTip(tip, 0);
}

void CTrnForm::FinishDuplicate() {
  if (typeCode == kTransCI || typeCode == kTransDI) UpdatePromptPayment(true, true);
  if (typeCode == kTransSO)
    SetShipQuantities(Details(), false, [this](CDetail& line) { grid->RecomputeItemAmounts(line); });
  if (typeCode == kTransQU && AskYesNo("Update selling prices on new quote?", "", nullptr, "Update", "Don't Update", 1, 0))
    RepriceLines(false);
  grid->Refresh();
}
