// Compiled expressions against the tree walk, which is the oracle: the same value, the same
// recorded error, the same slots counted and the same calls made, for a table of
// expressions and the corpus, run with room to spare, near the slot limit and near the
// nesting limit; names removed between parsing and running; short circuits around calls
// that count. (Names changed between runs: expression_tree_test.cpp.)
#include "script/expression_code.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "script/expression_test_util.h"
#include "script/operators.h"
#include "script/token_kinds.h"

namespace {

using expression_test::ExpressionTest;
using expression_test::gTouchCalls;

// What one evaluation left behind.
struct Outcome {
  ScriptValue value;
  ScriptErrorCode error = kScriptNoError;
  std::int32_t slots = 0;  // counted by the evaluation
  std::int32_t nesting = 0;
  int touches = 0;
};

class ExpressionCodeTest : public ExpressionTest {
 protected:
  void SetUp() override {
    ExpressionTest::SetUp();
    AddCorpusNames();
    mLocals->Insert(NewVariableWithText("t", "ABD"));
    mLocals->Insert(NewVariableWithText("e", ""));
    mGone = Variable("gone", 1);  // parsed against, removed before every run
  }

  // Evaluates root once, by the walk or by code, with used slots taken and the nesting
  // at nesting beforehand; everything the evaluation counted is released afterwards.
  Outcome Run(ScriptValue* root, const CExpressionCode* code, std::int16_t used, std::int32_t nesting) {
    const std::int16_t floor = mParser.mOperandFloor;
    const std::int16_t start = std::max(used, mParser.mOperandCount);
    mParser.mOperandCount = start;  // empty slots stand for values held by others
    mParser.mOperandFloor = start;
    mParser.mNesting = nesting;
    const int touches = gTouchCalls;
    Outcome outcome;
    ScriptValue* value = code ? code->Evaluate(&mParser) : mParser.EvaluateNode(root);
    value->CopyTo(outcome.value);
    outcome.error = mParser.mError;
    outcome.slots = mParser.mOperandCount - start;
    outcome.nesting = mParser.mNesting;
    outcome.touches = gTouchCalls - touches;
    mParser.mError = kScriptNoError;
    mParser.mNesting = 0;
    mParser.ReleaseOperands();
    mParser.mOperandFloor = floor;
    mParser.mOperandCount = floor;
    return outcome;
  }

  // The code of text's tree gives what the walk gives, at every start in starts (slots in
  // use, nesting); the number of starts that differed.
  int Compare(const std::string& text, const std::vector<std::pair<std::int16_t, std::int32_t>>& starts) {
    ScriptValue root = Tree(text);
    EXPECT_FALSE(root.IsError()) << text;
    if (root.IsError()) return 1;
    mParser.mOperandFloor = mParser.mOperandCount;
    const CExpressionCode code(&root);
    mLocals->Remove(mGone);
    int differences = 0;
    for (const auto& [used, nesting] : starts) {
      Outcome walked = Run(&root, nullptr, used, nesting);
      Outcome compiled = Run(&root, &code, used, nesting);
      const bool same = SameOperandTree(&walked.value, &compiled.value) && walked.error == compiled.error &&
                        walked.slots == compiled.slots && walked.nesting == compiled.nesting &&
                        walked.touches == compiled.touches;
      EXPECT_TRUE(same) << text << " (slots in use " << used << ", nesting " << nesting << "): error "
                        << walked.error << "/" << compiled.error << ", slots " << walked.slots << "/"
                        << compiled.slots << ", calls " << walked.touches << "/" << compiled.touches;
      differences += !same;
      walked.value.Clear();
      compiled.value.Clear();
    }
    mLocals->Insert(mGone);
    mParser.mOperandFloor = 0;
    mParser.ReleaseOperands();
    root.Clear();
    return differences;
  }

  // Room to spare, then every start close to the slot limit and to the nesting limit.
  static std::vector<std::pair<std::int16_t, std::int32_t>> Starts() {
    std::vector<std::pair<std::int16_t, std::int32_t>> starts = {{0, 0}};
    for (std::int16_t left = 0; left <= 12; ++left) starts.emplace_back(kParserOperandSlots - left, 0);
    for (std::int32_t left = 0; left <= 8; ++left) starts.emplace_back(0, kMaxExpressionNesting - left);
    return starts;
  }

