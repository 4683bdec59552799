// The expression grammar and the operators through it: one table of cases evaluated while
// parsing and again from a tree, the errors the grammar records, the nesting limit, and the
// evaluation order of calls.
#include <cstdio>
#include <string>

#include "foundation/dates.h"
#include "foundation/string_list.h"
#include "script/expression_test_util.h"
#include "script/operators.h"

namespace {

using expression_test::ExpressionTest;

// A value as the cases write it: 7, "abcd", date 2024-02-02 00:00:00, error 1, empty.
std::string Describe(const ScriptValue& value) {
  char text[64];
  switch (value.kind) {
    case kValueNumber:
      std::snprintf(text, sizeof text, "%.10g", value.payload.number);
      return text;
    case kValueText:
      return "\"" + std::string(value.Text()) + "\"";
    case kValueDate: {
      const DateFields f = DateToFields(value.payload.date);
      std::snprintf(text, sizeof text, "date %04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                    f.second);
      return text;
    }
    case kValueError:
      return "error " + std::to_string(value.payload.code);
    case kValueEmpty:
      return "empty";
    default:
      return "kind " + std::to_string(value.kind);
  }
}

// Describes a value that the caller hands over, and clears it.
std::string Show(ScriptValue value) {
  std::string text = Describe(value);
  value.Clear();
  return text;
}

std::string Repeat(const std::string& item, int times, const std::string& separator) {
  std::string out;
  for (int i = 0; i < times; ++i) out += (i ? separator : "") + item;
  return out;
}

struct Case {
  std::string text;
  std::string value;           // evaluated while parsing
  std::string tree = "same";   // evaluated from a tree, where it differs
};

TEST_F(ExpressionTest, EvaluatesWhileParsingAndFromATree) {
  Variable("x", 41);
  const Case cases[] = {
      // precedence and associativity
      {"1+2*3", "7"},
      {"(1+2)*3", "9"},
      {"2-3-4", "-5"},
      {"8/4/2", "1"},
      {"-2*3", "-6"},
      {"not 0 = 1", "1"},
      {"Not 3", "0"},
      {"not 0.5", "1"},
      {"1 & 0 | 1", "1"},
      {"(1 < 2) < 3", "1"},
      {"x + 1", "42"},
      // texts
      {"\"ab\"+\"cd\"", "\"abcd\""},
      {"\"3\"+4", "\"34\""},
      {"3+4", "7"},
      {"\"ab\"*3", "\"ababab\""},
      {"2*\"ab\"", "\"abab\""},
      {"\"ab\"*0", "\"\""},
      {"\"ab\"*-2", "\"\""},
      {"\"x\" * 1000000000000", "error 23"},
      // numbers
      {"1/0", "inf"},
      {"1 = 1.00005", "1"},
      {"1 = 1.0002", "0"},
      {"1 <> 1.0002", "1"},
      {"2 >= 2", "1"},
      {"2 > 2", "0"},
      {"2 <= 1", "0"},
      {"0/0 = 5", "1"},  // NaN compares equal
      {"5 \xC2\xB1 1 \xE2\x80\xA6 10", "1"},
      {"0 \xC2\xB1 1 \xE2\x80\xA6 10", "0"},
      {"\"b\" \xC2\xB1 \"A\" \xE2\x80\xA6 \"c\"", "1"},
      // comparisons of texts
      {"\"abc\" = \"ABC\"", "1"},
      {"\"abc\" == \"ABC\"", "1"},
      {"\"abcdef\" = \"abc@\"", "1"},
      {"\"abcdef\" == \"abc@\"", "0"},
      {"\"abcdef\" = \"@CD@\"", "1"},
      {"\"abdc\" = \"@cd@\"", "0"},
      {"\"ab\" < \"abc\"", "1"},
      {"\"10\" < 9", "1"},  // the number is compared as text
      {"\"\" == \"@x\"", "1"},
      // dates
      {"'20240131' + 1.5", "date 2024-02-02 00:00:00"},
      {"'20240131' + 1.4", "date 2024-02-01 00:00:00"},
      {"1.5 + '20240131'", "date 2024-02-02 00:00:00"},
      {"'20240131' - 1", "date 2024-01-30 00:00:00"},
      {"'20240131' - '20240130'", "1"},
      {"'20240131120000' - '20240131'", "0.5"},
      {"'20240131' - 1.5", "date 2024-01-29 00:00:00"},
      {"'20240131' + '20240131'", "error 7"},
      {"'20240131' > '20240130'", "1"},
      // and, or and calls: no short circuit while parsing, the right side's own number
      // from a tree; a call's result starts at 0 while parsing and at 1 from a tree
      {"2 & 3", "1", "3"},
      {"0 | 5", "1", "5"},
      {"0 & 5", "0"},
      {"Silent()", "0", "1"},
      {"Abs(-3) + Abs(2)", "5"},
      {"Count()", "0"},
      {"Count(1, 2, (3))", "3"},
      {"Fail()", "error 32"},
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(Evaluate(c.text)), c.value) << c.text;
    EXPECT_EQ(mParser.mOperandCount, mParser.mOperandFloor) << c.text << ": slots left held";
    if (c.text.empty()) continue;
    EXPECT_EQ(Show(EvaluateTree(c.text)), c.tree == "same" ? c.value : c.tree) << "tree of " << c.text;
  }
}

TEST_F(ExpressionTest, RecordsTheFirstSyntaxError) {
  const std::string arguments64 = "Count(" + Repeat("1", 64, ",") + ")";
  const std::string arguments65 = "Count(" + Repeat("1", 65, ",") + ")";
  const Case cases[] = {
      {"1 < 2 < 3", "error 1"},
      {"1)", "error 1"},
      {"1 2", "error 1"},
      {"*2", "error 1"},
      {"Abs", "error 3"},
      {"Abs 1", "error 3"},
      {"Abs(1", "error 1"},
      {"Abs(1 2)", "error 1"},
      {"(1", "error 4"},
      {"nosuch + 1", "error 9"},
      {"x[1]", "error 9"},
      {arguments64, "64"},
      {arguments65, "error 58"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(Evaluate(c.text)), c.value) << c.text;
    EXPECT_EQ(Show(Tree(c.text)).substr(0, 5) == "error", c.value.substr(0, 5) == "error") << "tree of " << c.text;
    mParser.ReleaseOperands();
  }
}

TEST_F(ExpressionTest, SubscriptsAnArrayByASum) {
  Str255 name;
  CToPStr("a", name);
  auto* array = new CAssociativeArray;
  CVariable* variable = NewIdentifier(name, kValueArray, static_cast<void*>(array));
  mLocals->Insert(variable);
  variable->ElementForNumber(2)->SetNumber(7);
  CVariable* b = Variable("b", 1);
  (void)b;

  EXPECT_EQ(Show(Evaluate("a[1+1]")), "7");
  EXPECT_EQ(Show(EvaluateTree("a[1+1] * 2")), "14");
  ScriptValue error = Evaluate("a[b = 1]");
  EXPECT_EQ(Show(std::move(error)), "error 1");
  EXPECT_EQ(mParser.mErrorPos, 4 - 1) << "the error stands at the \"=\" (token starts count from -1)";
  EXPECT_EQ(Show(Evaluate("(a)[1]")), "error 1") << "only a name is subscripted";

  // A name that is no array, when the tree runs: error 40.
  Variable("n", 3);
  EXPECT_EQ(Show(EvaluateTree("n[1]")), "error 40");
}

TEST_F(ExpressionTest, CallsBothSidesWhileParsingButShortCircuitsATree) {
  Evaluate("Touch() | Touch()");
  EXPECT_EQ(expression_test::gTouchCalls, 2);
  EXPECT_EQ(Show(EvaluateTree("Touch() | Touch()")), "1");
  EXPECT_EQ(expression_test::gTouchCalls, 3);
  EXPECT_EQ(Show(EvaluateTree("0 & Touch()")), "0");
  EXPECT_EQ(expression_test::gTouchCalls, 3);
}

TEST_F(ExpressionTest, DeepNestingIsErrorFiveNotACrash) {
  const int depth = 100000;
  const std::string cases[] = {
      std::string(depth, '(') + "1" + std::string(depth, ')'),
      std::string(depth, '-') + "1",
      Repeat("not", depth, " ") + " 1",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(Show(Evaluate(text)), "error 5") << text.substr(0, 10);
    EXPECT_EQ(Show(Tree(text)), "error 5") << text.substr(0, 10);
    mParser.ReleaseOperands();
  }
  // Within the limit both modes work.
  EXPECT_EQ(Show(Evaluate(std::string(900, '(') + "1" + std::string(900, ')'))), "1");
  EXPECT_EQ(Show(Evaluate(std::string(900, '-') + "1")), "1");
}

TEST_F(ExpressionTest, TheTwoHundredAndFirstOperandIsErrorFive) {
  // Every literal and every sum takes a slot in tree mode.
  EXPECT_EQ(Show(Tree(Repeat("1", 100, "+"))), "kind 10");
  mParser.ReleaseOperands();
  EXPECT_EQ(Show(Tree(Repeat("1", 101, "+"))), "error 5");
  mParser.ReleaseOperands();
  // Evaluating a tree of 163 slots needs more than the 37 left: the shared error operand
  // that answers must come through the and and the text sum unchanged.
  Variable("x", 1);
  EXPECT_EQ(Show(EvaluateTree("((" + Repeat("x", 80, "+") + ") & 1) + \"t\"")), "error 5");
}

TEST_F(ExpressionTest, CollectsErrorMessagesUpToTheLimit) {
  mParser.SetErrorList(true, 2);
  mParser.mIgnoredError = kErrUnknownIdentifier;
  const StObjectNumber object(static_cast<std::int16_t>(0x4000 | 12));
  Evaluate("1 +");
  Evaluate("nosuch");  // ignored code
  Evaluate("(1");
  Evaluate("1 < 2 < 3");  // past the limit
  ASSERT_EQ(mParser.mErrorList->Count(), 2);
  EXPECT_EQ(PStrToString(mParser.mErrorList->StringAt(1)->Text()), "Object 12, Syntax error - Expression is: 1 +");
  EXPECT_EQ(PStrToString(mParser.mErrorList->StringAt(2)->Text()), "Expected a ) - Expression is: (1");
  EXPECT_EQ(gCurrentObjectNumber, 0);
  mParser.SetErrorList(false, 0);
}

}  // namespace
