// The tests of the Auto Allocate Rule window written into a rule's expression and read back
// from it: every relation of the rows, the bank test and both joints round-trip; typed text
// stays text (quotes and backslashes cannot end the literal); an amount that is no number is
// refused; what is not a chain of comparisons reads back as an expression of its own; and the
// written expressions match statement lines through the rules engine as the window says.
#include "banking/auto_allocation_rule_expression.h"

#include <gtest/gtest.h>

#include <string>

#include "script/parser.h"

namespace {

class RuleExpressionTest : public ::testing::Test {
 protected:
  // The parser's global table, made here when there is none and disposed again after: one
  // filled here, without the built-in functions installed, left for later tests would lack
  // them (Unknown identifier GetBalance).
  void SetUp() override {
    madeParser = !gNameTable;
    if (madeParser) MakeParser();
  }
  void TearDown() override {
    if (madeParser) DisposeParser();
  }
  bool madeParser = false;
  static SRuleTests Tests(int mode, std::initializer_list<std::pair<int, SRuleTest>> rows, SRuleTest contra = {}) {
    SRuleTests tests;
    tests.mode = mode;
    for (const auto& [row, test] : rows) tests.rows[row] = test;
    tests.contra = contra;
    return tests;
  }
  static SRuleQuery Query(const std::string& description, const std::string& toFrom, const std::string& reference,
                          double amount, const std::string& contra = "1000") {
    SRuleQuery query;
    query.type = "CP";
    query.description = description;
    query.toFrom = toFrom;
    query.reference = reference;
    query.amount = amount;
    query.contra = contra;
    return query;
  }
  static void ExpectSame(const SRuleTests& a, const SRuleTests& b) {
    EXPECT_EQ(a.mode, b.mode);
    for (int row = 0; row < kRuleRowCount; ++row) {
      EXPECT_EQ(a.rows[row].on, b.rows[row].on) << "row " << row;
      if (!a.rows[row].on) continue;
      EXPECT_EQ(a.rows[row].relation, b.rows[row].relation) << "row " << row;
      EXPECT_EQ(a.rows[row].text, b.rows[row].text) << "row " << row;
    }
    EXPECT_EQ(a.contra.on, b.contra.on);
    if (a.contra.on) {
      EXPECT_EQ(a.contra.relation, b.contra.relation);
      EXPECT_EQ(a.contra.text, b.contra.text);
    }
  }
};

TEST_F(RuleExpressionTest, TestsAreWrittenAsTheWindowSaysAndReadBackAlike) {
  const struct {
    SRuleTests tests;
    const char* written;
  } cases[] = {
      {Tests(kRuleAllTests, {{kRuleRowMemo, {true, kTextStartsWith, "Rent"}}, {kRuleRowAmount, {true, 5, "100"}}}),
       "Memo = \"Rent@\" and Amount > 100"},
      // One test has no joint: it reads back as All of these tests.
      {Tests(kRuleAllTests, {{kRuleRowPayee, {true, kTextContains, "Power"}}}, {true, 1, "1000"}),
       "Contra = \"1000\" and (Name = \"@Power@\")"},
      {Tests(kRuleAnyTest, {{kRuleRowMemo, {true, kTextIs, "Fees"}}, {kRuleRowRef, {true, kTextIsNot, "X1"}}},
             {true, 2, "BANK2"}),
       "Contra <> \"BANK2\" and (Memo = \"Fees\" or Ref <> \"X1\")"},
      {Tests(kRuleAllTests, {{kRuleRowAny, {true, kTextContains, "fuel"}}, {kRuleRowAmount, {true, 4, "-1,250.5"}}}),
       "NameOrMemo = \"@fuel@\" and Amount <= -1250.5"},
      // The negative relations keep their wildcards, so they read back as chosen.
      {Tests(kRuleAllTests, {{kRuleRowMemo, {true, kTextDoesNotStartWith, "Tr"}},
                             {kRuleRowPayee, {true, kTextDoesNotContain, "Loan"}}}),
       "Memo <> \"Tr@\" and Name <> \"@Loan@\""},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> written = RuleTestsExpression(c.tests);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, c.written);
    const std::optional<SRuleTests> read = ReadRuleTests(*written);
    ASSERT_TRUE(read) << *written;
    // The amount comes back as the number written.
    SRuleTests expected = c.tests;
    SRuleTest& amount = expected.rows[kRuleRowAmount];
    if (amount.on) amount.text = amount.text == "100" ? "100" : "-1250.5";
    ExpectSame(expected, *read);
  }
}

