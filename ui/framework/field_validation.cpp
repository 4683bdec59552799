#include "ui/framework/field_validation.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "accounting/detail_item_checks.h"
#include "foundation/pstring.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"
#include "ui/framework/form.h"
#include "ui/framework/form_item.h"
#include "ui/framework/item_help.h"
#include "ui/framework/pane.h"

namespace {

constexpr FourCharCode kRuleType = 'vali', kRequiredType = 'reva';
constexpr const char* kNotConforming = "Input does not conform to required format";
constexpr const char* kValueRequired = "A value is required for this field";
constexpr std::size_t kFieldBytes = 31;
constexpr std::int16_t kListNameField = 4, kListItemField = 5;

bool BeginsCaseless(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  });
}

std::string FieldText(CPane* field) {
  auto* item = dynamic_cast<MFormItem*>(field);
  return item ? item->ItemText().substr(0, kFieldBytes) : std::string();
}

void PutFieldText(CPane* field, const std::string& text) {
  if (auto* item = dynamic_cast<MFormItem*>(field)) item->SetItemText(text);
}

void MarkChecked(CPane* field) {
  if (auto* item = dynamic_cast<MFormItem*>(field)) item->MarkValueChecked();
}

ListChooser sChooser = nullptr;  // installed once at start-up; kept across resets

}  // namespace

std::string FieldValidationString(std::int16_t number) {
  if (number == 0) return {};
  if (number == kStockLocationValidation) return "List:Stock Locations";
  if (!CurrentDocumentFile) return {};
  Str255 rule;
  CurrentDocumentFile->GetPStringResource(kRuleType, number, rule);
  return std::string(reinterpret_cast<const char*>(rule + 1), rule[0]);
}

bool HasFieldValidation(std::int16_t number) { return number != 0 && !FieldValidationString(number).empty(); }

bool FieldRequiresValue(std::int16_t number) {
  return number != 0 && CurrentDocumentFile && CurrentDocumentFile->GetResourceData(kRequiredType, number) != nullptr;
}

void StoreFieldValidation(std::int16_t number, const std::string& rule, bool required) {
  if (number == 0 || number == kStockLocationValidation || !CurrentDocumentFile) return;
  Str255 text;
  StringToPStr(rule.substr(0, 255), text);
  CurrentDocumentFile->PutPStringResource(kRuleType, number, text);
  if (required) CurrentDocumentFile->PutByteResource(kRequiredType, number, 1);
  else CurrentDocumentFile->RemoveResource(kRequiredType, number);
}

std::vector<std::string> ValidationListItems(const std::string& list) {
  std::vector<std::string> items;
  OwnedRecord record(NewRecordForTable(kListsTable));
  if (!record) return items;
  CSelection* selection = NewSelection(kListsTable);
  record->AttachSelection(selection);
  record->ownsSelection = 1;
  selection->SelectAll();
  Str255 text;
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    record->GetFieldText(kListNameField, text);
    if (PStrToString(text) != list) continue;
    record->GetFieldText(kListItemField, text);
    items.push_back(PStrToString(text));
  }
  return items;
}

ExpressionRule SplitExpressionRule(const std::string& rule) {
  ExpressionRule split;
  std::string body = rule.rfind("Expr:", 0) == 0 ? rule.substr(5) : rule;
  // The first ";" outside quoted text ends the expression; the rest is the message.
  bool quoted = false;
  std::size_t at = std::string::npos;
  for (std::size_t i = 0; i < body.size() && at == std::string::npos; ++i) {
    if (body[i] == '"') quoted = !quoted;
    else if (body[i] == ';' && !quoted) at = i;
  }
  split.expression = body.substr(0, at);
  split.message = at == std::string::npos ? std::string() : body.substr(at + 1, 255);
  if (split.message.empty()) split.message = kNotConforming;
  return split;
}

