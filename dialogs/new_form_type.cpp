/*
 * Keeps the last chosen form type and group choice in two variables that outlive the window.
 * Before selects the radio matching the stored type, After reads the items back into both
 * variables, and AskNewFormType runs the window modally. The Last functions then give callers the
 * results.
 */
#include "dialogs/new_form_type.h"

#include "foundation/process_state.h"
#include "ui/framework/control.h"
#include "ui/framework/modal_forms.h"

namespace {

// The radio items and the types they stand for.
struct TypeItem {
  std::int16_t item;
  FourCharCode type;
};
constexpr TypeItem kTypes[] = {{4, MakeFourCharCode("INVC")}, {5, MakeFourCharCode("STMT")}, {6, MakeFourCharCode("REMT")},
                               {7, MakeFourCharCode("PROD")}, {8, MakeFourCharCode("JOB_")}, {11, MakeFourCharCode("REPT")},
                               {12, MakeFourCharCode("ASST")}};
constexpr std::int16_t kGroupBox = 9;
constexpr std::int16_t kAssetLabel = 12;

FourCharCode sLastType = MakeFourCharCode("INVC");
bool sLastGroup = false;

const ProcessStateReset kReset([] {
  sLastType = MakeFourCharCode("INVC");
  sLastGroup = false;
});

// Null when the item is missing or is not a control, so callers test the result.
CControl* ControlAt(const CForm& form, std::int16_t item) { return dynamic_cast<CControl*>(form.GetPane(item)); }

}  // namespace

bool CNewFormType::Before(void* parameter) {
  const bool verdict = CForm::Before(parameter);
  // Item 12 is also the ASST radio, so it must be visible to be chosen.
  if (CPane* asset = GetPane(kAssetLabel)) asset->Show();
  for (const TypeItem& t : kTypes)
    if (t.type == sLastType)
      if (CControl* radio = ControlAt(*this, t.item)) radio->SetValue(1);
  return verdict;
}

void CNewFormType::After() {
  // With no radio set, the earlier type stays.
  for (const TypeItem& t : kTypes)
    if (CControl* radio = ControlAt(*this, t.item); radio && radio->GetValue()) sLastType = t.type;
  CControl* group = ControlAt(*this, kGroupBox);
  sLastGroup = group && group->GetValue() != 0;
  CForm::After();
}

FourCharCode LastNewFormType() { return sLastType; }

bool LastNewFormGroupChosen() { return sLastGroup; }

bool AskNewFormType() { return RunModalForm(new CNewFormType, kNewFormTypeForm, nullptr, nullptr); }
