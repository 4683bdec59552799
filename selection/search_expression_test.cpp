// Search expressions and relational chains over the generated book: the road each text
// takes, and the records found, checked against the same question put to SQLite.
#include "selection/search_expression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "platform/progress.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/parser.h"
#include "selection/search_book_test_util.h"
#include "selection/search_fast_paths.h"
#include "selection/selection_operation.h"

namespace {

using namespace search_book;

// Each test runs searches on selections it owns and compares the slots found with the rows of an
// equivalent SQL query, or with a second run that has the fast paths switched the other way.
class SearchExpressionTest : public SearchBookTest {
 protected:
  // With no start, the search begins from a new selection holding every record of the table; with
  // one, it works on a clone, so the caller's selection stays as it was and can serve several
  // searches. A refused search is recorded as a failure but does not end the test.
  std::vector<std::uint32_t> Search(std::int16_t table, const std::string& text, bool constrict = false,
                                    CSelection* start = nullptr) {
    Owned<CSelection> selection(start ? static_cast<CSelection*>(start->Clone()) : NewSelection(table));
    if (!start) selection->SelectAll();
    EXPECT_TRUE(RunSearchExpression(text.c_str(), selection.get(), true, true, nullptr, constrict)) << text;
    // Sorting drops the selection's own order, so only which records were found is compared; a
    // test that cares about order has to read SelectedSlots itself.
    return Sorted(SelectedSlots(*selection));
  }
};

// The road each kind of text takes, with its terms or optimised text.
TEST_F(SearchExpressionTest, EachTextTakesItsRoad) {
  struct Case {
    const char* text;
    SearchRoad road;
    // Null where only the road is checked.
    const char* detail;  // terms as "field op value conj;", or the optimised text
  };
  // A term's conjunction is the word before it, so the first term has 0. In "Period >= 3 and
  // Period < 2 + 3" the second term reads "8 15 5 1;": field 8, operator 15 for "<", the sum
  // already folded to 5, and 1 for "and". A field without a key does not by itself rule out the
  // field road: "Gross > 1 + 2" takes it, while TheirRef and Gross compared together do not.
  const Case cases[] = {
      {"OurRef = \"ab77\"", SearchRoad::kFieldSearch, "4 12 ab77 0;"},
      {"OurRef = \"ab77\" or Type = \"DI\"", SearchRoad::kFieldSearch, "4 12 ab77 0;9 12 DI 2;"},
      {"Period >= 3 and Period < 2 + 3", SearchRoad::kFieldSearch, "8 16 3 0;8 15 5 1;"},
      {"Type = \"DI\" and TheirRef = \"Oak Pine\"", SearchRoad::kFieldSearch, "9 12 DI 0;10 12 Oak Pine 1;"},
      {"TheirRef = \"Oak\" and Gross > 5", SearchRoad::kExpression, "((TheirRef = \"Oak\") & (Gross > 5))"},
      {"Period = 3 and (Type = \"DI\" or Type = \"CI\")", SearchRoad::kExpression, nullptr},
      {"Gross + Period > 3", SearchRoad::kExpression, "((Gross + Period) > 3)"},
      {"Gross > 1 + 2", SearchRoad::kFieldSearch, "14 17 3 0;"},
      {"Detail.Account = \"AR1000\"", SearchRoad::kExpression, nullptr},
      {"2 > 3", SearchRoad::kConstant, nullptr},
      {"1", SearchRoad::kConstant, nullptr},
      {"*Found", SearchRoad::kSpecifier, nullptr},
      {"[Transaction:Type=\"DI\"]", SearchRoad::kRelational, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Owned<CSelection> selection(NewSelection(kTransactionTable));
    EXPECT_TRUE(RunSearchExpression(c.text, selection.get(), true, true, nullptr, false));
    // The trace describes only the latest search, so it is read before the next case runs.
    EXPECT_EQ(gLastSearchTrace.road, c.road);
    if (!c.detail) continue;
    if (c.road == SearchRoad::kExpression) {
      EXPECT_EQ(gLastSearchTrace.optimised, c.detail);
    } else {
      std::string terms;
      for (const SearchTerm& t : gLastSearchTrace.terms)
        terms += std::to_string(t.field) + " " + std::to_string(t.op) + " " + t.value + " " +
                 std::to_string(t.conjunction) + ";";
      EXPECT_EQ(terms, c.detail);
    }
  }
}

TEST_F(SearchExpressionTest, ConstantsClearOrSelectAllAndUnknownNamesFallToTheExpressionRoad) {
  Owned<CSelection> selection(NewSelection(kTransactionTable));
  selection->SelectAll();
  ASSERT_TRUE(RunSearchExpression("2 < 1", selection.get(), false, true, nullptr, false));
  EXPECT_EQ(selection->Count(), 0);
  // The selection is empty after the false constant. This search does not constrict, so it
  // replaces the contents and can still find records.
  ASSERT_TRUE(RunSearchExpression("Period = 3", selection.get(), false, true, nullptr, false));
  const std::int32_t three = selection->Count();
  // Without this check, the comparison of counts after the constricting search would also pass on
  // an empty selection.
  ASSERT_GT(three, 0);
  // Any number but zero counts as true, so 7 stands for every record, and intersecting with that
  // keeps the records already held.
  ASSERT_TRUE(RunSearchExpression("7", selection.get(), false, true, nullptr, true));
  EXPECT_EQ(selection->Count(), three);  // a constricting true changes nothing
  std::vector<SearchTerm> terms;
  EXPECT_EQ(ExtractSimpleTerms("NoSuchName = 3", gNameTable, kTransactionTable, terms, kMaxSimpleTerms), 0);
}

// A text with no name in it is read without the searched table's names: it finds what the
// general way, which makes them, finds.
TEST_F(SearchExpressionTest, TextsWithoutNamesFindWhatTheGeneralWayFinds) {
  // The texts cover the edges of reading a bare constant: leading zeros, 15 and 16 digits, a
  // fraction, a trailing blank, and literals compared with each other. "Period = 3" does hold a
  // name and takes the ordinary way in both runs.
  for (const char* text : {"1", "0", "007", "000", "123456789012345", "1234567890123456", "1.5", "1 ", "(1 + 2) * 0", "\"12\" = \"12\"", "'1/1/2020' < '2/2/2020'", "2 > 3 or 4 > 3",
                           "\"a\" = \"a\"", "Period = 3"}) {
    SCOPED_TRACE(text);
    std::vector<std::uint32_t> found[2];
    SearchRoad roads[2];
    // The flag doubles as the index: 0 holds the run with the switch off, 1 the run with it on.
    for (bool fast : {false, true}) {
      StSearchFastPaths switched(fast);
      found[fast] = Search(kTransactionTable, text);
      roads[fast] = gLastSearchTrace.road;
    }
    EXPECT_EQ(found[1], found[0]);
    EXPECT_EQ(roads[1], roads[0]);
  }
}

// 200 generated expressions over indexed and unindexed fields: both roads against SQL.
TEST_F(SearchExpressionTest, GeneratedExpressionsSelectWhatSqlSelects) {
  // The fixed seed gives the same 200 expressions on every run, so a failure can be repeated.
  Random random(271828);
  const char* ops[] = {"=", "<>", "<", "<=", ">", ">="};
  // Some values differ from the book only in the case of their letters, such as "inv5" against
  // "INV5", so the search has to ignore case as the NOCASE columns do.
  const std::vector<std::string> refs = {"ab77", "CHQ10", "INV1", "inv5", "Dep", "Zx9", "JN30"};
  const std::vector<std::string> types = {"DI", "dii", "CR", "CRD", "JN", "PO", "SO"};
  const std::vector<std::string> words = {"Apple", "banana Oak", "Cherry", "Maple Pine", "rent"};
  // Writes one random comparison twice, in the search language and in SQL, overwriting both
  // strings. The two must mean the same for every field, or the test would report a difference
  // that is not in the search.
  auto term = [&](std::string& expression, std::string& sql) {
    const char* op = ops[random.Below(6)];
    switch (random.Below(7)) {
      case 0: {
        const std::string v = random.Pick(refs);
        expression = "OurRef " + std::string(op) + " \"" + v + "\"";
        sql = "ourref " + std::string(op) + " '" + v + "'";
        break;
      }
      case 1: {
        const std::string v = random.Pick(types);
        expression = "Type " + std::string(op) + " \"" + v + "\"";
        sql = "type " + std::string(op) + " '" + v + "'";
        break;
      }
      case 2: {
        // Gives -4 to 35, the range the book's periods are drawn from, so negative literals are
        // tried too.
        const int v = random.Below(40) - 4;
        expression = "Period " + std::string(op) + " " + std::to_string(v);
        sql = "period " + std::string(op) + " " + std::to_string(v);
        break;
      }
      case 3: {
        const std::string v = random.Pick(words);
        expression = "TheirRef " + std::string(op) + " \"" + v + "\"";
        sql = "theirref " + std::string(op) + " '" + v + "'";
        break;
      }
      case 4: {
        // The search text has money in whole units with two decimals, while the SQL column counts
        // hundredths: 12345 becomes "Gross > 123.45" on one side and "gross > 12345" on the other.
        const int cents = random.Below(2000001) - 1000000;
        char dollars[32];
        std::snprintf(dollars, sizeof dollars, "%.2f", cents / 100.0);
        expression = "Gross " + std::string(op) + " " + dollars;
        sql = "gross " + std::string(op) + " " + std::to_string(cents);
        break;
      }
      case 5:
        // A boolean is only tested for equality, so the operator drawn above goes unused here.
        // "Hold = " is seven characters long, and substr(7) leaves just the digit for the SQL.
        expression = std::string("Hold = ") + (random.Below(2) ? "1" : "0");
        sql = "hold = " + expression.substr(7);
        break;
      default: {
        const int v = random.Below(64);
        expression = "Flags " + std::string(op) + " " + std::to_string(v);
        sql = "flags " + std::string(op) + " " + std::to_string(v);
      }
    }
  };
  int fieldRoad = 0;
  int expressionRoad = 0;
  for (int i = 0; i < 200; ++i) {
    std::string expression;
    std::string sql;
    term(expression, sql);
    // Up to three further terms make at most four, well under kMaxSimpleTerms, so the number of
    // terms alone never forces the expression road.
    const int more = random.Below(4);
    for (int k = 0; k < more; ++k) {
      std::string e;
      std::string s;
      term(e, s);
      const bool conjunction = random.Below(2) == 0;
      const char* word = conjunction ? " and " : " or ";
      // One time in four the new term goes in front and the earlier ones into parentheses. With
      // two or more terms inside, this is no longer the left-leaning chain that the simple form
      // accepts.
      if (random.Below(4) == 0) {
        expression = e + word + "(" + expression + ")";
        sql = s + word + "(" + sql + ")";
      } else {
        // Appended without parentheses, so both languages must group alike: "a or b and c" has to
        // mean "a or (b and c)" in the search as it does in SQL.
        expression += word + e;
        sql += word + s;
      }
    }
    SCOPED_TRACE(expression);
    EXPECT_EQ(Search(kTransactionTable, expression), Sql("SELECT slot FROM trans WHERE " + sql));
    (gLastSearchTrace.road == SearchRoad::kFieldSearch ? fieldRoad : expressionRoad)++;
  }
  // Both roads must be well represented among the 200, or the comparison with SQL would say little
  // about one of them.
  EXPECT_GT(fieldRoad, 20);
  EXPECT_GT(expressionRoad, 20);
}

TEST_F(SearchExpressionTest, ConstrictingSearchesStayWithinTheRecords) {
  Owned<CSelection> held(NewSelection(kTransactionTable));
  held->Search(kSearchNew, 8, kRelationLess, std::intptr_t(10));
  const char* const texts[] = {"Type = \"DI\" or Type = \"CR\"", "TheirRef > \"C\" and Gross < 0", "OurRef >= \"INV\""};
  // The parentheses matter for the first text: without them "period < 10 and a or b" would also
  // let in every record matching b, whatever its period.
  const char* const sql[] = {"(type = 'DI' or type = 'CR')", "(theirref > 'C' and gross < 0)", "ourref >= 'INV'"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(texts[i]);
    EXPECT_EQ(Search(kTransactionTable, texts[i], true, held.get()),
              Sql(std::string("SELECT slot FROM trans WHERE period < 10 and ") + sql[i]));
  }
}

// An expression with indexed comparisons "and"-ed at its top is evaluated only on the
// records their keys find: it finds the records, in the same order, that evaluating it on
// every record finds, replacing or within the records held; with no such comparison (an
// "or" or "not" above it, "not equal", a line's field) every record is evaluated.
TEST_F(SearchExpressionTest, KeyedComparisonsNarrowTheExpressionToWhatTheWalkFinds) {
  struct Case {
    const char* text;
    int keyed;  // the comparisons the keys answer
  };
  // The count covers only comparisons that must hold for the whole expression. "(Period = 3 and
  // Type = "DI") and (Gross < 0 or Hold)" has two, since the inner parentheses do not stop an
  // "and". The "nosuch" case has a key that finds nothing, and must still take the expression road
  // and give an empty result.
  const Case cases[] = {
      {"Period = 3 and (Type = \"DI\" or Type = \"CI\")", 1},
      {"OurRef = \"ab77\" and Gross > 5 and TheirRef > \"C\"", 1},
      {"OurRef = \"AB77\" and Gross + 0 > 5", 1},
      {"OurRef = \"ab@\" and Gross + Period > 1", 1},
      {"OurRef = \"nosuch\" and Gross + 0 > 1", 1},
      {"Period > 2 and Period <= 4 and Gross + Period > 3", 2},
      {"TransDate >= '1/1/2022' and TransDate < '1/4/2022' and TheirRef > \"B\" and Gross > 0", 2},
      {"(Period = 3 and Type = \"DI\") and (Gross < 0 or Hold)", 2},
      {"Period = 3 or Gross + Period > 3", 0},
      {"not (Period = 3) and Gross + 0 > 1", 0},
      {"Period <> 3 and Gross + 0 > 100", 0},
      {"Detail.Account = \"AR1222\" and Period = 3", 0},
  };
  Owned<CSelection> held(NewSelection(kTransactionTable));
  held->Search(kSearchNew, TransactionFields::Period, kRelationLess, std::intptr_t(4));
  for (const Case& c : cases) {
    for (const bool constrict : {false, true}) {
      SCOPED_TRACE(std::string(c.text) + (constrict ? " within" : ""));
      std::vector<std::uint32_t> found[2], addresses[2];
      for (const bool fast : {false, true}) {
        StSearchFastPaths switched(fast);
        // A fresh clone for each run, because a search that is not constricting replaces what the
        // selection held.
        Owned<CSelection> selection(static_cast<CSelection*>(held->Clone()));
        ASSERT_TRUE(RunSearchExpression(c.text, selection.get(), true, true, nullptr, constrict));
        ASSERT_EQ(gLastSearchTrace.road, SearchRoad::kExpression);
        // With the switch off no comparison is answered by keys, so the trace must list no terms.
        EXPECT_EQ(int(gLastSearchTrace.terms.size()), fast ? c.keyed : 0);
        // Left unsorted on purpose, so that a difference in order fails the test as well.
        found[fast] = SelectedSlots(*selection);
        // The members' addresses listed in order, as an export walks them.
        addresses[fast] = *selection->Tabularise();
      }
      EXPECT_EQ(found[1], found[0]);
      EXPECT_EQ(addresses[1], addresses[0]);
      EXPECT_EQ(addresses[1].size(), found[1].size());
    }
  }
}

TEST_F(SearchExpressionTest, LinesAndTheirTransactionsAreSearchedTogether) {
  // A transaction is found when at least one of its lines matches. The join gives a row for each
  // matching line, hence DISTINCT.
  EXPECT_EQ(Search(kTransactionTable, "Detail.Account = \"AR1222\" and Gross > 0"),
            Sql("SELECT DISTINCT t.slot FROM trans t JOIN detail d ON d.parentseq = t.seq"
                " WHERE d.account = 'AR1222' and t.gross > 0"));
  // A line has a single parent, so this join cannot repeat a slot and needs no DISTINCT.
  EXPECT_EQ(Search(kDetailTable, "Detail.Gross < 0 and Type = \"DI\""),
            Sql("SELECT d.slot FROM detail d JOIN trans t ON d.parentseq = t.seq WHERE d.gross < 0 and t.type = 'DI'"));
}

// Relational chains, the stack and inversion against the SQL joins.
TEST_F(SearchExpressionTest, RelationalChainsSelectWhatSqlJoinsSelect) {
  struct Case {
    // The table the last step of the chain ends on, which must be the table of the selection being
    // filled.
    std::int16_t table;
    const char* chain;
    const char* sql;
  };
  // A trailing "@" matches any ending, as "%" does in LIKE. "^" sets the current result aside, "*"
  // then intersects it with the next one and "+" unites them, while "[!]" takes the records not in
  // the result. Money is again in hundredths on the SQL side: 900 is compared as 90000. The last
  // chain names its linking fields itself instead of relying on the implicit link.
  const Case cases[] = {
      {kTransactionTable, "[Name:Code=\"ca@\"][Transaction]",
       "SELECT t.slot FROM trans t WHERE t.namecode IN (SELECT code FROM name WHERE code LIKE 'ca%')"},
      {kTransactionTable, "[Name:Code=\"AB@\"][Transaction]", "SELECT slot FROM trans WHERE 0"},
      {kDetailTable, "[Transaction:OurRef=\"ab77\"][Detail]",
       "SELECT d.slot FROM detail d JOIN trans t ON d.parentseq = t.seq WHERE t.ourref = 'ab77'"},
      {kTransactionTable, "[Detail:Detail.Account=\"GST@\"][Transaction]",
       "SELECT DISTINCT t.slot FROM trans t JOIN detail d ON d.parentseq = t.seq WHERE d.account LIKE 'GST%'"},
      {kTransactionTable, "[Detail:Detail.Gross > 900][Transaction:Type=\"CR@\"]",
       "SELECT DISTINCT t.slot FROM trans t JOIN detail d ON d.parentseq = t.seq"
       " WHERE d.gross > 90000 and t.type LIKE 'CR%'"},
      {kNameTable, "[Transaction:Gross > 9000][Name]",
       "SELECT n.slot FROM name n WHERE n.code IN (SELECT namecode FROM trans WHERE gross > 900000)"},
      {kTransactionTable, "[Transaction:Type=\"DI@\"]^[Transaction:Hold=1]*",
       "SELECT slot FROM trans WHERE type LIKE 'DI%' and hold = 1"},
      {kTransactionTable, "[Transaction:Type=\"DI@\"]^[Transaction:Hold=1]+",
       "SELECT slot FROM trans WHERE type LIKE 'DI%' or hold = 1"},
      {kTransactionTable, "[Transaction:Type=\"CR@\"][!]", "SELECT slot FROM trans WHERE type NOT LIKE 'CR%'"},
      {kTransactionTable, "[Name:Code=\"Bolt@\"][Transaction][!]",
       "SELECT slot FROM trans WHERE namecode NOT LIKE 'bolt%'"},
      {kTransactionTable, "[Transaction.SequenceNumber:OurRef=\"ab77\"][Detail.Detail.ParentSeq][Transaction]",
       "SELECT DISTINCT t.slot FROM trans t JOIN detail d ON d.parentseq = t.seq WHERE t.ourref = 'ab77'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chain);
    EXPECT_EQ(Search(c.table, c.chain), Sql(c.sql));
  }
}

TEST_F(SearchExpressionTest, FailedChainsLeaveTheSelectionAsItWas) {
  Owned<CSelection> selection(NewSelection(kTransactionTable));
  selection->Search(kSearchNew, 8, kRelationEqual, std::intptr_t(3));
  const std::vector<std::uint32_t> before = Sorted(SelectedSlots(*selection));
  // No path from Asset categories to Names; a result on another table; a bad stack.
  EXPECT_FALSE(RunSearchExpression("[AssetCat][Name]", selection.get(), false, true, nullptr, false));
  // Read before the next search, which empties the message.
  EXPECT_NE(gRelationalFailure.find("Can't do implicit Related Find from AssetCat to Name"), std::string::npos);
  EXPECT_FALSE(RunSearchExpression("[Transaction:Type=\"DI\"][Detail]", selection.get(), false, true, nullptr, false));
  EXPECT_FALSE(RunSearchExpression("[Nothing]", selection.get(), false, true, nullptr, false));
  // One check after all three failures is enough, as any of them changing the selection would show
  // here.
  EXPECT_EQ(Sorted(SelectedSlots(*selection)), before);
  // "*" with nothing pushed gives back the current result unchanged.
  Owned<CSelection> result(ApplySelectionOperation("[Transaction:Period=3]*", nullptr, nullptr));
  ASSERT_TRUE(result);
  EXPECT_EQ(Sorted(SelectedSlots(*result)), before);
  // A text without a single token yields no selection at all, not an empty one.
  EXPECT_EQ(ApplySelectionOperation("no tokens", nullptr, nullptr), nullptr);
}

TEST_F(SearchExpressionTest, BadAndStoppedSearchesLeaveTheSelectionAsItWas) {
  Owned<CSelection> selection(NewSelection(kTransactionTable));
  selection->Search(kSearchNew, 8, kRelationEqual, std::intptr_t(5));
  const std::vector<std::uint32_t> before = Sorted(SelectedSlots(*selection));
  EXPECT_FALSE(RunSearchExpression("TheirRef = (", selection.get(), false, true, nullptr, false));
  EXPECT_EQ(Sorted(SelectedSlots(*selection)), before);
  StartProgress(1, 1, 0);
  // The stop is already pending when the search starts, so the test does not depend on timing.
  PressProgressStop();
  // Two comparisons of fields without keys, to have the search evaluate record by record; quiet is
  // false so that it runs with progress shown.
  EXPECT_FALSE(RunSearchExpression("TheirRef <> \"x\" and Gross <> 1", selection.get(), false, false, nullptr, false));
  EndProgress();
  EXPECT_EQ(Sorted(SelectedSlots(*selection)), before);
}

TEST(SelectionTokenTest, TokensAreTakenInOrder) {
  std::string text = "^[Name.Code:Code=\"a\\]b\"]*+[!] rest";
  std::string token;
  std::vector<std::string> tokens;
  while (NextSelectionToken(text, token)) tokens.push_back(token);
  // Brackets are stripped, but the escaped "\]" neither ends the token nor loses its backslash.
  EXPECT_EQ(tokens, (std::vector<std::string>{"^", "Name.Code:Code=\"a\\]b\"", "*", "+", "!"}));
  // Each call removes what it took from the text, and reading stops at the first character that
  // starts no token, leaving the remainder in place.
  EXPECT_EQ(text, " rest");
  std::string broken = "]x[abc";
  EXPECT_FALSE(NextSelectionToken(broken, token));
}

TEST(RelationPathTest, EveryPathResolvesAndTheCachedNameIsTheDigest) {
  const std::vector<RelatedFindPath>& paths = RelationPaths();
  // Must stop the test on failure, as the lines below index into the paths.
  ASSERT_EQ(paths.size(), 62u);
  EXPECT_EQ(paths[0].source, kAccountTable);
  ASSERT_EQ(paths[0].steps.size(), 2u);
  EXPECT_EQ(paths[0].steps[1].toTable, kTransactionTable);
  EXPECT_EQ(paths[0].command, 2007);
  // An underscore and the first 30 of the 32 hex digits of the MD5 digest of "abc", 31 characters
  // in all.
  EXPECT_EQ(CachedSearchName("abc"), "_900150983cd24fb0d6963f7d28e17f");
}

}  // namespace
