#include "dialogs/transaction_rate_window.h"

#include "ui/framework/modal_forms.h"

bool CTransRateForm::Before(void* parameter) {
  auto* record = static_cast<TransactionRateRecord*>(parameter);
  if (!record) {
    abortOpening = true;
    return false;
  }
  mRate = std::make_unique<CSetTransRate>(*record);
  SetTextString(T_OLDRATE, FormatRate(mRate->SystemRate()));
  SetTextString(T_OLD, mRate->SystemRateText());
  SetChecked(C_SYS, mRate->UseSystemRate());
  SetTextString(E_NEWRATE, mRate->RateText());
  ItemHit(E_NEWRATE);
  ItemHit(C_SYS);
  modified = false;
  return CForm::Before(parameter);
}

void CTransRateForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mRate) return;
  if (item == E_NEWRATE) {
    mRate->RateTyped(GetTextString(E_NEWRATE));
    SetTextString(T_NEW, mRate->NewRateText());
  } else if (item == C_SYS) {
    mRate->UseSystemSwitched(IsSet(C_SYS));
    IsSet(C_SYS) ? DisableItem(E_NEWRATE) : EnableItem(E_NEWRATE);
  }
  AdjustControls();
}

void CTransRateForm::AdjustControls() {
  CForm::AdjustControls();
  if (!mRate) return;
  mRate->RateTyped(GetTextString(E_NEWRATE));
  mRate->OKEnabled() ? EnableItem(B_OK) : DisableItem(B_OK);
}

void CTransRateForm::After() {
  mRate->RateTyped(GetTextString(E_NEWRATE));
  mRate->After();
  CForm::After();
}

bool RunTransactionRate(TransactionRateRecord& record) {
  return RunModalFormInCall(new CTransRateForm, kTransactionRateForm, &record, nullptr);
}
