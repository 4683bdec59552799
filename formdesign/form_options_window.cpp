/*
 * Loads a layout's printing options into form items and writes them back only once the copies
 * function passes its check. One text item serves the sections in turn. mSections holds their
 * functions and mShown the index of the one on show, so the item's text has to be saved to
 * mSections before mShown changes.
 */
#include "formdesign/form_options_window.h"

#include <algorithm>

#include "controls/popup.h"
#include "formdesign/formula_fields.h"
#include "formdesign/layout_names.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::size_t kMaxFunction = 255;

}  // namespace

bool CFormOptions::Before(void* parameter) {
  mLayout = static_cast<FormLayout*>(parameter);
  const bool verdict = CForm::Before(parameter);
  if (!mLayout) return verdict;
  SetTextString(E_COPIES, mLayout->copiesFunction);
  SetTextString(E_ATTACH, mLayout->attachmentName);
  mSections = mLayout->sectionCopies;
  // The popup offers the sections the layout has.
  if (auto* popup = dynamic_cast<CPopup*>(GetPane(M_SECTION))) {
    // A layout without sections still gets one line, and the upper bound keeps the choices inside
    // mSections.
    const auto count = std::int16_t(std::clamp<std::size_t>(mLayout->sections.size(), 1, kMaxFormSections));
    while (popup->LineCount() > count) popup->DeleteItem(popup->LineCount());
    popup->SizeDropDown();
  }
  SetPopupItem(M_SECTION, 1);
  ShowSection(0);
  const FourCharCode kind = mLayout->fileType;
  if (kind != MakeFourCharCode("REMT")) HideItem(C_CHQCONFIRM);
  if (kind != MakeFourCharCode("STMT") && kind != MakeFourCharCode("INVC")) HideItem(C_RUNONSERVER);
  // Hidden switches are loaded too, because After reads all three back: a remittance with
  // runOnServer 1 keeps it.
  SetChecked(C_CHQCONFIRM, mLayout->confirmAfterPrinting != 0);
  SetChecked(C_RUNONSERVER, mLayout->runOnServer != 0);
  SetChecked(C_SILENTFONTS, mLayout->silentFontSubstitution != 0);
  return verdict;
}

void CFormOptions::ShowSection(std::int16_t section) {
  mShown = section;
  const std::string& function = mSections[std::size_t(section)];
  // The "1" is real text in the item, so an empty function is stored as "1" once its section has
  // been shown and saved.
  SetTextString(E_SKIP, function.empty() ? "1" : function);
}

void CFormOptions::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mLayout) return;
  switch (item) {
    case B_EDITOR:
      EditFormulaField(*this, E_COPIES, kCopiesFormula, LayoutNames(*mLayout));
      break;
    case B_EDITSKIP:
      EditFormulaField(*this, E_SKIP, kCopiesFormula, LayoutNames(*mLayout));
      break;
    case M_SECTION:
      mSections[std::size_t(mShown)] = GetTextString(E_SKIP, kMaxFunction);
      ShowSection(std::int16_t(std::clamp<int>(GetPopupItem(M_SECTION), 1, kMaxFormSections) - 1));
      break;
    default:
      break;
  }
}

void CFormOptions::After() {
  if (mLayout) {
    // Checked before the first write, so a refused function leaves the layout as it was.
    if (!CheckFormulaField(*this, E_COPIES, LayoutNames(*mLayout))) {
      valid = false;
      return;
    }
    mLayout->copiesFunction = GetTextString(E_COPIES, kMaxFunction);
    mSections[std::size_t(mShown)] = GetTextString(E_SKIP, kMaxFunction);
    mLayout->attachmentName = GetTextString(E_ATTACH, kMaxFunction);
    mLayout->sectionCopies = mSections;
    mLayout->confirmAfterPrinting = IsSet(C_CHQCONFIRM) ? 1 : 0;
    mLayout->runOnServer = IsSet(C_RUNONSERVER) ? 1 : 0;
    mLayout->silentFontSubstitution = IsSet(C_SILENTFONTS) ? 1 : 0;
  }
  CForm::After();
}

bool RunFormOptions(FormLayout& layout) {
  return RunModalForm(new CFormOptions, kFormOptionsForm, &layout, nullptr);
}