  CVariable* mGone = nullptr;
};

TEST_F(ExpressionCodeTest, GivesWhatTheWalkGivesNearEveryLimit) {
  const char* const kCases[] = {
      // numbers, dates and their operators
      "(x + 3) * 2 - y / 4", "x / z", "-x", "!x", "!(x - 3)", "d + 30", "d - 1.5", "d - d", "d + d", "x = 3.00001",
      "x == 3", "x <> y", "x ± 1 … 3", "d ± d - 1 … d + 1", "x ± s … 3",
      // texts: joined, compared, mixed, repeated
      "s + \"-\" + t", "s + x", "x + s", "s + s + s + s + s + s + s + s + s + s", "e + s + e", "s * 3", "3 * s",
      "s = \"ABC\"", "s == \"abc\"", "s < t", "t <= s", "\"ab@\" = s", "s = 3", "e > s", "s + \"\" = \"abc\"",
      // short circuits, with calls that count
      "x > 1 & y < 10 | s = \"abc\"", "z & Touch()", "x | Touch()", "x & Touch()", "z | Touch() + 1",
      "s & 1", "(Touch() | Touch()) & z", "Fail() | Touch()",
      // calls, arrays, errors
      "Abs(-x) * -(y)", "Count(1, \"two\", '20240131')", "Count()", "Abs(x - 10) + Count(s, s + t)",
      "a[1 + 1]", "a[x]", "a[x] + a[2]", "a[9]", "x[1]", "Fail() + 1", "gone + 1", "1 + gone", "Fail() + gone", "gone | Fail()", "a[gone] + a[Fail()]", "s - 1",
      "Silent()", "Random() * 0",
      // wide trees, beyond the registers
      "1 - (2 - (3 - (4 - (5 - (6 - (7 - (8 - (9 - (10 - (11 - (12 - (13 - (14 - (15 - (16 - (17 - (18 - (19 - (20 "
      "- (21 - (22 - (23 - (24 - (25 - x))))))))))))))))))))))))",
  };
  int differences = 0;
  for (const char* text : kCases) differences += Compare(text, Starts());
  EXPECT_EQ(differences, 0);
}

TEST_F(ExpressionCodeTest, CorpusGivesWhatTheWalkGives) {
  const std::vector<std::string> corpus = expression_test::CorpusExpressions();
  EXPECT_GT(corpus.size(), 300u);
  for (const std::string& line : corpus)
    EXPECT_EQ(Compare(line, {{0, 0}, {kParserOperandSlots - 3, 0}, {0, kMaxExpressionNesting - 2}}), 0);
}

TEST_F(ExpressionCodeTest, DeepTreesMeetErrorFiveAsTheWalkDoes) {
  // Chains of negations built by hand around the nesting limit, and a sum whose right
  // side is such a chain.
  for (const std::size_t depth : {std::size_t{10}, std::size_t{998}, std::size_t{999}, std::size_t{1000},
                                  std::size_t{1001}, std::size_t{2000}, std::size_t{100000}}) {
    std::vector<ScriptValue> nodes(depth);
    ScriptValue leaf;
    leaf.SetNumber(1);
    for (std::size_t i = 0; i < nodes.size(); ++i)
      nodes[i] = MakeNode(kTokenNegate, i + 1 < nodes.size() ? &nodes[i + 1] : &leaf, nullptr);
    ScriptValue two;
    two.SetNumber(2);
    ScriptValue sum = MakeNode(kTokenPlus, &two, &nodes[0]);
    for (ScriptValue* root : {&nodes[0], &sum}) {
      const CExpressionCode code(root);
      for (const std::int32_t nesting : {0, 1, 5}) {
        Outcome walked = Run(root, nullptr, 0, nesting);
        Outcome compiled = Run(root, &code, 0, nesting);
        EXPECT_TRUE(SameOperandTree(&walked.value, &compiled.value)) << depth << " at " << nesting;
        EXPECT_EQ(walked.error, compiled.error) << depth << " at " << nesting;
        EXPECT_EQ(walked.slots, compiled.slots) << depth << " at " << nesting;
        EXPECT_EQ(compiled.nesting, nesting);
      }
    }
  }
}

TEST_F(ExpressionCodeTest, RunsTheTreeItselfAndWalksOnlyWhatItCannotHold) {
  struct Case {
    const char* text;
    std::int32_t walked;
  };
  const Case kCases[] = {{"(x + 3) * 2 - y / 4", 0}, {"s + \"-\" + t", 0}, {"Abs(x) + a[2] | x ± 1 … 3", 0},
                         {"x > 1 & y < 10 | s = \"abc\"", 0}};
  for (const Case& c : kCases) {
    ScriptValue root = Tree(c.text);
    EXPECT_EQ(CExpressionCode(&root).WalkedSubtrees(), c.walked) << c.text;
    mParser.ReleaseOperands();
    root.Clear();
  }
}

TEST_F(ExpressionCodeTest, UnboundedOperandsCountNothing) {
  // The script run time's parser: no slot limit and no counting.
  mParser.mOperandsUnbounded = true;
  ScriptValue root = Tree("(x + 3) * 2 - a[2] + Abs(y)");
  ASSERT_FALSE(root.IsError());
  const CExpressionCode code(&root);
  ScriptValue value;
  code.EvaluateInto(&mParser, value);
  EXPECT_EQ(value.payload.number, 12 - 20 + 2.5);
  EXPECT_EQ(mParser.mNesting, 0);
  mParser.mOperandsUnbounded = false;
  mParser.ReleaseOperands();
  root.Clear();
}

}  // namespace
