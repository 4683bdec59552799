// The search field's quick search over the generated book: the identifying fields and the
// lines' fields first (checked against SQLite), then the full-text passes, a slice a call,
// within the records the list showed.
#include "selection/quick_search.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/object.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_book_test_util.h"

namespace {

using namespace search_book;
using QuickSearchTest = SearchBookTest;

CSelection* AllTransactions() {
  CSelection* all = NewSelection(kTransactionTable);
  all->SelectAll();
  return all;
}

// The book's date as a user types it: month/day/year.
std::string Typed(Date1904 date) {
  char text[16];
  std::snprintf(text, sizeof text, "%d/%d/%d", DateMonth(date), DateDay(date), DateYear(date));
  return text;
}

// The first call covers the fields (references, name codes and dates by their beginning, a
// type whole, the period the text names) and the lines' account codes ("1" is "1-..."),
// stock and job codes; what lines found sets the related flag.
TEST_F(QuickSearchTest, TheFirstStepFindsByFieldsAndByLines) {
  const Transaction& dated = sBook->book[40];
  const std::string date = Typed(dated.date);
  const struct {
    std::string text;
    std::int16_t period;
    std::string where;
    bool related;
  } cases[] = {
      {"CHQ10", 0, "ourref LIKE 'CHQ10%' OR namecode LIKE 'CHQ10%'", false},
      {"duvi3", 0, "ourref LIKE 'duvi3%' OR namecode LIKE 'duvi3%'", false},
      {"DII", 0, "type = 'DII'", false},
      {"DI", 0, "type = 'DI'", false},
      {date, 0, "transdate = " + std::to_string(dated.date), false},
      {"zzz", 17, "period = 17", false},
      {"1", 0, "ourref LIKE '1%' OR namecode LIKE '1%' OR seq IN (SELECT parentseq FROM detail WHERE account LIKE '1-%')",
       true},
      {"2-1037", 0, "seq IN (SELECT parentseq FROM detail WHERE account LIKE '2-1037%')", true},
  };
  for (const auto& c : cases) {
    QuickSearchState state(c.text, AllTransactions(), c.period);
    Owned<CSelection> found(NewSelection(kTransactionTable));
    found->Clear();
    EXPECT_TRUE(QuickSearchStep(*found, state)) << c.text;
    EXPECT_EQ(state.phase, kQuickFullText) << c.text;
    const std::vector<std::uint32_t> expected = Sql("SELECT slot FROM trans WHERE " + c.where);
    EXPECT_FALSE(expected.empty()) << c.text;
    EXPECT_EQ(Sorted(SelectedSlots(*found)), expected) << c.text;
    EXPECT_EQ(state.relatedFound, c.related) << c.text;
  }
}

// The full-text passes add the records with a word beginning with the text, a slice a call
// with the progress growing to 100; a search stays within the records it started from.
TEST_F(QuickSearchTest, TheFullTextPassesFinishWithinTheSource) {
  const std::vector<std::uint32_t> words =
      Sql("SELECT slot FROM trans WHERE ' ' || theirref LIKE '% cherry%' AND period > 10");
  ASSERT_FALSE(words.empty());
  CSelection* source = AllTransactions();
  source->Search(kSearchNarrow, 8, kRelationGreater, std::intptr_t(10));
  QuickSearchState state("Cherry", source, 0);
  Owned<CSelection> found(NewSelection(kTransactionTable));
  found->Clear();
  float percent = 0;
  int calls = 0;
  while (QuickSearchStep(*found, state)) {
    EXPECT_GE(state.percent, percent);
    percent = state.percent;
    ASSERT_LT(++calls, 100);
  }
  EXPECT_EQ(state.percent, 100);
  EXPECT_EQ(state.phase, kQuickFinished);
  EXPECT_EQ(Sorted(SelectedSlots(*found)), words);
  EXPECT_FALSE(QuickSearchStep(*found, state)) << "a finished search stays finished";
}

// A table with neither quick-search fields nor companions goes straight to the full-text
// pass in its first call; one without a second pass ends on the next. Every table's fields
// are known to the schema (an unknown one fails the first step).
TEST_F(QuickSearchTest, ATableWithoutFieldsGoesStraightToTheFullText) {
  for (std::int16_t table = 0; table < kCurrentTableCount; ++table) {
    QuickSearchState state("x", NewSelection(table), 0);
    Owned<CSelection> found(NewSelection(table));
    EXPECT_TRUE(QuickSearchStep(*found, state)) << table;
  }
  CSelection* rates = NewSelection(kTaxRateTable);
  rates->SelectAll();
  QuickSearchState state("GST", rates, 0);
  Owned<CSelection> found(NewSelection(kTaxRateTable));
  EXPECT_TRUE(QuickSearchStep(*found, state));
  EXPECT_EQ(state.phase, kQuickSubRecordText);
  EXPECT_FALSE(QuickSearchStep(*found, state));
  EXPECT_EQ(state.percent, 100);
}

TEST(QuickSearchTextTest, DatesNeedTwoSeparatorsAndMoreThanFourDigits) {
  const struct {
    const char* text;
    bool date;
  } cases[] = {{"1/2/24", false}, {"01/2/24", true}, {"1.02.2024", true}, {"2024-01-05", true},
               {"2024-01-051", false}, {"1/2/3/24", false}, {"1a/02/24", false}, {"10224", false}};
  for (const auto& c : cases) EXPECT_EQ(QuickSearchLooksLikeDate(c.text), c.date) << c.text;
  // The text is cut to 31 bytes, never inside a UTF-8 sequence.
  const std::string long_text = std::string(30, 'a') + "\xC3\xA9";
  QuickSearchState state(long_text, nullptr, 0);
  EXPECT_EQ(state.text, std::string(30, 'a'));
}

}  // namespace
