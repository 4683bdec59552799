// Field validation: an edit field may carry a validation number, under which the open
// document keeps a rule (resource 'vali', a length-prefixed text): "List:" and the name of
// a validation list (the value must be one of its items; typing offers them) or "Expr:"
// and an expression that must not be 0 for the value (the field's text is "_value"),
// optionally followed by ";" and the message shown when it is. A resource 'reva' under the
// same number makes a value required. Number 0x534C ("SL") is the built-in rule of the
// list "Stock Locations". Failures are answers of false with a tool tip at the field or
// the list's items offered; nothing raises. Fields are panes that are form items
// (form_item.h). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CForm;
class CPane;
class CView;

constexpr std::int16_t kStockLocationValidation = 0x534C;

// The rule of the number: "" for 0, for a number without one, and without a document.
// The document's rules, its validation lists and the expressions are the books' (the
// toolkit's port answers them).
std::string FieldValidationString(std::int16_t number);
bool HasFieldValidation(std::int16_t number);
// Whether the document asks a value of fields of the number.
bool FieldRequiresValue(std::int16_t number);
// Keeps the rule of the number in the document (an empty rule: none) and whether a value
// is required (checked again when a record is saved).
void StoreFieldValidation(std::int16_t number, const std::string& rule, bool required);
// The items of the named validation list of the document, in the table's order.
std::vector<std::string> ValidationListItems(const std::string& list);

// An "Expr:" rule's expression and message ("Input does not conform to required format"
// when the rule gives none).
struct ExpressionRule {
  std::string expression;
  std::string message;
};
ExpressionRule SplitExpressionRule(const std::string& rule);
// Whether the expression is true (not 0) with _value the text; built-ins with effects
// outside the expression refuse to run in it.
bool ExpressionHolds(const std::string& expression, const std::string& value);

// The check itself. Quiet checks open nothing. A list rule fills in the one item that
// begins with the field's text; several or none offer the choices (chooser: the list's
// name, the items offered, the text typed without a trailing "@") unless quiet, the chosen
// item going into the field. The field is marked checked (form_item.h) when a list rule
// filled it in, when the choices were offered, and when a quiet check found nothing.
using ListChooser = bool (*)(const std::string& list, const std::vector<std::string>& items, const std::string& typed,
                             std::string& chosen);
// The chooser of checks that name none: the program's Choices window, installed at
// start-up. Without one, several or no matching items only refuse the value.
void SetFieldListChooserRoutine(ListChooser chooser);
bool ValidateWithString(CPane* field, bool quiet, const std::string& rule, ListChooser chooser = nullptr);
// The same check of a text that is not a field's (a grid cell's): the item chosen or filled
// in replaces text; a formula's message shows at tipView; checked tells whether a field
// holding the text would be marked checked.
bool ValidateTextWithString(std::string& text, CView* tipView, bool quiet, const std::string& rule,
                            ListChooser chooser = nullptr, bool* checked = nullptr);
// The check of a field of the number (true for 0) on leaving it; with accepting, a field
// of a required number must hold a value: "A value is required for this field".
bool ValidateFieldValue(CPane* field, std::int16_t number, bool accepting, bool quiet);

// A check of the window's values (a detail line's department check) run on behalf of the
// window: while its alerts and choosers are up the window is the target and no field is
// being typed in, so none of them leaves a field half-way; the field typed in before
// becomes the target again afterwards. Answers the check's answer.
bool CheckInWindow(CForm& window, const std::function<bool()>& check);