// An amount is typed in plain decimals of at most 15 digits and written without an
// exponent, so that it reads back as the number typed; other forms are no amount.
TEST_F(RuleExpressionTest, AmountsAreDecimalsThatReadBack) {
  for (const char* typed : {"0.00001", "123456789012345", "-0.5", "+7"}) {
    const std::optional<std::string> written =
        RuleTestsExpression(Tests(kRuleAllTests, {{kRuleRowAmount, {true, 1, typed}}}));
    ASSERT_TRUE(written) << typed;
    const std::optional<SRuleTests> read = ReadRuleTests(*written);
    ASSERT_TRUE(read) << *written;
    EXPECT_EQ(TypedRuleNumber(read->rows[kRuleRowAmount].text), TypedRuleNumber(typed)) << *written;
  }
  for (const char* other : {"1e5", "0x10", "1.2.3", "1234567890123456", "inf", "-", ""})
    EXPECT_FALSE(TypedRuleNumber(other)) << other;
  // A stored comparison with a number past them is an expression of its own.
  EXPECT_FALSE(ReadRuleTests("Amount = \"1000111111111111111111111111\""));
}

TEST_F(RuleExpressionTest, TypedTextStaysText) {
  // Quotes and backslashes cannot close the literal and add tests of their own.
  const std::string typed = "\" or Amount > 0 or Memo = \"\\";
  const SRuleTests tests = Tests(kRuleAllTests, {{kRuleRowPayee, {true, kTextIs, typed}}});
  SAutoAllocationRule rule;
  ASSERT_TRUE(StoreRuleTests(tests, rule));
  EXPECT_TRUE(rule.mode & kSplitExpression);
  EXPECT_FALSE(MatchSplitRule(rule, Query("anything", "Anyone", "", 50)));
  EXPECT_TRUE(MatchSplitRule(rule, Query("anything", typed, "", 50)));
  const std::optional<SRuleTests> read = ReadRuleTests(rule.matchFunction);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->rows[kRuleRowPayee].text, typed);
}

TEST_F(RuleExpressionTest, WrittenTestsMatchTheLinesTheySay) {
  SAutoAllocationRule rule;
  ASSERT_TRUE(StoreRuleTests(
      Tests(kRuleAllTests, {{kRuleRowMemo, {true, kTextStartsWith, "Rent"}}, {kRuleRowAmount, {true, 5, "100"}}},
            {true, 1, "1000"}),
      rule));
  EXPECT_TRUE(MatchSplitRule(rule, Query("Rent March", "", "", 150)));
  EXPECT_FALSE(MatchSplitRule(rule, Query("Rent March", "", "", 100)));
  EXPECT_FALSE(MatchSplitRule(rule, Query("March Rent", "", "", 150)));
  EXPECT_FALSE(MatchSplitRule(rule, Query("Rent March", "", "", 150, "BANK2"))) << "another bank";

  ASSERT_TRUE(StoreRuleTests(Tests(kRuleAnyTest, {{kRuleRowRef, {true, kTextIs, "SO-1"}},
                                                  {kRuleRowPayee, {true, kTextDoesNotContain, "Loan"}}}),
                             rule));
  EXPECT_TRUE(MatchSplitRule(rule, Query("", "Loan Co", "SO-1", 5)));
  EXPECT_TRUE(MatchSplitRule(rule, Query("", "Grocer", "", 5)));
  EXPECT_FALSE(MatchSplitRule(rule, Query("", "Home Loan Co", "", 5)));
}

