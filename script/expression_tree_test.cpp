// Operand trees: constant folding, printing a tree back as text, and the round trip of a
// corpus of expressions (print, parse again: the same tree and the same value).
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "script/expression_code.h"
#include "script/expression_test_util.h"
#include "script/operators.h"
#include "script/token_kinds.h"

namespace {

using expression_test::ExpressionTest;

bool SameTree(const ScriptValue* a, const ScriptValue* b) { return SameOperandTree(a, b); }
bool SameValue(const ScriptValue& a, const ScriptValue& b) { return SameTree(&a, &b); }

class TreeTest : public ExpressionTest {
 protected:
  void SetUp() override {
    ExpressionTest::SetUp();
    AddCorpusNames();
  }

  // Parses a tree and folds it; the printed text of the folded tree.
  std::string Folded(const std::string& text) {
    ScriptValue root = Tree(text);
    mParser.FoldConstants(&root);
    std::string printed = Print(&root);
    mParser.ReleaseOperands();
    root.Clear();
    return printed;
  }

  // Evaluates a tree held in the slots of parser, by the walk or by its code, into value;
  // the evaluation's slots are released.
  static ScriptValue ValueOf(CParser& parser, ScriptValue* root, const CExpressionCode* code = nullptr) {
    const std::int16_t floor = parser.mOperandFloor;
    parser.mOperandFloor = parser.mOperandCount;
    ScriptValue value;
    (code ? code->Evaluate(&parser) : parser.EvaluateNode(root))->CopyTo(value);
    parser.ReleaseOperands();
    parser.mOperandFloor = floor;
    return value;
  }
  ScriptValue ValueOf(ScriptValue* root) { return ValueOf(mParser, root); }
};

TEST_F(TreeTest, FoldsKnownValuesAndLeavesLiveOnes) {
  const std::pair<const char*, const char*> cases[] = {
      {"2 * 3 + x", "(6 + x)"},
      {"x + 2 * 3", "(x + 6)"},
      {"1 < 2", "1"},
      {"\"abc\" = \"ABC\"", "1"},
      {"x & 0", "0"},
      {"0 & x", "0"},
      {"x | 1", "1"},
      {"x | 5", "5"},
      {"x & 1", "x"},
      {"x | 0", "x"},
      {"-(2 + 1)", "-3"},
      {"!x", "(!x)"},
      {"!1", "(!1)"},  // not is never folded
      {"Abs(-4) + x", "(4 + x)"},
      {"Abs(x)", "Abs(x)"},
      {"Random() + Random(1, 2)", "(Random() + Random(1, 2))"},
      {"PATH_SEP + \"x\"", "\"/x\""},
      {"Count(1, \"a\") * 2", "4"},
      {"a[1 + 1]", "a[2]"},
      {"x \xC2\xB1 1 \xE2\x80\xA6 3", "(x \xC2\xB1 1 \xE2\x80\xA6 3)"},
      {"2 \xC2\xB1 1 \xE2\x80\xA6 3", "1"},
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(Folded(text), folded) << text;
}

TEST_F(TreeTest, PrintsCanonicalText) {
  const std::pair<const char*, const char*> cases[] = {
      {"1+2*3", "(1 + (2 * 3))"},
      {"-x*not y", "((-x) * (!y))"},
      {"x <= 1 & y != 2 | z == 3", "(((x <= 1) & (y <> 2)) | (z == 3))"},
      {"0.1", "0.1"},
      {"100", "100"},
      {"1.5", "1.5"},
      {"#ff", "255"},
      {"'20240131'", "'20240131'"},
      {"'20240131123456'", "'20240131123456'"},
      {"Count()", "Count()"},
      {"Count(1, x, \"t\")", "Count(1, x, \"t\")"},
      {"a[x + 1]", "a[(x + 1)]"},
      // quotes: double, else back quote, else 0x1C; the quote and backslashes escaped
      {"\"say `hi`\"", "\"say `hi`\""},
      {"`say \"hi\"`", "`say \"hi\"`"},
      {"\"both \\\" and `\"", "\x1C" "both \" and `\x1C"},
      {"\"C:\\\\temp\"", "\"C:\\\\temp\""},
      {"\"tab\\tline\\n\"", "\"tab\\tline\\n\""},
  };
  for (const auto& [text, printed] : cases) {
    ScriptValue root = Tree(text);
    EXPECT_EQ(Print(&root), printed) << text;
    mParser.ReleaseOperands();
    root.Clear();
  }
}

TEST_F(TreeTest, PrintingStopsAt999Characters) {
  std::string text = "\"" + std::string(400, 'a') + "\"";
  text = text + "+" + text + "+" + text;
  ScriptValue root = Tree(text);
  char buffer[1000];
  std::memset(buffer, 'z', sizeof buffer);
  buffer[0] = 0;
  mParser.NodeToText(&root, buffer, false);
  EXPECT_EQ(std::strlen(buffer), 999u);
  EXPECT_EQ(std::string(buffer, 3), "((\"");
  root.Clear();
}

TEST_F(TreeTest, PrintsWhatIsNoExpression) {
  ScriptValue error;
  error.SetError(9);
  EXPECT_EQ(Print(&error), "<Error 9>");
  ScriptValue handle;
  handle.SetHandle(1);
  EXPECT_EQ(Print(&handle), "<node type=12>");
  ScriptValue unknown = MakeNode(86, nullptr, nullptr);
  EXPECT_EQ(Print(&unknown), "?TOK?");
}

TEST_F(TreeTest, CorpusPrintsBackToTheSameTreeAndValue) {
  int checked = 0;
  for (const std::string& line : expression_test::CorpusExpressions()) {
    ScriptValue first = Tree(line);
    ASSERT_FALSE(first.IsError()) << line << ": error " << first.payload.code;
    const std::string printed = Print(&first);
    ASSERT_LT(printed.size(), 999u) << line;
    // The printed text is read by a second parser, so that both trees have room.
    CParser reader;
    reader.mBuildTree = true;
    ScriptValue second;
    reader.ParseExpression(printed.c_str(), second, mLocals);
    reader.mBuildTree = false;
    EXPECT_TRUE(SameTree(&first, &second)) << line << "\nprinted: " << printed;
    EXPECT_EQ(Print(&second), printed) << line;
    ScriptValue firstValue = ValueOf(&first);
    ScriptValue secondValue = ValueOf(reader, &second);
    EXPECT_EQ(mParser.mError, reader.mError) << line;
    EXPECT_TRUE(SameValue(firstValue, secondValue)) << line;
    firstValue.Clear();
    secondValue.Clear();
    first.Clear();
    second.Clear();
    mParser.ReleaseOperands();
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// And and or fold to 1 or 0 but evaluate in a tree to the deciding side's own number
// (2 & 3 folds to 1, runs as 3), so the property is checked without them.
bool HasAndOr(std::string line) {
  for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return line.find_first_of("&|") != std::string::npos || line.find(" and ") != std::string::npos ||
         line.find(" or ") != std::string::npos;
}

TEST_F(TreeTest, FoldingKeepsTheValue) {
  int checked = 0;
  for (const std::string& line : expression_test::CorpusExpressions()) {
    if (HasAndOr(line)) continue;
    ++checked;
    ScriptValue root = Tree(line);
    ScriptValue plain = ValueOf(&root);
    mParser.FoldConstants(&root);
    ScriptValue folded = ValueOf(&root);
    EXPECT_TRUE(SameValue(plain, folded)) << line;
    plain.Clear();
    folded.Clear();
    mParser.ReleaseOperands();
    root.Clear();
  }
  EXPECT_GT(checked, 100);
}

TEST_F(TreeTest, ATreeFindsItsNamesAgainAtEveryEvaluation) {
  // The tree points at the identifiers it was parsed against: they stay alive, while the
  // tables around them change.
  ScriptValue root = Tree("x * 2 + s");
  ASSERT_FALSE(root.IsError());
  const CExpressionCode code(&root);  // compiled once, it finds the names again as the walk does
  auto valueText = [&] {
    std::string texts[2];
    for (const CExpressionCode* by : {static_cast<const CExpressionCode*>(nullptr), &code}) {
      ScriptValue value = ValueOf(mParser, &root, by);
      texts[by != nullptr] = value.IsText() ? std::string(value.Text()) : value.IsError() ? "error" : "other";
      value.Clear();
    }
    EXPECT_EQ(texts[1], texts[0]);
    return texts[0];
  };
  EXPECT_EQ(valueText(), "6abc");
  EXPECT_EQ(valueText(), "6abc");  // the text read in place is still the variable's
  Variable("b", 0);                 // names before x and s move them up one place
  Variable("c", 0);
  EXPECT_EQ(valueText(), "6abc");
  CVariable* x = CNameTable::Lookup(mLocals, PStrConstant("x"), 1)->AsVariable();
  CVariable* s = CNameTable::Lookup(mLocals, PStrConstant("s"), 1)->AsVariable();
  x->SetNumber(5);
  s->SetText("-");
  EXPECT_EQ(valueText(), "10-");
  auto* outer = new CNameTable(gNameTable, "outer");
  outer->Insert(NewVariableWithText("s", "!"));
  mLocals->mParent = outer;
  mLocals->Remove(s);
  EXPECT_EQ(valueText(), "10!");  // now found one table further out
  mLocals->mParent = gNameTable;
  outer->DisposeAll();
  EXPECT_EQ(valueText(), "error");
  EXPECT_EQ(mParser.mError, kErrParameterMissing);
  mParser.mError = 0;
  mParser.ReleaseOperands();
  root.Clear();
  s->Dispose();
}

TEST_F(TreeTest, ATreeOutlivesTheIdentifiersItWasParsedAgainst) {
  // A global redefined or a table rebuilt disposes the identifiers a tree was parsed
  // against; the tree goes on by their names (no read of the freed identifiers).
  ScriptValue root = Tree("x * 2 + s + a[2]");
  ASSERT_FALSE(root.IsError());
  mLocals->Insert(NewIdentifier(PStrConstant("x"), kValueNumber, 7.0));  // disposes the old x
  mLocals->Insert(NewVariableWithText("s", "-"));
  CIdentifier* oldArray = CNameTable::Lookup(mLocals, PStrConstant("a"), 1);
  mLocals->Remove(oldArray);
  oldArray->Dispose();
  CVariable* array = NewIdentifier(PStrConstant("a"), kValueArray, static_cast<void*>(new CAssociativeArray));
  array->ElementForNumber(2)->SetNumber(1);
  mLocals->Insert(array);
  ScriptValue value = ValueOf(&root);
  EXPECT_EQ(value.Text(), "14-1");
  value.Clear();
  EXPECT_EQ(Print(&root), "(((x * 2) + s) + a[2])");
  CIdentifier* x = CNameTable::Lookup(mLocals, PStrConstant("x"), 1);
  mLocals->Remove(x);
  x->Dispose();
  value = ValueOf(&root);
  EXPECT_TRUE(value.IsError());
  EXPECT_EQ(mParser.mError, kErrParameterMissing);
  mParser.mError = 0;
  mParser.ReleaseOperands();
  root.Clear();
}

TEST_F(TreeTest, BoundNamesFollowTheChainEachEvaluationRunsAgainst) {
  // Bindings are checked, not trusted: parent links changed by assignment (no table
  // changes), a second chain run in turns with the first, a depth limit, and an array in
  // the chain (whose changes the tables' generation leaves out).
  Str255 name;
  auto table = [&](const char* label, CNameTable* parent, const char* variable, double number) {
    auto* names = new CNameTable(parent, label);
    CToPStr(variable, name);
    names->Insert(NewIdentifier(name, kValueNumber, number));
    return names;
  };
  CNameTable* outerA = table("a", gNameTable, "q", 10);
  CNameTable* outerB = table("b", gNameTable, "q", 20);
  CNameTable* middle = table("m", outerA, "w", 0);
  CNameTable* other = table("o", outerB, "x", 100);
  mLocals->mParent = middle;
  ScriptValue root = Tree("x + q");
  ASSERT_FALSE(root.IsError());
  auto value = [&] {
    ScriptValue result = ValueOf(&root);
    const double number = result.kind == kValueNumber ? result.payload.number : -1;
    result.Clear();
    return number;
  };
  EXPECT_EQ(value(), 13);
  outerA->mReferenced = false;
  EXPECT_EQ(value(), 13);
  EXPECT_TRUE(outerA->mReferenced);  // a bound name marks its holder as a search does
  middle->mParent = outerB;          // two tables up from where the search starts
  EXPECT_EQ(value(), 23);
  middle->mParent = outerA;
  EXPECT_EQ(value(), 13);
  for (int turn = 0; turn < 3; ++turn) {
    mParser.mNames = other;
    EXPECT_EQ(value(), 120) << turn;
    mParser.mNames = mLocals;
    EXPECT_EQ(value(), 13) << turn;
  }
  ScriptValue* q = NodeRight(root);
  ASSERT_TRUE(q && IsIdentifierReference(*q));
  EXPECT_EQ(FindReferenced(mLocals, *q, 2), nullptr);  // q is three tables up
  EXPECT_NE(FindReferenced(mLocals, *q, 3), nullptr);

  auto* array = new CAssociativeArray;
  array->mParent = mLocals;
  mParser.mNames = array;
  EXPECT_EQ(value(), 13);
  array->Insert(NewIdentifier(PStrConstant("q"), kValueNumber, 1.0));
  EXPECT_EQ(value(), 4);
  mParser.mNames = mLocals;
  array->Release();

  mLocals->mParent = gNameTable;
  mParser.ReleaseOperands();
  root.Clear();
  for (CNameTable* names : {other, middle, outerB, outerA}) names->DisposeAll();
}

TEST_F(TreeTest, TextsJoinedAndComparedWhereTheyLieGiveWhatTheGrammarGives) {
  // The evaluating grammar is the oracle: joins of stored texts (short, long, with an
  // empty text, mixed with a number), comparisons of two texts, and a join past the size
  // limit (error 23).
  mLocals->Insert(NewVariableWithText("e", ""));
  mLocals->Insert(NewVariableWithText("u", "ABD"));
  const std::uint64_t limit = gMaxTextResult;
  for (const std::uint64_t size : {limit, std::uint64_t{8}}) {
    gMaxTextResult = size;
    for (const char* text :
         {"s + \"-\" + s", "\"<\" + s + e + u + \">\"", "s + x", "x + s + \"!\"", "s + s + s + s + s + s + s + s + s + s",
          "s = \"ABC\"", "s == \"abc\"", "s < u", "u <= s", "s <> e", "\"ab@\" = s", "s = 3", "e > s", "s >= s"}) {
      ScriptValue expected = Evaluate(text);
      const std::int16_t expectedError = mParser.mError;
      mParser.mError = 0;
      mParser.ReleaseOperands();
      ScriptValue got = EvaluateTree(text);
      EXPECT_TRUE(SameValue(got, expected) || (got.IsError() && expectedError == got.payload.code))
          << text << " limit " << size;
      mParser.mError = 0;
      got.Clear();
      expected.Clear();
    }
  }
  gMaxTextResult = limit;

  // A join counts one slot per text, as a walk step by step does, and meets the slot
  // limit where that walk meets it.
  ScriptValue root = Tree("s + \"-\" + s");
  const std::int16_t held = mParser.mOperandCount;
  mParser.mOperandFloor = held;
  EXPECT_EQ(mParser.EvaluateNode(&root)->Text(), "abc-abc");
  EXPECT_EQ(mParser.mOperandCount, held + 3);
  int joins = 1;
  while (!mParser.EvaluateNode(&root)->IsError()) ++joins;
  EXPECT_EQ(joins, (kParserOperandSlots - held) / 3);
  EXPECT_EQ(mParser.mError, kErrTooComplex);
  mParser.mError = 0;
  mParser.ReleaseOperands();
  mParser.mOperandFloor = 0;
  mParser.ReleaseOperands();
  root.Clear();
}

TEST_F(TreeTest, EveryValueAnEvaluationComputesCountsASlotUntilReleased) {
  // 60 sums of 61 leaves: each leaf's value counts one slot, the sums take their left one.
  std::string text = "x";
  for (int i = 0; i < 60; ++i) text += " + " + std::to_string(i);
  ScriptValue root = Tree(text);
  ASSERT_FALSE(root.IsError());
  const std::int16_t held = mParser.mOperandCount;
  mParser.mOperandFloor = held;
  const ScriptValue* value = mParser.EvaluateNode(&root);
  EXPECT_EQ(value->payload.number, 3 + 59 * 60 / 2);
  EXPECT_EQ(mParser.mOperandCount, held + 61);
  EXPECT_EQ(value, &mParser.mOperands[held + 60]);
  // Evaluating again without releasing runs out of slots.
  EXPECT_TRUE(mParser.EvaluateNode(&root)->IsError());
  EXPECT_EQ(mParser.mError, kErrTooComplex);
  mParser.mError = 0;
  mParser.ReleaseOperands();
  EXPECT_EQ(mParser.mOperandCount, held);
  mParser.mOperandFloor = 0;
  mParser.ReleaseOperands();
  root.Clear();
}

TEST_F(TreeTest, DeepTreesAreErrorFive) {
  // A chain of 2,000 negations built by hand, deeper than the grammar would allow.
  std::vector<ScriptValue> nodes(2000);
  ScriptValue leaf;
  leaf.SetNumber(1);
  for (std::size_t i = 0; i < nodes.size(); ++i)
    nodes[i] = MakeNode(kTokenNegate, i + 1 < nodes.size() ? &nodes[i + 1] : &leaf, nullptr);
  EXPECT_TRUE(mParser.EvaluateNode(&nodes[0])->IsError());
  EXPECT_EQ(mParser.mError, kErrTooComplex);
  mParser.mError = 0;
  mParser.ReleaseOperands();
  char buffer[1000] = {0};
  mParser.NodeToText(&nodes[0], buffer, false);
  EXPECT_EQ(mParser.mError, kErrTooComplex);
  mParser.mError = 0;
  mParser.FoldConstants(&nodes[0]);
  EXPECT_EQ(mParser.mError, kErrTooComplex);
  EXPECT_EQ(mParser.mNesting, 0);
}

}  // namespace
