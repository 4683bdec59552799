/*
 * Hands the printed-forms windows two callbacks, one checking a field's expression against the
 * names given and one editing a formula in the Calculation window.
 */
#include "app/form_formula_fields.h"

#include "lists/auto_fill.h"
#include "lists/calculation_dialog.h"
#include "printwin/formula_fields.h"

namespace {

bool CheckFormula(CXEditText& field, const std::vector<std::string>& names) {
  return CheckExpressionField(field, nullptr, IdentifierSource{names, true});
}

bool EditFormula(std::int16_t kind, std::string& text, const std::vector<std::string>& names) {
  FieldDialogSpec spec;
  spec.kind = kind;
  spec.text = text;
  spec.names = names;
  spec.fields = names;
  // Text changes only on acceptance, so cancelling keeps the old formula.
  if (!RunCalculationDialog(spec)) return false;
  text = spec.text;
  return true;
}

}  // namespace

void InstallFormFormulaFields() { InstallFormulaFields({&CheckFormula, &EditFormula}); }
