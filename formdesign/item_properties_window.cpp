/*
 * Copies an item's optional hints into the window's fields and back. Before keeps the item that
 * EditItemProperties passes as the form's parameter, and After writes to that same item. After
 * builds the hints afresh from the fields instead of changing the stored ones.
 */
#include "formdesign/item_properties_window.h"

#include "foundation/pstring.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::size_t kHintBytes = 255;

}  // namespace

bool CFormItemMetaProps::Before(void* parameter) {
  mItem = static_cast<CFormItem*>(parameter);
  const bool verdict = CForm::Before(parameter);
  // An item without hints leaves the fields as the form set them up.
  if (!mItem || !mItem->hints) return verdict;
  const FormItemHints& hints = *mItem->hints;
  SetTextString(E_TTIP, hints.tooltip);
  SetTextString(E_ETIP, hints.extendedTip);
  SetTextString(E_COACH, hints.coachTip);
  SetTextString(E_LINK, hints.hotLink);
  SetTextString(E_KEY, hints.key ? std::string(1, char(hints.key)) : std::string());
  return verdict;
}

void CFormItemMetaProps::After() {
  if (mItem) {
    FormItemHints hints;
    hints.tooltip = CutUTF8(GetTextString(E_TTIP), kMaxTooltipBytes);
    hints.extendedTip = CutUTF8(GetTextString(E_ETIP), kHintBytes);
    hints.coachTip = CutUTF8(GetTextString(E_COACH), kHintBytes);
    hints.hotLink = CutUTF8(GetTextString(E_LINK), kHintBytes);
    const std::string key = GetTextString(E_KEY);
    hints.key = key.empty() ? 0 : std::uint8_t(key[0]);
    // The key does not count: typed without any of the four texts, it is dropped along with the
    // hints.
    const bool empty = hints.tooltip.empty() && hints.extendedTip.empty() && hints.coachTip.empty() && hints.hotLink.empty();
    if (empty) mItem->hints.reset();
    else mItem->hints = hints;
  }
  CForm::After();
}

bool EditItemProperties(CFormItem& item) {
  return RunModalForm(new CFormItemMetaProps, kItemPropertiesForm, &item, nullptr);
}
