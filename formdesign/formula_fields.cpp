/*
 * Links a form's text items, given by number, with the expression check and the Calculation
 * window, using the caller's list of names for both.
 */
#include "formdesign/formula_fields.h"

#include "controls/edit_text.h"
#include "dialogs/auto_fill.h"
#include "dialogs/calculation_dialog.h"
#include "ui/framework/form.h"

bool CheckFormulaField(CForm& form, std::int16_t item, const std::vector<std::string>& names) {
  auto* field = dynamic_cast<CXEditText*>(form.GetPane(item));
  // An item that is no CXEditText passes unchecked.
  return !field || CheckExpressionField(*field, nullptr, IdentifierSource{names, true});
}

bool EditFormulaField(CForm& form, std::int16_t item, std::int16_t kind, const std::vector<std::string>& names) {
  FieldDialogSpec spec;
  spec.kind = kind;
  spec.text = form.GetTextString(item);
  spec.names = names;
  spec.fields = names;
  // Without an OK the field's text and the modified flag stay as they were.
  if (!RunCalculationDialog(spec)) return false;
  form.SetTextString(item, spec.text);
  if (auto* field = dynamic_cast<CXEditText*>(form.GetPane(item))) {
    field->BecomeTarget();
    field->SelectAll();
  }
  form.modified = true;
  return true;
}
