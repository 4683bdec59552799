// Joins, the join value rules and expression searches sliced in time, over the generated
// book; results checked against SQLite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/join_value.h"
#include "selection/search_expression.h"
#include "selection/search_book_test_util.h"

namespace {

using namespace search_book;
using LocalJoinTest = SearchBookTest;

// SearchWithExpression returns the index to resume from while records remain, -1 once the walk is
// complete and -2 for an expression it cannot take, so a caller must tell the two negative results
// apart.
TEST_F(LocalJoinTest, SlicedSearchResumedFromItsIndexFindsWhatOneWalkFinds) {
  Owned<CSelection> source(NewSelection(kTransactionTable));
  source->SelectAll();
  const char* text = "TheirRef > \"C\" and Gross < 100";
  Owned<CSelection> whole(NewSelection(kTransactionTable));
  whole->Clear();
  ASSERT_EQ(whole->SearchWithExpression(source.get(), text, 0, 0), -1);
  Owned<CSelection> sliced(NewSelection(kTransactionTable));
  // Cleared once, before the loop only: each slice adds its matches to those of the slices before
  // it.
  sliced->Clear();
  std::int32_t next = 0;
  int slices = 0;
  // The last argument is the time limit of a slice, and 0 in the walk above sets none. The
  // returned index goes back in unchanged, so no record is skipped between slices.
  while ((next = sliced->SearchWithExpression(source.get(), text, next, 1)) >= 0) {
    ++slices;
    // Each slice stops once the limit passed; a slow walk still ends.
    ASSERT_LT(slices, source->Count() + 1);
  }
  EXPECT_EQ(next, -1);
  EXPECT_EQ(Sorted(SelectedSlots(*sliced)), Sorted(SelectedSlots(*whole)));
  // The SQL table holds money in hundredths, so the expression's 100 is 10000 here.
  EXPECT_EQ(Sorted(SelectedSlots(*whole)), Sql("SELECT slot FROM trans WHERE theirref > 'C' and gross < 10000"));
  // The comparison has no right-hand value, so this must give -2 and not pass for a finished
  // search that found nothing.
  EXPECT_EQ(whole->SearchWithExpression(source.get(), "Gross >", 0, 0), -2);
}

TEST_F(LocalJoinTest, JoinsFollowTheirRulesAndRefuseUnknownPairs) {
  Owned<CSelection> transactions(NewSelection(kTransactionTable));
  transactions->Search(kSearchNew, 8, kRelationEqual, std::intptr_t(7));
  Owned<CSelection> lines(NewSelection(kDetailTable));
  // With -1 for both fields the join depends wholly on a fixed rule for this pair of tables;
  // without one it would be refused.
  ASSERT_EQ(lines->Join(transactions.get(), true, -1, -1), noErr);
  EXPECT_EQ(Sorted(SelectedSlots(*lines)),
            Sql("SELECT d.slot FROM detail d JOIN trans t ON d.parentseq = t.seq WHERE t.period = 7"));
  Owned<CSelection> back(NewSelection(kTransactionTable));
  ASSERT_EQ(back->Join(lines.get(), true, -1, -1), noErr);
  // Several lines share one parent, hence DISTINCT: the join selects slots in a set, where a
  // repeated parent counts once.
  EXPECT_EQ(Sorted(SelectedSlots(*back)),
            Sql("SELECT DISTINCT t.slot FROM trans t JOIN detail d ON d.parentseq = t.seq WHERE t.period = 7"));
  // A generic join by fields: transactions whose name code matches a name.
  Owned<CSelection> names(NewSelection(kNameTable));
  names->SelectAll();
  Owned<CSelection> named(NewSelection(kTransactionTable));
  // Source field first, then destination field; they are used only when no fixed rule covers the
  // pair.
  ASSERT_EQ(named->Join(names.get(), true, 4, 11), noErr);
  // TableRecordCount counts the whole table, not the period 7 selection, so every transaction must
  // carry the code of some name.
  EXPECT_EQ(named->Count(), transactions->TableRecordCount());
  // No rule and no fields: refused, cleared as asked.
  Owned<CSelection> categories(NewSelection(kAssetCatTable));
  EXPECT_NE(back->Join(categories.get(), true, -1, -1), noErr);
  // Join clears before it looks for a rule, so the records of the earlier join are gone although
  // this one was refused.
  EXPECT_EQ(back->Count(), 0);
}

// A join gathers its equality searches: few values are searched one by one, many are
// answered by one walk of the key; repeated values (the lines of one transaction) and
// both ways must find each related record once, as SQL does.
TEST_F(LocalJoinTest, FewOrManyJoinValuesFindEveryRelatedRecord) {
  struct Case {
    std::int16_t from;
    const char* search;  // on the source table; empty: all its records
    std::int16_t to;
    const char* sql;
  };
  // A closing @ matches any ending, as % does in SQL, and SQLite's LIKE ignores ASCII case, so AR@
  // pairs with 'ar%'.
  const Case cases[] = {
      {kDetailTable, "Detail.Account = \"1-1000\"", kTransactionTable,
       "SELECT DISTINCT t.slot FROM trans t JOIN detail d ON d.parentseq = t.seq WHERE d.account = '1-1000'"},
      {kDetailTable, "Detail.Account = \"AR@\"", kTransactionTable,
       "SELECT DISTINCT t.slot FROM trans t JOIN detail d ON d.parentseq = t.seq WHERE d.account LIKE 'ar%'"},
      {kDetailTable, "", kTransactionTable, "SELECT DISTINCT t.slot FROM trans t JOIN detail d ON d.parentseq = t.seq"},
      {kTransactionTable, "Period < 30", kDetailTable,
       "SELECT d.slot FROM detail d JOIN trans t ON d.parentseq = t.seq WHERE t.period < 30"},
      {kTransactionTable, "Period = 3", kDetailTable,
       "SELECT d.slot FROM detail d JOIN trans t ON d.parentseq = t.seq WHERE t.period = 3"},
  };
  for (const Case& c : cases) {
    Owned<CSelection> source(NewSelection(c.from));
    source->SelectAll();
    if (*c.search) {
      ASSERT_TRUE(RunSearchExpression(c.search, source.get(), false, true, nullptr, false)) << c.search;
    }
    Owned<CSelection> joined(NewSelection(c.to));
    ASSERT_EQ(joined->Join(source.get(), true, -1, -1), noErr);
    EXPECT_EQ(Sorted(SelectedSlots(*joined)), Sql(c.sql)) << c.search;
  }
}

TEST_F(LocalJoinTest, SetOperationsCombineRecordsAndAddingNothingKeepsTheOrder) {
  Owned<CSelection> early(NewSelection(kTransactionTable));
  early->Search(kSearchNew, 8, kRelationLess, std::intptr_t(10));
  Owned<CSelection> held(NewSelection(kTransactionTable));
  held->Search(kSearchNew, 19, kRelationEqual, std::intptr_t(1));  // Hold
  // Each operation changes the selection it is called on, so it works on a clone and early stays
  // whole for the next one.
  Owned<CSelection> both(static_cast<CSelection*>(early->Clone()));
  both->IntersectWith(held.get());
  EXPECT_EQ(Sorted(SelectedSlots(*both)), Sql("SELECT slot FROM trans WHERE period < 10 and hold = 1"));
  Owned<CSelection> either(static_cast<CSelection*>(early->Clone()));
  either->UnionWith(held.get());
  EXPECT_EQ(Sorted(SelectedSlots(*either)), Sql("SELECT slot FROM trans WHERE period < 10 or hold = 1"));
  Owned<CSelection> less(static_cast<CSelection*>(early->Clone()));
  less->Subtract(held.get());
  EXPECT_EQ(Sorted(SelectedSlots(*less)), Sql("SELECT slot FROM trans WHERE period < 10 and hold = 0"));

  ASSERT_EQ(early->SortByField(1, int(14), kDirectionDescending), noErr);
  const std::vector<std::uint32_t> ordered = SelectedSlots(*early);
  Owned<CSelection> none(NewSelection(kTransactionTable));
  none->Clear();
  early->UnionWith(none.get());
  early->Subtract(none.get());
  // Compared without Sorted, unlike the checks above, because here the order itself must survive
  // an empty operand.
  EXPECT_EQ(SelectedSlots(*early), ordered);
  // Using itself as the source must not empty the selection before it is read.
  early->UseSelection(early.get(), false);
  EXPECT_EQ(SelectedSlots(*early), ordered);
}

TEST(JoinValueTest, CodesBecomeDepartmentPatternsOrLoseTheirDepartment) {
  struct Case {
    const char* value;
    std::int16_t T, D, fs, fd;
    const char* adjusted;
  };
  // The result depends on the tables and fields as well as the text. From a detail line, 11000-SA
  // loses -SA on the way to an account but stays whole on the way to another line, where a bare
  // 11000 gains -@ to match any department.
  const Case cases[] = {
      {"1-1000", kAccountTable, kDetailTable, 4, 6, "1-1000-@"},
      {"1-1000", kAccountTable, kLedgerTable, 4, 197, "1-1000"},
      {"1-1000", kAccountTable, kProductTable, 4, 13, "1-1000@"},
      {"11000-SA", kDetailTable, kAccountTable, 6, 4, "11000"},
      {"11000", kDetailTable, kDetailTable, 6, 6, "11000-@"},
      {"11000-SA", kDetailTable, kDetailTable, 6, 6, "11000-SA"},
      {"11000", kJobTable, kLedgerTable, 15, 197, "11000-@"},
      {"11000-SA", kJobSheetTable, kLedgerTable, 9, 4, "11000"},
      {"11000", kNameTable, kLedgerTable, 4, 197, "11000"},
  };
  for (const Case& c : cases) {
    Str255 value;
    CToPStr(c.value, value);
    // The arguments follow Join's order: source table, destination table, source field,
    // destination field. The value is changed in place and may grow, as 11000 goes from 5 to 7
    // characters, so the buffer needs room beyond the text.
    AdjustJoinValue(value, c.T, c.D, c.fs, c.fd);
    EXPECT_EQ(PStrToString(value), c.adjusted) << c.value << " " << c.T << ">" << c.D;
  }
}

}  // namespace
