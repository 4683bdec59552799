// CFieldDialog: the "Calculation" window (FORM 3112 "F_FD_FORMULA") in which a user types
// an expression of the script language, helped by a list of the names it may use, a list
// of the built-in functions and operator buttons that insert at the caret. The caller hands
// it a FieldDialogSpec; OK checks the result name and the expression (a bad one keeps the
// window open with the compiler's message) and writes them back into it, Cancel leaves it
// as it was. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/framework/form.h"

constexpr std::int16_t kCalculationForm = 3112;

// What the dialog edits, by kind.
enum FieldDialogKind : std::int16_t {
  kLayoutCalculation = 0,  // result name, expression, word wrap, always calculate, format
  kListColumn = 1,         // heading, result name, expression, word wrap, format
  kVisibilityCondition = 2,
  kNumberOfCopies = 3,
  kSearchFunction = 4,
  kAdvancedFind = 5,       // the expression of the advanced Find window (find_advanced.h)
  kConditionExpression = 7,
  kResultExpression = 8,
  kColumnValue = 9,   // a column's heading and expression
  kSavedFilter = 10,  // a filter's name, expression and the views it is for
};

// The "Filter is for:" scopes a saved filter is offered: all three, the first two (the
// list has views but no view groups) or none (the popup hidden: all views).
enum FilterScopeOffer : std::int16_t { kScopesAll = 0, kScopesNone = 1, kScopesViewOnly = 2 };

// Made by the caller, read and written by the dialog.
struct FieldDialogSpec {
  std::int16_t kind = kConditionExpression;
  std::vector<std::string> fields;  // the names shown in the field list
  std::vector<std::string> names;   // the names the expression may use
  bool unknownAreErrors = true;
  std::string text;        // the expression (at most 254 bytes)
  std::string resultName;  // kinds 0 and 1 (at most 31 bytes)
  std::string heading;     // kind 1, and the name of kinds 9 and 10 (at most 31 bytes)
  bool wordWrap = false, alwaysCalculate = false;
  std::int16_t formatGroup = 0, formatIndex = 0;  // kinds 0 and 1: 0 none, 1 number, 2 date
  // Kind 10: the chosen scope (1 all views, 2 current view, 3 current view group).
  std::int16_t filterScope = 1;
  std::int16_t filterScopes = kScopesAll;
};

// Where a function template's argument lies: [start, end) in text. The first one from the
// caret back to the "(" and forward to the next "," or ")"; the next one after the caret:
// the text after a space, "(" or "[" up to the next space, "," or ")", stepping over an
// optional argument's "[" before a comma. Both give {caret, caret} when there is none.
std::pair<std::size_t, std::size_t> SelectFirstArgument(const std::string& text, std::size_t caret);
std::pair<std::size_t, std::size_t> SelectNextArgument(const std::string& text, std::size_t caret);
// The text an operator button inserts: "()" for parentheses, quote pairs as they are, a
// title that begins with a space as it is, any other with a space on each side.
std::string OperatorInsertion(const std::string& title);
// The field list: the caller's fields, the separator "(-" and the document values, sorted;
// fields holding a separator (the groups of a name space, each sorted) keep their order.
std::vector<std::string> CalculationFieldNames(const std::vector<std::string>& fields);

class CFieldDialog : public CForm {
 public:
  enum : std::int16_t {
    T_RESULT = 4, M_FIELD = 5, T_HEADING = 7, B_CANCEL = 8, E_RESULT = 9, B_OK = 10, E_CALCULATION = 11,
    E_HEADING = 12, T_EQ = 13, M_FORMAT = 14, B_PLUS = 15, B_PAREN = 19, B_QUOTE = 24, B_SQUOTE = 29, B_OR = 30,
    L_FIELDS = 31, L_FUNCTIONS = 32, C_WRAP = 33, C_ALWAYS = 34, T_VIS = 35, M_FILTER = 37, B_SIMPLE = 38
  };

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void AdjustControls() override;
  void After() override;
  std::string GetHelpTopic() override;

  // Inserts text at the caret of the expression as the lists and buttons do.
  void InsertAtCaret(const std::string& text, bool isFunction);
  // Double-click on a row of L_FIELDS or L_FUNCTIONS (0-based).
  void InsertListRow(std::int16_t list, std::int32_t row);

 private:
  bool CheckResultName();
  bool HasResult() const { return mSpec->kind == kLayoutCalculation || mSpec->kind == kListColumn; }
  std::string FunctionRow() const;

  FieldDialogSpec* mSpec = nullptr;
};

// Runs the dialog over spec; true when OK wrote the edited values into it.
bool RunCalculationDialog(FieldDialogSpec& spec);
