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

// EvaluateNumber computes the walk's number to the bit, with no error, or refuses; a
// refused run changes nothing the walk would not find again.
TEST_F(ExpressionCodeTest, NumbersComputedDirectlyAreTheWalksToTheBit) {
  struct Case {
    const char* text;
    bool computed;
  };
  const Case kCases[] = {
      {"(x + 3) * 2 - y / 4", true}, {"x / z", true}, {"-x * -(y)", true}, {"x = 3.00001", true},
      {"x <> y", true}, {"x >= 3 & y < 10", true}, {"z | y", true}, {"x & y & z", true},
      {"(x & y) + (z | x) * 10", true}, {"a[1 + 1] * 2", true}, {"a[x - 1] + a[9]", true}, {"x == 3", true},
      {"a[z] > y", true}, {"a[x - 1] * y - x", true}, {"x + a[z] * y", true}, {"(x + 1) * y", true},
      // not numbers now, or not a number tree: the walk's way
      {"a[3] + 1", false}, {"s + x", false}, {"x + s", false}, {"d + 30", false}, {"Abs(x)", false},
      {"z & Touch()", false}, {"gone + 1", false}, {"x[1]", false}, {"!x", false}, {"x ± 1 … 3", false},
      {"a[x]", false}, {"(x + 1) * s", false}, {"a[s] + 1", false},
  };
  for (const Case& c : kCases) {
    ScriptValue root = Tree(c.text);
    ASSERT_FALSE(root.IsError()) << c.text;
    mParser.mOperandFloor = mParser.mOperandCount;
    const CExpressionCode code(&root);
    mLocals->Remove(mGone);
    double number = 0;
    const int touches = gTouchCalls;
    EXPECT_EQ(code.EvaluateNumber(&mParser, number), c.computed) << c.text;
    EXPECT_EQ(gTouchCalls, touches) << c.text;  // no call runs
    if (c.computed) {
      // Where the walk meets error 5, the number is not computed either.
      mParser.mNesting = kMaxExpressionNesting;
      EXPECT_FALSE(code.EvaluateNumber(&mParser, number)) << c.text;
      mParser.mNesting = 0;
      Outcome walked = Run(&root, nullptr, 0, 0);
      EXPECT_EQ(walked.error, kScriptNoError) << c.text;
      ASSERT_EQ(walked.value.kind, kValueNumber) << c.text;
      EXPECT_EQ(std::memcmp(&walked.value.payload.number, &number, sizeof number), 0) << c.text;
    }
    mLocals->Insert(mGone);
    mParser.mOperandFloor = 0;
    mParser.ReleaseOperands();
    root.Clear();
  }
  // A tree deeper than the number registers: 1 - (1 - (1 - ...)) with 15 and 16 operators.
  for (const std::size_t depth : {std::size_t{15}, std::size_t{16}}) {
    ScriptValue one;
    one.SetNumber(1);
    std::vector<ScriptValue> nodes(depth);
    for (std::size_t i = 0; i < depth; ++i) nodes[i] = MakeNode(kTokenMinus, &one, i + 1 < depth ? &nodes[i + 1] : &one);
    double number = 0;
    EXPECT_EQ(CExpressionCode(&nodes[0]).EvaluateNumber(&mParser, number), depth == 15) << depth;
  }
}

// BindElement binds a read of one element by a one-step index of a plain variable that
// holds an array, BindSteps any number tree whose names hold numbers and whose arrays are
// such variables; the bound reads give what EvaluateNumber gives (a missing element made as
// the read makes it, a refusal where it refuses) and no element once the variable holds no
// array.
TEST_F(ExpressionCodeTest, BoundReadsGiveWhatEvaluateNumberGives) {
  struct Case {
    const char* text;
    bool element;  // BindElement binds it
    bool steps;    // BindSteps binds it
  };
  const Case kCases[] = {
      {"a[2]", true, true},           {"a[x - 1]", true, true},      {"a[x + y]", true, true},
      {"a[x]", true, true},           {"a[x - 1] + 1", false, true}, {"a[a[2] - 18] * x", false, true},
      {"x >= 1 & a[x - 1] > y", false, true}, {"z & a[s]", false, false}, {"x[1]", false, false},
      {"s[1]", false, false},         {"x + 1", false, true},        {"s + 1", false, false},
      {"Abs(x)", false, false},       {"a[z]", true, true},          {"x >= 1 & a[z] > y", false, true},
      {"a[x - 1] * y - x", false, true}, {"a[z] > s", false, false}};
  for (const Case& c : kCases) {
    ScriptValue root = Tree(c.text);
    ASSERT_FALSE(root.IsError()) << c.text;
    const CExpressionCode code(&root);
    CExpressionCode::BoundElement element;
    CExpressionCode::BoundSteps steps;
    EXPECT_EQ(code.BindElement(&mParser, element), c.element) << c.text;
    EXPECT_EQ(code.BindSteps(&mParser, steps), c.steps) << c.text;
    double number = 0;
    const bool computed = code.EvaluateNumber(&mParser, number);
    if (c.element) {
      const double* held = element.Number();
      EXPECT_EQ(held != nullptr, computed) << c.text;
      if (held) {
        EXPECT_EQ(*held, number) << c.text;
      }
    }
    if (c.steps) {
      double bound = 0;
      EXPECT_EQ(steps.Evaluate(bound), computed) << c.text;
      if (computed) {
        EXPECT_EQ(bound, number) << c.text;
      }
    }
    if (c.element) {
      // The variable no longer holds an array: no element is read.
      ScriptValue saved;
      element.array->mValue.MoveTo(saved);
      element.array->SetNumber(1);
      EXPECT_EQ(element.Number(), nullptr) << c.text;
      EXPECT_FALSE(steps.Evaluate(number)) << c.text;
      element.array->mValue.Clear();
      saved.MoveTo(element.array->mValue);
    }
    mParser.ReleaseOperands();
    root.Clear();
  }
}

