/*
 * Turns the ticked tests of a rule into one expression text and recovers the tests by parsing such
 * a text. Writing goes from StoreRuleTests through RuleTestsExpression, which joins the rows in
 * kRowNames order; reading goes from RuleTestsOf through ReadRuleTests, which builds the parser's
 * tree, flattens it into SComparison records and assigns each to its row. Both directions use the
 * same relation numbering and "@" wildcards, so a change to one needs the matching change in the
 * other. Expressions are tried out against a temporary name table of sample values, with the
 * global name table made first if there is none.
 */
#include "banking/auto_allocation_rule_expression.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/pstring.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "script/text_literal.h"
#include "script/text_result_limit.h"
#include "script/token_kinds.h"

namespace {

// The first limit is for the whole stored text, the second for one typed text inside an
// expression, before quotes, escapes and wildcards are added.
constexpr std::size_t kMatchFunctionBytes = 255, kTestTextBytes = 249;
// Popup item n is entry n - 1 here and in kRelationTokens, so the two arrays must stay in the same
// order: item 5 writes ">" and kTokenGreater reads back as 5.
constexpr const char* kRelations[] = {"=", "<>", "<", "<=", ">", ">="};
constexpr std::int32_t kRelationTokens[] = {kTokenEqual,       kTokenNotEqual,      kTokenLess,
                                            kTokenLessEqual,   kTokenGreater,       kTokenGreaterEqual};
// Indexed by ERuleTestRow, so the order must follow that enum; reading looks an identifier up here
// to find its row.
constexpr const char* kRowNames[] = {"NameOrMemo", "Memo", "Name", "Ref", "Amount"};

// The most digits a typed amount holds.
constexpr std::size_t kAmountDigits = 15;

std::string Cut(const std::string& text, std::size_t bytes) { return text.size() > bytes ? CutUTF8(text, bytes) : text; }

// A number in plain decimals, the shortest that reads back as the same number: the
// expression language reads no exponent. A typed amount has at most 15 digits
// (TypedRuleNumber), so its text stays short.
std::string NumberText(double value) {
  // Fixed notation of a large double runs past 300 characters (the largest has 309 digits before
  // the point), so the buffer is wider than a typed amount needs.
  char text[400];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  // to_chars writes no terminating zero, so the end of the text comes from the returned pointer.
  return std::string(text, written.ptr);
}

// A name table over the global one holding the six identifiers of a rule with sample values.
class CSampleNames {
 public:
  CSampleNames() {
    // The global table is the parent of the sample table, so it has to exist before the next line
    // uses it.
    if (!gNameTable) MakeParser();
    mNames = new CNameTable(gNameTable, "autosplit5");
    Add("Ref", "0");
    Add("Contra", "BK");
    Add("Name", "X");
    Add("Memo", "Y");
    Add("NameOrMemo", "Y");
    // Amount is inserted by hand because Add stores text; it must be a number for a comparison
    // such as Amount > 100 to be evaluated as one.
    auto* amount = new CConstant;
    Str255 name;
    StringToPStr("Amount", name);
    amount->SetName(name);
    amount->SetNumber(1);
    mNames->Insert(amount);
  }
  ~CSampleNames() { mNames->DisposeAll(); }
  // The destructor disposes of the table through mNames, so a copy would dispose of the same table
  // twice.
  CSampleNames(const CSampleNames&) = delete;
  CSampleNames& operator=(const CSampleNames&) = delete;
  CNameTable* Table() const { return mNames; }

