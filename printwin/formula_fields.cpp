#include "printwin/formula_fields.h"

#include "controls/edit_text.h"
#include "foundation/log.h"
#include "ui/framework/form.h"

namespace {

FormulaFieldServices sServices;

}  // namespace

void InstallFormulaFields(const FormulaFieldServices& services) { sServices = services; }

bool CheckFormulaField(CForm& form, std::int16_t item, const std::vector<std::string>& names) {
  auto* field = dynamic_cast<CXEditText*>(form.GetPane(item));
  if (!field) return true;
  if (!sServices.check) {
    LogMessage("[ERROR] expressions cannot be checked: no checker is installed");
    return false;
  }
  return sServices.check(*field, names);
}

bool EditFormulaField(CForm& form, std::int16_t item, std::int16_t kind, const std::vector<std::string>& names) {
  if (!sServices.edit) return false;
  std::string text = form.GetTextString(item);
  if (!sServices.edit(kind, text, names)) return false;
  form.SetTextString(item, text);
  if (auto* field = dynamic_cast<CXEditText*>(form.GetPane(item))) {
    field->BecomeTarget();
    field->SelectAll();
  }
  form.modified = true;
  return true;
}
