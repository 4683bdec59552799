#include "dialogs/transaction_info_window.h"

#include <string>
#include <utility>

#include "foundation/app_flags.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

enum : std::int16_t {
  T_SEQ = 6, T_ENTERED = 7, T_MOD = 8, T_TIMEPOSTED = 9, T_BANKREC = 10, T_GSTCYCLE = 12, T_CHANGED = 14,
  T_HEAD = 15, T_OURREF = 16, T_DESC = 17, T_GROSS = 19, T_FLAGS = 21, X_MARKS1 = 24, T_AMTPAID = 26,
  T_OUTSTANDING = 28, T_DATEPAID = 30, T_AGING = 32, C_NOSTMT = 33, B_OK = 34, T_SEC1 = 36
};
constexpr std::int16_t kHeaderItems[] = {T_HEAD, T_OURREF, T_DESC, T_GROSS};

}  // namespace

bool CGetInfoForm::Before(void* parameter) {
  const auto* sequence = static_cast<const std::uint32_t*>(parameter);
  if (sequence) mInfo = std::make_unique<CGetInfo>(*sequence, ModalDepth() > 0);
  if (!mInfo || !mInfo->found) {
    abortOpening = true;
    return false;
  }
  const CGetInfo& info = *mInfo;
  const std::pair<std::int16_t, const std::string*> texts[] = {
      {T_SEQ, &info.sequence},       {T_ENTERED, &info.entered},        {T_MOD, &info.modified},
      {T_TIMEPOSTED, &info.timePosted}, {T_BANKREC, &info.bankRec},    {T_GSTCYCLE, &info.gstCycle},
      {T_CHANGED, &info.changedAfterPosting}, {T_OURREF, &info.ourRef}, {T_DESC, &info.description},
      {T_GROSS, &info.gross},        {T_FLAGS, &info.flags},            {T_AMTPAID, &info.amountPaid},
      {T_OUTSTANDING, &info.amountOwing}, {T_DATEPAID, &info.datePaid}, {T_AGING, &info.aging},
      {T_SEC1, &info.security}};
  for (const auto& [item, text] : texts) SetTextString(item, *text);
  if (!info.headerShown)
    for (std::int16_t item : kHeaderItems) HideItem(item);
  if (!info.closeShown) HideItem(B_OK);
  if (!info.invoicePartShown)
    for (std::int16_t item = X_MARKS1; item < C_NOSTMT; ++item) HideItem(item);
  if (!info.noStatementShown) HideItem(C_NOSTMT);
  SetChecked(C_NOSTMT, info.noStatement);
  return CForm::Before(parameter);
}

void CGetInfoForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item != C_NOSTMT || !mInfo) return;
  // Refused (the transaction gone or held by another user): the box is set back.
  if (!mInfo->NoStatementClicked(IsSet(C_NOSTMT))) SetChecked(C_NOSTMT, mInfo->noStatement);
  else if (mHeld) mHeld->noStatement = mInfo->noStatement;
}

CGetInfoForm* OpenTransactionInfo(std::uint32_t transactionSequence) {
  if (HeadlessFlag || !gWindowSystem) return nullptr;
  if (ModalDepth() > 0) {
    RunModalForm(new CGetInfoForm, kTransactionInfoForm, &transactionSequence, nullptr);
    return nullptr;
  }
  auto* window = new CGetInfoForm;
  if (!window->InitForm(kTransactionInfoForm, &transactionSequence, nullptr)) return nullptr;
  return window;
}

bool RunHeldTransactionInfo(TransactionInfoRequest& request) {
  // The form holds the request on the caller's stack: it goes with the call.
  return RunModalFormInCall(new CGetInfoForm(&request), kTransactionInfoForm, &request.sequence, nullptr);
}