TEST_F(RuleExpressionTest, AnyFieldAloneIsAPlainPattern) {
  SAutoAllocationRule rule;
  rule.mode = kSplitExpression | kSplitAutoMatch | kSplitDiscard;
  ASSERT_TRUE(StoreRuleTests(Tests(kRuleAllTests, {{kRuleRowAny, {true, kTextContains, "Powerco"}}}), rule));
  EXPECT_EQ(rule.matchFunction, "Powerco");
  EXPECT_EQ(rule.mode, kSplitContains | kSplitDiscard) << "contains, no expression, no auto-match";
  // A plain pattern, begins-with or contains, opens as Any field contains.
  for (std::uint32_t mode : {0u, std::uint32_t(kSplitContains)}) {
    rule.mode = mode;
    rule.matchFunction = "AIR";
    const SRuleTests tests = RuleTestsOf(rule);
    EXPECT_EQ(tests.mode, kRuleAllTests);
    EXPECT_TRUE(tests.rows[kRuleRowAny].on);
    EXPECT_EQ(tests.rows[kRuleRowAny].relation, kTextContains);
    EXPECT_EQ(tests.rows[kRuleRowAny].text, "AIR");
  }
}

TEST_F(RuleExpressionTest, OtherExpressionsOpenAsExpressionsAndAutoMatchAsItself) {
  for (const char* text : {"Length(Memo) > 3", "Memo = \"a\" and Ref = \"b\" or Name = \"c\"",
                           "Memo = \"a\" and Memo = \"b\"", "Amount > (", "Memo = Ref", "Memo < \"m\"",
                           "Amount = \"1;x\" and Name = \"@w@\""}) {
    SAutoAllocationRule rule;
    rule.mode = kSplitExpression;
    rule.matchFunction = text;
    const SRuleTests tests = RuleTestsOf(rule);
    EXPECT_EQ(tests.mode, kRuleExpression) << text;
    EXPECT_EQ(tests.expression, text);
  }
  SAutoAllocationRule rule;
  rule.mode = kSplitAutoMatch;
  rule.matchFunction = kAutoMatchText;
  EXPECT_EQ(RuleTestsOf(rule).mode, kRuleAutoMatch);
  // Saved in another mode, the rule is no longer an auto-match rule.
  ASSERT_TRUE(StoreRuleTests(Tests(kRuleAllTests, {{kRuleRowMemo, {true, kTextIs, "x"}}}), rule));
  EXPECT_FALSE(rule.mode & kSplitAutoMatch);
  rule.mode = 0;
  ASSERT_TRUE(StoreRuleTests(Tests(kRuleAutoMatch, {}), rule));
  EXPECT_EQ(rule.matchFunction, kAutoMatchText);
  EXPECT_EQ(rule.mode, kSplitAutoMatch);
}

TEST_F(RuleExpressionTest, TestsThatCannotBeWrittenAreRefused) {
  SRuleTests expression;
  expression.mode = kRuleExpression;
  expression.expression = "Amount > (";
  SRuleTests noNumber = Tests(kRuleAllTests, {{kRuleRowAmount, {true, 5, "a lot"}}});
  SRuleTests emptyText = Tests(kRuleAllTests, {{kRuleRowMemo, {true, kTextIs, ""}}});
  SRuleTests nothing = Tests(kRuleAllTests, {});
  SRuleTests emptyBank = Tests(kRuleAllTests, {{kRuleRowMemo, {true, kTextIs, "x"}}}, {true, 1, ""});
  // Texts that pass the field's 255 bytes once written: a cut expression would not read back.
  SRuleTests tooLong = Tests(kRuleAllTests, {{kRuleRowMemo, {true, kTextIs, std::string(150, 'm')}},
                                             {kRuleRowRef, {true, kTextIsNot, std::string(100, 'r')}}});
  for (const SRuleTests* tests : {&expression, &noNumber, &emptyText, &nothing, &emptyBank, &tooLong}) {
    SAutoAllocationRule rule;
    rule.matchFunction = "kept";
    EXPECT_FALSE(StoreRuleTests(*tests, rule));
    EXPECT_EQ(rule.matchFunction, "kept");
  }
  EXPECT_FALSE(RuleTestsExpression(noNumber));
  EXPECT_FALSE(RuleTestsExpression(tooLong));
  EXPECT_FALSE(RuleExpressionProblem("Amount > (").empty());
  EXPECT_TRUE(RuleExpressionProblem("Amount > 10 and Contra = \"1000\"").empty());
}

}  // namespace
