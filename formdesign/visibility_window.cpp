/*
 * Reduces the visibility of the selected items to one value, edits it in a modal form and writes
 * it back to the items. An item holds its state in two members, a flag and a condition text, and
 * the flag wins when both are set. The form works on the caller's value through the pointer taken
 * in Before, and After fills it from the radio that is set.
 */
#include "formdesign/visibility_window.h"

#include "dialogs/calculation_dialog.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::size_t kConditionBytes = 255;

}  // namespace

VisibilityValue VisibilityOf(const std::vector<CFormItem*>& items) {
  VisibilityValue shared;
  bool first = true;
  for (const CFormItem* item : items) {
    VisibilityValue value;
    if (item->invisible) value.kind = VisibilityValue::kInvisible;
    else if (item->visibility.empty()) value.kind = VisibilityValue::kVisible;
    else value = {VisibilityValue::kCondition, item->visibility};
    // Conditions compare as text, so "Copy = 1" and "Copy=1" already make the selection mixed.
    if (first) shared = value;
    else if (!(value == shared)) return {VisibilityValue::kMixed, {}};
    first = false;
  }
  return shared;
}

bool ApplyVisibility(const std::vector<CFormItem*>& items, const VisibilityValue& value) {
  bool changed = false;
  for (CFormItem* item : items) {
    const std::uint8_t invisible = value.kind == VisibilityValue::kInvisible;
    std::string condition = value.kind == VisibilityValue::kCondition ? value.condition : std::string();
    if (value.kind == VisibilityValue::kMixed || value.kind == VisibilityValue::kNone) continue;
    // Compared before the two assignments, which overwrite the old state and move the text away.
    // Making an item invisible also erases its condition, so a later switch to visible does not
    // bring it back.
    changed = changed || item->invisible != invisible || item->visibility != condition;
    item->invisible = invisible;
    item->visibility = std::move(condition);
  }
  return changed;
}

bool CVisibility::Before(void* parameter) {
  mValue = static_cast<VisibilityValue*>(parameter);
  const bool verdict = CForm::Before(parameter);
  switch (mValue->kind) {
    case VisibilityValue::kInvisible: SelectRadio(R_NEVER); ItemHit(R_NEVER); break;
    case VisibilityValue::kVisible: SelectRadio(R_ALWAYS); ItemHit(R_ALWAYS); break;
    case VisibilityValue::kCondition:
      SelectRadio(R_CONDITIONAL);
      SetTextString(E_CONDITION, mValue->condition);
      ItemHit(R_CONDITIONAL);
      break;
    default:
      // Items that differ, or none: no choice until the user makes one.
      for (std::int16_t radio : {R_ALWAYS, R_NEVER, R_CONDITIONAL}) SetControlValue(radio, 0);
      // Item 0 matches no control, so this call just reaches the last step of ItemHit, which
      // disables OK while no radio is set.
      ItemHit(0);
      break;
  }
  return verdict;
}

void CVisibility::EnableCondition(bool on) {
  for (std::int16_t item : {E_CONDITION, B_EDITOR, T_CAPTION, T_PROMPT}) on ? EnableItem(item) : DisableItem(item);
}

void CVisibility::ItemHit(std::int16_t item) {
  if (item == R_ALWAYS || item == R_NEVER) EnableCondition(false);
  if (item == R_CONDITIONAL) EnableCondition(true);
  if (item == B_EDITOR) {
    FieldDialogSpec spec;
    spec.kind = kVisibilityCondition;
    spec.unknownAreErrors = false;
    spec.text = GetTextString(E_CONDITION);
    if (RunCalculationDialog(spec)) SetTextString(E_CONDITION, spec.text.substr(0, kConditionBytes));
  }
  if (item != R_ALWAYS && item != R_NEVER && item != R_CONDITIONAL && item != B_EDITOR && item != 0)
    CForm::ItemHit(item);
  const bool chosen = IsSet(R_ALWAYS) || IsSet(R_NEVER) || IsSet(R_CONDITIONAL);
  chosen ? EnableItem(B_OK) : DisableItem(B_OK);
}

// OK with Conditional needs a condition: an empty one keeps the window open.
void CVisibility::AdjustControls() {
  CForm::AdjustControls();
  // Checked after the base class, and valid is only ever lowered here, so a refusal by the base
  // stands. An empty condition is refused for the default item alone; moving to another control
  // stays possible.
  if (currentItem != defaultItem || !valid || !IsSet(R_CONDITIONAL)) return;
  if (GetTextString(E_CONDITION).empty()) valid = false;
}

// With no radio set the caller's value stays as it was. The text is cut here too, since a typed
// condition does not pass through the cut in ItemHit.
void CVisibility::After() {
  if (IsSet(R_ALWAYS)) *mValue = {VisibilityValue::kVisible, {}};
  else if (IsSet(R_NEVER)) *mValue = {VisibilityValue::kInvisible, {}};
  else if (IsSet(R_CONDITIONAL))
    *mValue = {VisibilityValue::kCondition, GetTextString(E_CONDITION).substr(0, kConditionBytes)};
  CForm::After();
}

bool RunVisibilityWindow(VisibilityValue& value) {
  return RunModalForm(new CVisibility, kVisibilityForm, &value, nullptr);
}