 private:
  void Add(const char* name, const char* value) {
    auto* constant = new CConstant;
    Str255 pascal;
    StringToPStr(name, pascal);
    constant->SetName(pascal);
    constant->SetText(value);
    mNames->Insert(constant);
  }
  CNameTable* mNames = nullptr;
};

// One comparison of the tree: identifier, relation (popup item 1-6) and constant.
struct SComparison {
  std::string identifier;
  int relation = 0;
  bool isText = false;
  std::string text;
  double number = 0;
};

// Accepts only an identifier on the left and a constant on the right: Memo = Ref and 100 < Amount
// both give none, and the caller then treats the whole text as an expression of its own.
std::optional<SComparison> ComparisonOf(const ScriptValue* node) {
  if (!node || !IsNode(*node)) return std::nullopt;
  SComparison comparison;
  // The relation stays 0 when the operator is none of the six, which the check below turns into
  // none.
  for (int i = 0; i < 6; ++i)
    if (NodeOperator(*node) == kRelationTokens[i]) comparison.relation = i + 1;
  const ScriptValue* left = NodeLeft(*node);
  const ScriptValue* right = NodeRight(*node);
  if (comparison.relation == 0 || !left || !right || !IsIdentifierReference(*left)) return std::nullopt;
  comparison.identifier = PStrToString(ReferenceName(*left));
  bool negative = false;
  // A negative constant arrives as a negate node around a number: Amount <= -1250.5 has the node
  // on its right, and the operand is taken from whichever side holds it. Negating anything but a
  // number is refused.
  if (IsNode(*right) && NodeOperator(*right) == kTokenNegate) {
    negative = true;
    right = NodeLeft(*right) ? NodeLeft(*right) : NodeRight(*right);
    if (!right || right->kind != kValueNumber) return std::nullopt;
  }
  if (right->kind == kValueText) {
    comparison.isText = true;
    comparison.text = std::string(right->Text());
  } else if (right->kind == kValueNumber || right->kind == kValueDate) {
    comparison.number = negative ? -right->payload.number : right->payload.number;
    if (right->kind == kValueDate) comparison.number = double(right->payload.date);
  } else {
    return std::nullopt;
  }
  return comparison;
}

// The comparisons of a chain joined from left to right by one kind of joint.
bool Flatten(const ScriptValue* node, std::int32_t& joint, std::vector<SComparison>& out) {
  // A chain leans to the left: a and b and c is (a and b) and c, so the right side must be a
  // single comparison and the left side is flattened in turn. The joint starts at 0 and is fixed
  // by the outermost node; a different one further down fails the chain.
  if (node && IsNode(*node) && (NodeOperator(*node) == kTokenAnd || NodeOperator(*node) == kTokenOr)) {
    if (joint != 0 && joint != NodeOperator(*node)) return false;
    joint = NodeOperator(*node);
    const ScriptValue* right = NodeRight(*node);
    const std::optional<SComparison> last = ComparisonOf(right);
    // The right side is checked before descending and added after, which keeps the written order
    // and leaves the list empty when any part of the chain fails.
    if (!last || !Flatten(NodeLeft(*node), joint, out)) return false;
    out.push_back(*last);
    return true;
  }
  const std::optional<SComparison> one = ComparisonOf(node);
  if (!one) return false;
  out.push_back(*one);
  return true;
}

// A bank or row value may be stored as a number; it becomes text here, so Contra = 1000 reads as
// the text 1000.
std::string ValueText(const SComparison& comparison) {
  return comparison.isText ? comparison.text : NumberText(comparison.number);
}

// A text row's popup item and text from "=" or "<>" and the wildcards.
bool ReadTextTest(const SComparison& comparison, SRuleTest& test) {
  // Text rows know only "=" and "<>", items 1 and 2; Memo < "m" has no popup item.
  if (comparison.relation > 2) return false;
  std::string text = ValueText(comparison);
  const bool equal = comparison.relation == 1;
  // Both ends are tested before the trailing "@" alone, or "@Power@" would read as a starts-with
  // test. The size check asks for at least one character between the wildcards.
  if (text.size() > 2 && text.front() == '@' && text.back() == '@') {
    test.relation = equal ? kTextContains : kTextDoesNotContain;
    text = text.substr(1, text.size() - 2);
  } else if (!text.empty() && text.back() == '@') {
    test.relation = equal ? kTextStartsWith : kTextDoesNotStartWith;
    text.pop_back();
  } else {
    test.relation = equal ? kTextIs : kTextIsNot;
  }
  test.on = true;
  test.text = text;
  return true;
}

// Evaluates the expression on the sample values and reports only whether that worked; the result
// itself is dropped. The two guards last until the function returns, so they cover the whole
// evaluation.
bool Parses(const std::string& expression, CNameTable* names) {
  SavedFlagRestorer noSideEffects;
  const CTextResultLimit shortTexts(kRuleTextResultBytes);
  CParser parser;
  ScriptValue value;
  const bool parsed = parser.ParseExpression(expression.c_str(), value, names) && !value.IsError();
  value.Clear();
  parser.ReleaseOperands();
  return parsed;
}

}  // namespace