// BindTest binds comparisons (and truths) of numbers, names and elements by a name joined
// by And and Or; Holds answers whether EvaluateNumber's number is not 0, to NaN's equality
// and the tolerance, and refuses where it refuses.
TEST_F(ExpressionCodeTest, BoundTestsAnswerWhatEvaluateNumberGives) {
  Variable("n", std::numeric_limits<double>::quiet_NaN());
  Variable("w", 7);
  struct Case {
    const char* text;
    bool bound;
  };
  const Case kCases[] = {
      {"x >= 1 & a[z] > y", true}, {"x < 1 | a[z] = 0", true}, {"z & y", true}, {"x > n", true},
      {"n = x", true}, {"n", true}, {"n <> 1 | z", true}, {"x >= 3 & y < 10 | z", true},
      {"(x > 1 | y > 1) & (z | x = 3.00001)", true}, {"(z | y >= z) & (x == 3.00001 | z <= y)", true},
      {"x <= 2.99995", true}, {"y", true}, {"1 < x", true}, {"a[x] > 1", true}, {"a[w] = 0 | z", true},
      {"x > 1 & y > 1 & z > 1 & x > 1 & y > 1 & z > 1 & x > 1 & y > 1", true},
      // another shape, a name without a number, too many terms: not bound
      {"x > 1 & y > 1 & z > 1 & x > 1 & y > 1 & z > 1 & x > 1 & y > 1 & z > 1", false},
      {"x + 1 > 2", false}, {"a[z] > s", false}, {"s = 1", false}, {"d > 1", false}, {"!x", false},
      {"a[x - 1] > 1", false}, {"-x < 1", false}, {"Abs(x) > 1", false}};
  for (const Case& c : kCases) {
    ScriptValue root = Tree(c.text);
    ASSERT_FALSE(root.IsError()) << c.text;
    const CExpressionCode code(&root);
    CExpressionCode::BoundTest test;
    const bool bound = code.BindTest(&mParser, test);
    EXPECT_EQ(bound, c.bound) << c.text;
    if (bound) {
      bool holds = false;
      const bool answered = test.Holds(holds);
      double number = 0;
      EXPECT_EQ(answered, code.EvaluateNumber(&mParser, number)) << c.text;
      if (answered) {
        EXPECT_EQ(holds, number != 0) << c.text;
      }
      // Where the walk meets error 5, nothing is bound.
      mParser.mNesting = kMaxExpressionNesting;
      EXPECT_FALSE(code.BindTest(&mParser, test)) << c.text;
      mParser.mNesting = 0;
    }
    mParser.ReleaseOperands();
    root.Clear();
  }
  // The right side's element is read (and made) only where the left side does not decide.
  Variable("v", 9);
  CNameTable* elements = CNameTable::Lookup(mLocals, PStrConstant("a"), 1)->mValue.payload.array;
  const struct {
    const char* text;
    bool holds;
    bool made;
  } kShortCircuits[] = {{"z > 1 & a[v] = 0", false, false}, {"x > 1 | a[v] = 0", true, false}, {"x > 1 & a[v] = 0", true, true}};
  for (const auto& c : kShortCircuits) {
    ScriptValue root = Tree(c.text);
    const CExpressionCode code(&root);
    CExpressionCode::BoundTest test;
    ASSERT_TRUE(code.BindTest(&mParser, test)) << c.text;
    const std::int32_t before = elements->Count();
    bool holds = false;
    EXPECT_TRUE(test.Holds(holds)) << c.text;
    EXPECT_EQ(holds, c.holds) << c.text;
    EXPECT_EQ(elements->Count(), before + (c.made ? 1 : 0)) << c.text;
    mParser.ReleaseOperands();
    root.Clear();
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
