// The operator routines called directly, for what expressions cannot write: handles,
// error operands on either side and texts without storage.
#include "script/operators.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "script/fast_paths.h"
#include "script/parser.h"
#include "script/script_value_test_util.h"

namespace {

using value_test::Number;
using value_test::OfKind;
using value_test::Text;

ScriptValue Handle(ScriptHandle handle) {
  ScriptValue value;
  value.SetHandle(handle);
  return value;
}

ScriptValue Error(std::int16_t code) {
  ScriptValue value;
  value.SetError(code);
  return value;
}

TEST(OperatorsTest, ExactComparisonOfHandlesIsByIdentity) {
  CParser parser;
  struct {
    ScriptValue left, right;
    int expected;
  } cases[] = {
      {Handle(5), Handle(5), 0},
      {Handle(9), Handle(5), -1},  // the larger left handle answers -1
      {Handle(5), Handle(9), 1},
      {Handle(0), Number(0), 1},   // a handle and a non-handle differ
      {Number(0), Handle(0), 1},
  };
  for (auto& c : cases) EXPECT_EQ(CompareValuesExact(&parser, &c.left, &c.right), c.expected);
}

TEST(OperatorsTest, AnErrorOperandIsTheResult) {
  CParser parser;
  using Routine = ScriptValue* (*)(CParser*, ScriptValue*, ScriptValue*);
  for (Routine routine : {AddValues, SubtractValues, MultiplyValues, DivideValues, AndValues, OrValues}) {
    ScriptValue text = Text("abc");
    ScriptValue error = Error(19);
    ScriptValue* result = routine(&parser, &text, &error);
    EXPECT_EQ(result, &error);
    ScriptValue left = Error(17);
    ScriptValue right = Error(19);
    EXPECT_EQ(routine(&parser, &left, &right), &left) << "the left error first";
    text.Clear();
  }
  EXPECT_EQ(parser.mError, kScriptNoError) << "a passing error is not recorded again";
}

TEST(OperatorsTest, ValuesThatCannotBeAddedAreErrorTwelve) {
  CParser parser;
  ScriptValue left = Handle(1);
  ScriptValue right = OfKind(kValueEmpty);
  EXPECT_EQ(AddValues(&parser, &left, &right)->payload.code, kErrCannotAdd);
  // A date and a value that is neither a number nor a date leave the left operand.
  ScriptValue date;
  date.SetDate(86400);
  ScriptValue handle = Handle(1);
  EXPECT_EQ(AddValues(&parser, &date, &handle)->payload.date, 86400u);
}

TEST(OperatorsTest, ATextWithoutStorageComparesEmptyAndIsNotJoined) {
  CParser parser;
  ScriptValue bare = OfKind(kValueText);
  ScriptValue empty = Text("");
  EXPECT_EQ(CompareValues(&parser, &bare, &empty), 0);
  ScriptValue text = Text("abc");
  ScriptValue bareRight = OfKind(kValueText);
  ScriptValue* result = AddValues(&parser, &text, &bareRight);
  EXPECT_EQ(result, &text);
  EXPECT_EQ(text.Text(), "abc");
  empty.Clear();
  text.Clear();
}

// A number joined to a text is written after it as its conversion writes it, under each
// of the parser's format modes, with the fast paths on and off.
TEST(OperatorsTest, ANumberJoinedToATextIsItsTextAppended) {
  const double numbers[] = {0, -0.0, 7, -12, 12.5, 1e15, 1e300, 1.0 / 3, std::numeric_limits<double>::infinity()};
  for (int mode = 0; mode < 3; ++mode) {
    CParser parser;
    parser.mRawFormats = mode == 1;
    parser.mUseDefaultFormats = mode == 2;
    for (const double number : numbers) {
      std::string joined[2];
      for (const bool fast : {false, true}) {
        StScriptFastPaths paths(fast);
        ScriptValue left = Text("k\xC3\xA9");
        ScriptValue right = Number(number);
        ScriptValue* result = AddValues(&parser, &left, &right);
        ASSERT_EQ(result, &left);
        ASSERT_TRUE(left.IsText());
        joined[fast] = std::string(left.Text());
        left.Clear();
        right.Clear();
      }
      EXPECT_EQ(joined[1], joined[0]) << mode << " " << number;
      EXPECT_EQ(joined[1].substr(0, 3), "k\xC3\xA9");
      EXPECT_GT(joined[1].size(), 3u);
    }
  }
}

// Texts compare alike with the fast paths on and off: caseless in ASCII letters, a prefix
// first, cut at the first '@' of either, "@inner@" on the right a search.
TEST(OperatorsTest, TextsCompareTheSameBothWays) {
  const char* const texts[] = {"", "a", "A", "ab", "aB", "abc", "abd", "b", "@", "a@", "a@x", "ab@", "@a", "a@@",
                               "@b@", "item5", "item49", "ITEM5", "\xC3\xA9", "\xC3\x89", "[", "`", "{", "zz@q"};
  for (const char* left : texts)
    for (const char* right : texts) {
      std::int16_t order[2];
      for (const bool fast : {false, true}) {
        StScriptFastPaths paths(fast);
        order[fast] = CompareTexts(left, right);
      }
      EXPECT_EQ(order[1], order[0]) << '"' << left << "\" \"" << right << '"';
    }
}

TEST(OperatorsTest, TreeModeBuildsNodes) {
  CParser parser;
  parser.mBuildTree = true;
  ScriptValue left = Number(1);
  ScriptValue right = Number(2);
  ScriptValue* node = MultiplyValues(&parser, &left, &right);
  ASSERT_EQ(node->kind, kValueTreeNode);
  EXPECT_EQ(node->payload.integer, 6);
  EXPECT_EQ(NegateValue(&parser, &left)->payload.integer, 24);
  EXPECT_EQ(left.payload.number, 1) << "nothing is computed";
}

}  // namespace