// Commas and blanks are dropped wherever they stand, so "1,200.50" becomes 1200.50 with six digits
// and one point, and gives 1200.5. A sign counts only in first place.
std::optional<double> TypedRuleNumber(const std::string& typed) {
  std::string digits;
  for (char c : typed)
    if (c != ',' && c != ' ') digits.push_back(c);
  // Plain decimals as an amount is typed: a sign, at most 15 digits (a double holds them
  // exactly) and one point; no exponent, which the written expression could not carry.
  const std::size_t start = !digits.empty() && (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
  std::size_t count = 0, points = 0;
  for (std::size_t i = start; i < digits.size(); ++i) {
    if (digits[i] == '.') {
      ++points;
    } else if (digits[i] >= '0' && digits[i] <= '9') {
      ++count;
    } else {
      return std::nullopt;
    }
  }
  // Needing one digit refuses an empty text, a lone sign and a lone point. Leading zeros count
  // towards the 15.
  if (count == 0 || count > kAmountDigits || points > 1) return std::nullopt;
  return std::strtod(digits.c_str(), nullptr);
}

const char* RuleRelationText(int item) { return item >= 1 && item <= 6 ? kRelations[item - 1] : "="; }

const char* RuleRowIdentifier(int row) { return row >= 0 && row < kRuleRowCount ? kRowNames[row] : ""; }

// Checks neither that a row is ticked nor that a text is filled in: a bank test without rows would
// leave empty parentheses. StoreRuleTests refuses those cases before calling.
std::optional<std::string> RuleTestsExpression(const SRuleTests& tests) {
  const std::string joint = tests.mode == kRuleAnyTest ? " or " : " and ";
  std::string text;
  // The parentheses keep the rows together behind the bank test even when they are joined by "or",
  // and let ReadRuleTests find the bank test as the left side of the root.
  if (tests.contra.on)
    text = std::string("Contra ") + RuleRelationText(tests.contra.relation) + " " +
           QuotedTextLiteral(Cut(tests.contra.text, kTestTextBytes), '"') + " and (";
  bool first = true;
  for (int row = 0; row < kRuleRowCount; ++row) {
    const SRuleTest& test = tests.rows[row];
    if (!test.on) continue;
    if (!first) text += joint;
    first = false;
    text += std::string(kRowNames[row]) + " ";
    if (row == kRuleRowAmount) {
      const std::optional<double> amount = TypedRuleNumber(test.text);
      if (!amount) return std::nullopt;
      text += std::string(RuleRelationText(test.relation)) + " " + NumberText(*amount);
      continue;
    }
    const int relation = test.relation;
    const bool contains = relation == kTextContains || relation == kTextDoesNotContain;
    const bool starts = relation == kTextStartsWith || relation == kTextDoesNotStartWith;
    // Items 1 to 3 are the positive relations and 4 to 6 their negations, so the order of
    // ERuleTextRelation matters. Item 6 with Loan gives <> "@Loan@".
    text += relation <= kTextIs ? "= " : "<> ";
    // The text is cut before the wildcards go on, so a long text cannot lose its closing "@".
    text += QuotedTextLiteral((contains ? "@" : "") + Cut(test.text, kTestTextBytes) + (contains || starts ? "@" : ""), '"');
  }
  if (tests.contra.on) text += ")";
  // A cut expression would not read back (its last text loses its closing quote).
  if (text.size() > kMatchFunctionBytes) return std::nullopt;
  return text;
}

std::optional<SRuleTests> ReadRuleTests(const std::string& expression) {
  CSampleNames names;
  // A first pass evaluates the text and drops what ends in an error; the second, with mBuildTree
  // set, yields the tree whose shape is examined.
  if (!Parses(expression, names.Table())) return std::nullopt;
  CParser parser;
  parser.mBuildTree = true;
  ScriptValue root;
  std::optional<SRuleTests> read;
  if (parser.ParseExpression(expression.c_str(), root, names.Table()) && !root.IsError()) {
    SRuleTests tests;
    const ScriptValue* rest = &root;
    // The bank test is split off only when it is the whole left side of an "and". Without
    // parentheses, a bank test and two rows joined by "and" have another "and" on the left, so
    // Contra stays in the chain, matches no row and the text is no set of tests.
    if (IsNode(root) && NodeOperator(root) == kTokenAnd) {
      const std::optional<SComparison> contra = ComparisonOf(NodeLeft(root));
      if (contra && contra->identifier == "Contra" && contra->relation <= 2) {
        tests.contra = {true, contra->relation, ValueText(*contra)};
        rest = NodeRight(root);
      }
    }
    std::int32_t joint = 0;
    std::vector<SComparison> comparisons;
    bool fits = Flatten(rest, joint, comparisons) && comparisons.size() <= kRuleRowCount;
    for (const SComparison& comparison : comparisons) {
      int row = -1;
      for (int r = 0; r < kRuleRowCount; ++r)
        if (comparison.identifier == kRowNames[r]) row = r;
      // Each row holds one test, so a second comparison of the same identifier has no place: Memo
      // = "a" and Memo = "b" stays an expression.
      if (!fits || row < 0 || tests.rows[row].on) {
        fits = false;
        break;
      }
      if (row == kRuleRowAmount) {
        // The window's amount is a number: an amount compared with text is an expression.
        tests.rows[row] = {true, comparison.relation, ValueText(comparison)};
        fits = TypedRuleNumber(tests.rows[row].text).has_value();
      } else {
        fits = ReadTextTest(comparison, tests.rows[row]);
      }
    }
    // A single comparison leaves the joint at 0 and so reads as all tests.
    tests.mode = joint == kTokenOr ? kRuleAnyTest : kRuleAllTests;
    if (fits) read = tests;
  }
  // The tree is walked through pointers into root, so it is cleared only now; the tests hold their
  // own copies of the texts.
  root.Clear();
  parser.ReleaseOperands();
  return read;
}

SRuleTests RuleTestsOf(const SAutoAllocationRule& rule) {
  SRuleTests tests;
  if (rule.mode & kSplitAutoMatch) {
    tests.mode = kRuleAutoMatch;
    return tests;
  }
  // The stored text is kept beside the tests even when they read back as rows; the auto-match
  // marker is left out.
  if (rule.matchFunction != kAutoMatchText) tests.expression = rule.matchFunction;
  // A double quote marks an expression even when the mode bit is not set. Text that cannot be read
  // as rows then opens in expression mode.
  if ((rule.mode & kSplitExpression) || rule.matchFunction.find('"') != std::string::npos) {
    if (std::optional<SRuleTests> read = ReadRuleTests(rule.matchFunction)) {
      read->expression = tests.expression;
      return *read;
    }
    tests.mode = kRuleExpression;
    return tests;
  }
  tests.rows[kRuleRowAny] = {true, kTextContains, rule.matchFunction};
  return tests;
}

std::string RuleExpressionProblem(const std::string& expression) {
  if (expression.empty()) return "The expression is empty.";
  CSampleNames names;
  SavedFlagRestorer noSideEffects;
  const CTextResultLimit shortTexts(kRuleTextResultBytes);
  CParser parser;
  ScriptValue value;
  std::string problem;
  // Only an error is a problem, not a false result: Amount > 10 is false for the sample amount 1
  // and still passes.
  if (!parser.ParseExpression(expression.c_str(), value, names.Table()) || value.IsError())
    problem = parser.mError == kErrNumberRange
                  ? "The expression makes a value out of range, such as a text past " +
                        std::to_string(kRuleTextResultBytes / 1024) + " KB."
                  : "The expression cannot be read (error " + std::to_string(int(parser.mError)) + ").";
  value.Clear();
  parser.ReleaseOperands();
  return problem;
}

bool StoreRuleTests(const SRuleTests& tests, SAutoAllocationRule& rule) {
  // Only these three bits are rewritten; others, such as kSplitDiscard, pass through. The new
  // values stay in locals until the end, so each early return leaves the rule as it was.
  std::uint32_t mode = rule.mode & ~(kSplitContains | kSplitExpression | kSplitAutoMatch);
  std::string match;
  const SRuleTest& any = tests.rows[kRuleRowAny];
  // One row has no joint, so this holds for all tests and any test alike.
  bool anyAlone = any.on && !tests.contra.on;
  for (int row = kRuleRowMemo; row < kRuleRowCount; ++row) anyAlone = anyAlone && !tests.rows[row].on;
  if (tests.mode == kRuleAutoMatch) {
    mode |= kSplitAutoMatch;
    match = kAutoMatchText;
  } else if (tests.mode == kRuleExpression) {
    if (!RuleExpressionProblem(tests.expression).empty()) return false;
    mode |= kSplitExpression;
    match = Cut(tests.expression, kMatchFunctionBytes);
  } else if (anyAlone) {
    if (any.text.empty()) return false;
    if (any.relation == kTextContains) mode |= kSplitContains;
    match = Cut(any.text, kMatchFunctionBytes);
  } else {
    bool ticked = false;
    for (int row = 0; row < kRuleRowCount; ++row) {
      ticked = ticked || tests.rows[row].on;
      // An empty amount is let through here because TypedRuleNumber refuses it when the expression
      // is written.
      if (tests.rows[row].on && row != kRuleRowAmount && tests.rows[row].text.empty()) return false;
    }
    // The bank test does not count as a ticked row, so it cannot be stored by itself.
    if (!ticked || (tests.contra.on && tests.contra.text.empty())) return false;
    const std::optional<std::string> expression = RuleTestsExpression(tests);
    if (!expression) return false;
    mode |= kSplitExpression;
    match = *expression;
  }
  rule.mode = mode;
  rule.matchFunction = match;
  return true;
}
