// The number built-ins through the real parser: each behaviour the family promises, the
// argument-count rule and error arguments, rounding in both modes and from the document.
#include "script/builtins/number_builtins.h"

#include <gtest/gtest.h>

#include "foundation/document_settings.h"
#include "script/builtins/builtin_test_util.h"

namespace {

using builtin_test::BuiltinTest;
using builtin_test::Case;

using NumberBuiltinsTest = BuiltinTest;

TEST_F(NumberBuiltinsTest, Examples) {
  // Some rows need the code to be understood. In Round(1.005, 2, 1) the first step gives 1.00; the
  // remaining 0.005 is 50000000 units of the tenth decimal, exactly the half, so 0.01 is added.
  // Mod(5, 0.5) raises 8 because the divisor is tested as a whole number, and 0.5 becomes 0.
  // Average(1, "x") counts the text as 0 but still divides by 2. Choose(1.5, ...) rounds its index
  // to 2.
  ExpectCases({
      {"Round(2.345, 2, 1)", "2.35"},
      {"Round(-2.345, 2, 1)", "-2.35"},
      {"Round(2.345, 2, 0)", "2.34"},
      {"Round(2.355, 2, 0)", "2.36"},
      {"Round(2.5, 0, 0)", "2"},
      {"Round(3.5, 0, 0)", "4"},
      {"Round(-2.5, 0, 0)", "-2"},
      {"Round(-2.5, 0, 1)", "-3"},
      {"Round(1234, -2, 0)", "1200"},
      {"Round(1234, -2, 1)", "1200"},
      {"Round(1250, -2, 0)", "1200"},
      {"Round(1.005, 2, 1)", "1.01"},  // binary 1.00499999... still counts as the half
      {"Mod(-7, 3)", "-1"},
      {"Mod(5, 0.5)", "error 8"},
      {"Mod(5.5, 2)", "1.5"},
      {"Choose(2, \"a\", \"b\", \"c\")", "b"},
      {"Choose(3, \"a\", \"b\")", ""},
      {"Choose(0, \"a\")", ""},
      {"Choose(1.5, \"a\", \"b\")", "b"},
      {"Average()", "0"},
      {"Average(1, \"x\")", "0.5"},
      {"Average(2, 4, 9)", "5"},
      {"Sum()", "0"},
      {"Sum(1, 2, 3.5)", "6.5"},
      {"Sign(0)", "1"},
      {"Sign(-0.1)", "-1"},
      {"Int(-2.7)", "-2"},
      {"Int(2.7)", "2"},
      {"If(\"0\", 1, 2)", "2"},
      {"If(\"1\", 1, 2)", "1"},
      {"If(0, \"yes\", \"no\")", "no"},
      {"TestFlags(-1, 255)", "255"},
      {"ClearFlag(255, 15)", "240"},
      {"SetFlag(0, 4294967295)", "4294967295"},
      {"SetFlag(1, 6)", "7"},
      {"Match(\"b\", \"a\", \"b\", \"b\")", "2"},
      {"Match(\"B\", \"a\", \"b\")", "2"},
      {"Match(1, 1.00001)", "1"},
      {"Match(1, 1.01)", "0"},
      {"Match(\"x\")", "0"},
      {"Max(3, 7, 5)", "7"},
      {"Min(3, -7, 5)", "-7"},
      {"Max(4)", "4"},
      {"Abs(-2.5)", "2.5"},
      {"Count()", "0"},
      {"Count(1, \"a\", 3)", "3"},
      {"Pow(2, 10)", "1024"},
      {"Log10(1000)", "3"},
      {"Log2(8)", "3"},
      {"LogN(1)", "0"},
      {"Sqrt(16)", "4"},
  });
}

TEST_F(NumberBuiltinsTest, WrongArgumentCountsRaiseError6) {
  // Mixes too few with too many arguments. Sum, Average and Count are absent because they accept
  // an empty list.
  for (const char* call : {"Abs()", "Abs(1, 2)", "Choose()", "If(1, 2)", "If(1, 2, 3, 4)", "Int()", "Match()",
                           "Max()", "Min()", "Mod(1)", "Pow(1)", "Log10()", "Log2(1, 2)", "LogN()", "Random()",
                           "Round(1)", "Sign()", "Sqrt(1, 2)", "TestFlags(1)", "SetFlag(1, 2, 3)", "ClearFlag()"})
    EXPECT_EQ(Shown(call), "error 6") << call;
}

// An argument holding an error value raises that value's own code; Int raises 17 instead
// and If does not test its condition.
TEST_F(NumberBuiltinsTest, ErrorArguments) {
  // A variable that holds an error value, since a literal cannot; 23 is recognisable when it comes
  // back as the raised code.
  CVariable* bad = Local("bad", kValueNumber);
  bad->mValue.SetError(23);
  // The bad argument is placed first or last to show that its position does not matter. If reads
  // the code 23 as a non-zero condition and so picks its first choice.
  ExpectCases({
      {"Abs(bad)", "error 23"},
      {"Sum(1, bad)", "error 23"},
      {"Max(1, bad)", "error 23"},
      {"Round(bad, 2)", "error 23"},
      {"Int(bad)", "error 17"},
      {"If(bad, \"first\", \"second\")", "first"},
  });
}

TEST_F(NumberBuiltinsTest, RoundWithoutModeUsesTheDocumentsRoundingMode) {
  // Before the setting is changed, halves go to the even neighbour: 234 rather than 235
  // hundredths.
  EXPECT_EQ(Shown("Round(2.345, 2)"), "2.34");
  RoundingMode = 1;
  EXPECT_EQ(Shown("Round(2.345, 2)"), "2.35");
  // A mode given in the call wins over the document's, which is still 1 here.
  EXPECT_EQ(Shown("Round(2.345, 2, 0)"), "2.34");
}

TEST_F(NumberBuiltinsTest, RandomStaysInItsRange) {
  // The draws are random, so the bounds are tested many times over.
  for (int i = 0; i < 200; ++i) {
    // A limit of 0 means no limit: the draw itself is answered, masked to 15 bits and so at most
    // 32767.
    const double unlimited = Number("Random(0)");
    EXPECT_GE(unlimited, 0);
    EXPECT_LE(unlimited, 32767);
    // -5 becomes 4294967291 as an unsigned number. That is larger than every draw, so the
    // remainder leaves the draw unchanged.
    const double negative = Number("Random(-5)");
    EXPECT_GE(negative, 0);
    EXPECT_LE(negative, 32767);
    const double limited = Number("Random(10)");
    EXPECT_GE(limited, 0);
    EXPECT_LT(limited, 10);
  }
}

// A bare call of an unconverted result keeps the chosen argument's kind.
TEST_F(NumberBuiltinsTest, ChooseAndIfCopyTheChosenValue) {
  // The condition 1 picks the date, which is copied as it is and not turned into a number or text.
  ScriptValue date = Evaluate("If(1, '1/2/2020', 0)");
  EXPECT_EQ(date.kind, kValueDate);
  date.Clear();
  // The text looks like a number but has to stay text.
  ScriptValue text = Evaluate("Choose(1, \"12\")");
  EXPECT_EQ(text.kind, kValueText);
  text.Clear();
}

// Calls the C++ function directly, without the parser or the conversion of results to text.
TEST(RoundToPlaces, HalvesWithinEightDigitsCountAsHalves) {
  EXPECT_DOUBLE_EQ(RoundToPlaces(0.125, 2, 0), 0.12);
  EXPECT_DOUBLE_EQ(RoundToPlaces(0.135, 2, 0), 0.14);
  EXPECT_DOUBLE_EQ(RoundToPlaces(-0.135, 2, 0), -0.14);
  // Just off the half: 12.51 rounds to 13, which is odd, so the half-way test runs. It finds
  // -49000000 units instead of -50000000, and 0.13 stands.
  EXPECT_DOUBLE_EQ(RoundToPlaces(0.1251, 2, 0), 0.13);
  // Mode 1 first gets floor(-12.5 + 0.5) = -12, that is -0.12. The remaining -0.005 is exactly
  // half a unit, so another 0.01 is taken away from zero.
  EXPECT_DOUBLE_EQ(RoundToPlaces(-0.125, 2, 1), -0.13);
}

}  // namespace
