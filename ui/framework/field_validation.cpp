/*
 * Checks a field's text against the rule kept under its validation number. ValidateFieldValue
 * looks the rule up and passes it through ValidateWithString, which reads and writes the field, to
 * ValidateTextWithString, which works on plain text and decides. The rules, list items and
 * expression results come from ToolkitBooks(). CheckInWindow stands apart: it moves the target to
 * a window while a check runs.
 */
#include "ui/framework/field_validation.h"

#include <algorithm>
#include <cctype>

#include "ui/framework/form.h"
#include "ui/framework/form_item.h"
#include "ui/framework/item_help.h"
#include "ui/framework/pane.h"
#include "ui/framework/toolkit_books.h"

namespace {

constexpr const char* kNotConforming = "Input does not conform to required format";
constexpr const char* kValueRequired = "A value is required for this field";
constexpr std::size_t kFieldBytes = 31;

bool BeginsCaseless(const std::string& text, const std::string& prefix) {
  // Keeps the comparison below from reading past the end of a shorter text.
  if (prefix.size() > text.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  });
}

std::string FieldText(CPane* field) {
  auto* item = dynamic_cast<MFormItem*>(field);
  // Rules see at most the first 31 bytes of a field; a pane that is not a form item counts as
  // empty.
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
  return ToolkitBooks().FieldValidationRule(number);
}

bool HasFieldValidation(std::int16_t number) { return number != 0 && !FieldValidationString(number).empty(); }

bool FieldRequiresValue(std::int16_t number) { return number != 0 && ToolkitBooks().FieldValueRequired(number); }

void StoreFieldValidation(std::int16_t number, const std::string& rule, bool required) {
  // FieldValidationString answers these two numbers without asking the books, so a rule stored
  // under them would never be read.
  if (number == 0 || number == kStockLocationValidation) return;
  ToolkitBooks().StoreFieldValidation(number, rule, required);
}

std::vector<std::string> ValidationListItems(const std::string& list) { return ToolkitBooks().ValidationListItems(list); }

ExpressionRule SplitExpressionRule(const std::string& rule) {
  ExpressionRule split;
  std::string body = rule.rfind("Expr:", 0) == 0 ? rule.substr(5) : rule;
  // The first ";" outside quoted text ends the expression; the rest is the message.
  bool quoted = false;
  std::size_t at = std::string::npos;
  for (std::size_t i = 0; i < body.size() && at == std::string::npos; ++i) {
    // Quotes toggle, so in _value = "a;b";Not a;b the first semicolon is passed over and the
    // second splits; the message keeps its own semicolon.
    if (body[i] == '"') quoted = !quoted;
    else if (body[i] == ';' && !quoted) at = i;
  }
  split.expression = body.substr(0, at);
  split.message = at == std::string::npos ? std::string() : body.substr(at + 1, 255);
  if (split.message.empty()) split.message = kNotConforming;
  return split;
}

bool ExpressionHolds(const std::string& expression, const std::string& value) {
  return ToolkitBooks().ValidationExpressionHolds(expression, value);
}

void SetFieldListChooserRoutine(ListChooser chooser) { sChooser = chooser; }

bool ValidateWithString(CPane* field, bool quiet, const std::string& rule, ListChooser chooser) {
  std::string text = FieldText(field);
  const std::string typed = text;
  bool checked = false;
  const bool accepted = ValidateTextWithString(text, field, quiet, rule, chooser, &checked);
  // Compared with the shortened copy, not the field, so a long text is not cut down merely by
  // being checked.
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
  // A rule with neither prefix, the empty one included, accepts any text.
  if (rule.rfind("List:", 0) != 0) return true;
  const std::vector<std::string> items = ValidationListItems(rule.substr(5));
  std::string typed = text;
  // A trailing "@" is not part of the value: "gr@" is matched as "gr".
  if (!typed.empty() && typed.back() == '@') typed.pop_back();
  std::vector<std::string> matching;
  // With Red, Green and Blue, "gr" matches Green alone, "x" matches nothing, and an empty text
  // matches all three.
  for (const std::string& item : items)
    if (BeginsCaseless(item, typed)) matching.push_back(item);
  if (matching.size() == 1) {
    if (quiet) return true;
    text = matching.front();
    marked = true;
    return true;
  }
  // Several matches pass a quiet check unmarked, since the text may still become one of them; no
  // match fails and marks.
  if (quiet) {
    marked = matching.empty();
    return !matching.empty();
  }
  std::string chosen;
  const bool picked = chooser && chooser(rule.substr(5), matching.empty() ? items : matching, typed, chosen);
  if (picked) text = chosen;
  // Marked even when the choice was cancelled; the text then stays as typed.
  marked = true;
  return picked;
}

bool ValidateFieldValue(CPane* field, std::int16_t number, bool accepting, bool quiet) {
  if (number == 0) return true;
  if (accepting) {
    if (number == kStockLocationValidation) return true;
    // On accepting, only numbers that both require a value and have a rule are checked further.
    if (!(FieldRequiresValue(number) && HasFieldValidation(number))) return true;
  }
  if (ValidateWithString(field, quiet, FieldValidationString(number))) return true;
  if (auto* form = field ? dynamic_cast<CForm*>(field->supervisor) : nullptr) form->SelectItem(form->ItemOf(field));
  ShowToolTip(field, kValueRequired);
  return false;
}

bool CheckInWindow(CForm& window, const std::function<bool()>& check) {
  CBureaucrat* before = gGopher;
  auto* typing = dynamic_cast<MFormItem*>(before);
  // A form item that is not being typed in is not restored afterwards; the window then stays the
  // target.
  if (typing && !typing->IsTypingField()) typing = nullptr;
  if (typing) typing->StopTyping();
  gGopher = &window;
  const bool accepted = check();
  // If the check moved the target elsewhere, that choice stands and the field does not take it
  // back.
  if (typing && gGopher == &window) before->BecomeTarget();
  return accepted;
}
