#include "selection/kept_search_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/object.h"
#include "foundation/path_switches.h"
#include "foundation/pstring.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "selection/record_field_names.h"
#include "selection/search_book_test_util.h"
#include "selection/search_expression.h"

namespace {

using namespace search_book;
using StKeptNamesSwitch = StPathSwitch<&SFastPaths::keptSearchNames>;

class KeptSearchNamesTest : public SearchBookTest {};

struct Found {
  bool ran = false;
  SearchRoad road = SearchRoad::kConstant;
  std::string optimised;
  std::vector<std::uint32_t> slots;
  bool operator==(const Found&) const = default;
};

// Names kept from one search to the next resolve each text as names made for that search
// alone do: a field before a caller's name of the same name, a caller's name no field has
// (and none without the caller's names), the companion's fields only with sub-records, the
// two tables and different callers' names in turn. A search made while an enclosing one
// holds the table's names leaves that one's names reading its own record.
TEST_F(KeptSearchNamesTest, ATextResolvesAsNamesMadeForItsSearchAloneDo) {
  OwnedNames low(new CNameTable(gNameTable, "low"));
  OwnedNames high(new CNameTable(gNameTable, "high"));
  low->Insert(NewIdentifier(PStrConstant("Limit"), kValueNumber, 3.0));
  low->Insert(NewIdentifier(PStrConstant("Period"), kValueNumber, 99.0));
  high->Insert(NewIdentifier(PStrConstant("Limit"), kValueNumber, 5.0));
  struct Case {
    std::int16_t table;
    const char* text;
    CNameTable* outer;
    bool subRecords;
  };
  const Case cases[] = {
      {kTransactionTable, "Period = Limit", low.get(), false},
      {kTransactionTable, "Period = Limit", high.get(), false},
      {kTransactionTable, "Limit = 3 and Period < 3", nullptr, false},
      {kTransactionTable, "Detail.Account = \"AR1222\" and Period < Limit", high.get(), true},
      {kTransactionTable, "Period < Limit and Gross + 0 > 0", low.get(), true},
      {kTransactionTable, "Detail.Account = \"AR1222\" and Period < 4", nullptr, false},
      {kDetailTable, "Detail.Gross < 0 and Type = \"DI\"", nullptr, true},
      {kDetailTable, "Gross < Limit", low.get(), false},
      {kTransactionTable, "OurRef = \"ab77\" and Period < Limit", high.get(), false},
      {kTransactionTable, "Period = Limit", low.get(), false},
  };
  const auto run = [&](bool kept) {
    StKeptNamesSwitch switched(kept);
    std::vector<Found> all;
    for (int round = 0; round < 2; ++round)
      for (const Case& c : cases) {
        Owned<CSelection> selection(NewSelection(c.table));
        Found found;
        found.ran = RunSearchExpression(c.text, selection.get(), c.subRecords, true, c.outer, false);
        found.road = gLastSearchTrace.road;
        found.optimised = gLastSearchTrace.optimised;
        found.slots = Sorted(SelectedSlots(*selection));
        all.push_back(found);
      }
    return all;
  };
  const std::vector<Found> made = run(false), kept = run(true);
  ASSERT_EQ(kept.size(), made.size());
  for (std::size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(cases[i % std::size(cases)].text);
    EXPECT_EQ(kept[i].ran, made[i].ran);
    EXPECT_EQ(kept[i].road, made[i].road);
    EXPECT_EQ(kept[i].optimised, made[i].optimised);
    EXPECT_EQ(kept[i].slots, made[i].slots);
  }
  EXPECT_FALSE(made[0].slots.empty());
  EXPECT_NE(made[0].slots, made[1].slots);  // the two callers' limits differ

  // An enclosing search's lease: the searches inside make names of their own.
  StKeptNamesSwitch switched(true);
  Owned<CSelection> own(NewSelection(kTransactionTable));
  Owned<CRecord> record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(own.get());
  const StKeptSearchNames enclosing(record.get(), nullptr, low.get());
  ASSERT_NE(enclosing.Names(), nullptr);
  EXPECT_EQ(StKeptSearchNames(record.get(), nullptr, low.get()).Names(), nullptr);
  const std::vector<Found> inside = run(true);
  for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(inside[i], made[i]) << cases[i % std::size(cases)].text;
  auto* period =
      dynamic_cast<CRecordFieldIdent*>(CNameTable::Lookup(enclosing.Names(), PStrConstant("Period"), kWholeChain));
  ASSERT_NE(period, nullptr);
  EXPECT_EQ(period->Record(), record.get());
}

}  // namespace
