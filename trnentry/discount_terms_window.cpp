/*
 * Splits an invoice's prompt-payment terms from its transaction record into form fields and joins
 * them again when the form is accepted. The kind of terms and the day number share one signed
 * 16-bit field. Opening ends by replaying a hit on the checkbox, so a single handler sets the
 * label and the active fields both at the start and after each click.
 */
#include "trnentry/discount_terms_window.h"

#include <cmath>

#include "controls/edit_text.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::uint32_t kOwnTermsFlag = 0x400000;
// Days shown for an invoice without terms, should the user give it some.
constexpr std::int32_t kOfferedDays = 10;

// A pane that is absent or of another class is passed over.
void LimitRange(CForm& form, std::int16_t item, double least, double most) {
  if (auto* edit = dynamic_cast<CXEditText*>(form.GetPane(item))) {
    edit->minimum = least;
    edit->maximum = most;
  }
}

}  // namespace

bool CTermsForm::Before(void* parameter) {
  mTrans = static_cast<CTransaction*>(parameter);
  if (!mTrans) {
    abortOpening = true;
    return false;
  }
  SetChecked(C_PPDHEAD, (RawField32(*mTrans, TransactionFields::Flags) & kOwnTermsFlag) != 0);
  LimitRange(*this, E_TERMSPPD, 0, 32767);
  LimitRange(*this, E_PPD, 0, 99);
  // The sign holds the kind: 14 opens as within 14 days, -20 as day 20 of next month, 0 as no
  // terms with 10 offered.
  const std::int16_t terms = std::int16_t(RawField16(*mTrans, TransactionFields::PromptPaymentTerms));
  SetLong(E_TERMSPPD, terms == 0 ? kOfferedDays : std::abs(terms));
  SetPopupItem(M_TERMSPPD, terms > 0 ? kWithinDays : terms < 0 ? kNextMonth : kNoTerms);
  SetFloat(E_PPD, mTrans->GetNumber(TransactionFields::PromptPaymentDisc));
  ItemHit(C_PPDHEAD);
  return CForm::Before(parameter);
}

void CTermsForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == C_PPDHEAD) IsSet(C_PPDHEAD) ? EnableItem(M_TERMSPPD) : DisableItem(M_TERMSPPD);
  // Other items change neither the label nor which fields are active.
  if (item != M_TERMSPPD && item != C_PPDHEAD) return;
  const std::int16_t line = GetPopupItem(M_TERMSPPD);
  SetTextString(T_TERMSPPD, line == kWithinDays ? "days following" : line == kNextMonth ? "th day of month" : "");
  static constexpr std::int16_t kTermsItems[] = {T_PPD, E_TERMSPPD, E_PPD, T_PPDDISC, 0};
  EnableItems(kTermsItems, IsSet(C_PPDHEAD) && line != kNoTerms);
}

void CTermsForm::After() {
  const bool own = IsSet(C_PPDHEAD);
  const std::uint32_t flags = RawField32(*mTrans, TransactionFields::Flags);
  SetField32(*mTrans, TransactionFields::Flags, own ? flags | kOwnTermsFlag : flags & ~kOwnTermsFlag);
  if (own) {
    const std::int16_t line = GetPopupItem(M_TERMSPPD);
    const std::int32_t days = GetLong(E_TERMSPPD);
    // Must mirror the split in Before: 7 within days is stored as 7, day 20 of next month as -20.
    const std::int16_t terms = std::int16_t(line == kWithinDays ? days : line == kNextMonth ? -days : 0);
    SetField16(*mTrans, TransactionFields::PromptPaymentTerms, std::uint16_t(terms));
    const float percent = float(GetFloat(E_PPD));
    mTrans->SetField(TransactionFields::PromptPaymentDisc, &percent);
  }
  CForm::After();
}

bool RunDiscountTerms(CTransaction& trans) {
  return RunModalFormInCall(new CTermsForm, kDiscountTermsForm, &trans, nullptr);
}