bool ExpressionHolds(const std::string& expression, const std::string& value) {
  // Any user may store a rule in the document: it runs without the built-ins that reach
  // files, the network, other processes or write records.
  SavedFlagRestorer noSideEffects;
  if (!gNameTable) MakeParser();
  CNameTable names(gNameTable, nullptr);
  names.Insert(NewVariableWithText("_value", value));
  CParser parser;
  ScriptValue result;
  parser.ParseExpression(expression.c_str(), result, &names);
  bool holds = false;
  if (result.IsText()) holds = std::strtod(std::string(result.Text()).c_str(), nullptr) != 0;
  else if (result.kind == kValueNumber) holds = result.payload.number != 0;
  else if (result.kind == kValueDate) holds = result.payload.date != 0;
  result.Clear();
  names.DisposeItems();  // the table forgets its identifiers; "_value" is ours
  return holds;
}

void SetFieldListChooserRoutine(ListChooser chooser) { sChooser = chooser; }

bool ValidateWithString(CPane* field, bool quiet, const std::string& rule, ListChooser chooser) {
  std::string text = FieldText(field);
  const std::string typed = text;
  bool checked = false;
  const bool accepted = ValidateTextWithString(text, field, quiet, rule, chooser, &checked);
  if (!quiet && text != typed) PutFieldText(field, text);
  if (checked) MarkChecked(field);
  return accepted;
}

bool ValidateTextWithString(std::string& text, CView* tipView, bool quiet, const std::string& rule, ListChooser chooser,
                            bool* checked) {
  if (!chooser) chooser = sChooser;
  bool ignored = false;
  bool& marked = checked ? *checked : ignored;
  marked = false;
  if (rule.rfind("Expr:", 0) == 0) {
    const ExpressionRule split = SplitExpressionRule(rule);
    if (!ExpressionHolds(split.expression, text)) {
      if (!quiet) ShowToolTip(tipView, split.message);
      return false;
    }
    DisposeToolTip();
    DisposeCoachTip();
    return true;
  }
  if (rule.rfind("List:", 0) != 0) return true;
  const std::vector<std::string> items = ValidationListItems(rule.substr(5));
  std::string typed = text;
  if (!typed.empty() && typed.back() == '@') typed.pop_back();
  std::vector<std::string> matching;
  for (const std::string& item : items)
    if (BeginsCaseless(item, typed)) matching.push_back(item);
  if (matching.size() == 1) {
    if (quiet) return true;
    text = matching.front();
    marked = true;
    return true;
  }
  if (quiet) {
    marked = matching.empty();
    return !matching.empty();
  }
  std::string chosen;
  const bool picked = chooser && chooser(rule.substr(5), matching.empty() ? items : matching, typed, chosen);
  if (picked) text = chosen;
  marked = true;
  return picked;
}

bool ValidateFieldValue(CPane* field, std::int16_t number, bool accepting, bool quiet) {
  if (number == 0) return true;
  if (accepting) {
    if (number == kStockLocationValidation) return true;
    if (!(FieldRequiresValue(number) && HasFieldValidation(number))) return true;
  }
  if (ValidateWithString(field, quiet, FieldValidationString(number))) return true;
  if (auto* form = field ? dynamic_cast<CForm*>(field->supervisor) : nullptr) form->SelectItem(form->ItemOf(field));
  ShowToolTip(field, kValueRequired);
  return false;
}

bool CheckDetailDepartmentInWindow(CForm& window, CDetail& line, std::uint16_t type, const std::string* department,
                                   CProduct& item) {
  CBureaucrat* before = gGopher;
  auto* typing = dynamic_cast<MFormItem*>(before);
  if (typing && !typing->IsTypingField()) typing = nullptr;
  if (typing) typing->StopTyping();
  gGopher = &window;
  const bool accepted = CheckItemDepartment(line, type, false, department, item);
  if (typing && gGopher == &window) before->BecomeTarget();
  return accepted;
}
