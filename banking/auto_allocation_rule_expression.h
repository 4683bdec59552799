// The tests of the Auto Allocate Rule window (auto_allocation_rule_window.h) as the rule
// stores them: ticked rows of "Any field", "Memo", "Payee", "Reference" and "Amount", joined
// by "and" (All of these tests) or "or" (Any of these tests), optionally behind a test of the
// bank account, are written into MatchFunction as an expression of the expression language,
// and read back from it by parsing. A stored text that is not such a chain of comparisons is
// an expression of its own (mode 3); the auto-match marker is mode 4.
//
// Written form: [Contra = "1000" and (] Memo = "Rent@" and Amount > 100 [)]. Text values are
// quoted with "\" before every "\" and double quote, so typed text never becomes code; the
// amount is a number read from what was typed. A text row's relation is kept by "=" or "<>"
// and the "@" wildcards: "text@" starts with, "@text@" contains, "text" is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "import/auto_allocation_rules.h"

// Rows of tests, in the order the expression lists them.
enum ERuleTestRow : int { kRuleRowAny = 0, kRuleRowMemo, kRuleRowPayee, kRuleRowRef, kRuleRowAmount, kRuleRowCount };

// Modes of the window's popup.
enum ERuleTestMode : int { kRuleAllTests = 1, kRuleAnyTest = 2, kRuleExpression = 3, kRuleAutoMatch = 4 };

// Relations of a text row (popup items).
enum ERuleTextRelation : int {
  kTextStartsWith = 1, kTextContains, kTextIs, kTextIsNot, kTextDoesNotStartWith, kTextDoesNotContain
};
// Relations of the amount and bank rows (popup items): = <> < <= > >=.
const char* RuleRelationText(int item);

struct SRuleTest {
  bool on = false;
  int relation = 1;  // the row's popup item
  std::string text;  // as typed
};

struct SRuleTests {
  int mode = kRuleAllTests;
  SRuleTest rows[kRuleRowCount];
  SRuleTest contra;        // the bank account test (relation 1 "is", 2 "is not")
  std::string expression;  // mode 3
};

// The identifier a row tests.
const char* RuleRowIdentifier(int row);

// The expression of modes 1 and 2; none when the amount row is ticked and its text is not
// a number, or when the expression would pass the field's 255 bytes (cut, it would not read
// back).
std::optional<std::string> RuleTestsExpression(const SRuleTests& tests);
// The tests of a stored expression; none when the text does not parse, or is not one to five
// comparisons of distinct identifiers with constants joined alike by "and" or "or" (with the
// bank account test before them), the amount with a number.
std::optional<SRuleTests> ReadRuleTests(const std::string& expression);

// The window's tests of a stored rule: auto-match, the tests read back, an expression of its
// own, or the pattern of a plain text rule as an "Any field contains" test.
SRuleTests RuleTestsOf(const SAutoAllocationRule& rule);
// Stores the tests in the rule: MatchFunction and the bits 0x2, 0x100 and 0x80000. Only the
// "Any field" row alone is stored as a plain text pattern. False (the rule unchanged) when
// the tests cannot be written: no row ticked, an empty text, an amount that is no number,
// or an expression that does not parse.
bool StoreRuleTests(const SRuleTests& tests, SAutoAllocationRule& rule);
// A number as typed ("1,200.50", blanks allowed): plain decimals of at most 15 digits, with
// a sign and a point; none when the text is not one (an exponent, a hex number, more digits).
std::optional<double> TypedRuleNumber(const std::string& typed);
// Why an expression does not parse or evaluate on sample values, such as a text past the
// rule's limit (kRuleTextResultBytes) ("" when it does).
std::string RuleExpressionProblem(const std::string& expression);
