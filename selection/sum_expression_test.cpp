// Sums and listings of fields and expressions over ranges of a selection's records, checked
// against the values the generated book wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/int_set.h"
#include "foundation/object.h"
#include "records/field_numbers.h"
#include "records/login.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_book_test_util.h"

namespace {

using namespace search_book;

class SumExpressionTest : public SearchBookTest {
 protected:
  void SetUp() override {
    SearchBookTest::SetUp();
    for (const Transaction& t : sBook->book) bySlot[t.slot] = &t;
    selection.reset(NewSelection(kTransactionTable));
    selection->SelectAll();
    slots = SelectedSlots(*selection);
  }
  const Transaction& At(std::size_t index) { return *bySlot.at(slots.at(index)); }
  std::string Sum(const char* text, std::int32_t first, std::int32_t last, std::int32_t* processed = nullptr,
                  CSet* mask = nullptr) {
    std::string output;
    const std::int32_t count = selection->SumExpression(text, first, last, 0, &output, mask);
    if (processed) *processed = count;
    return output;
  }
  static std::string Lf(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%lf", value);
    return text;
  }

  std::map<std::uint32_t, const Transaction*> bySlot;
  Owned<CSelection> selection;
  std::vector<std::uint32_t> slots;
};

TEST_F(SumExpressionTest, SumsFieldsAndExpressionsOverARange) {
  std::int32_t processed = 0;
  const double gross = double(At(0).cents + At(1).cents + At(2).cents) / 100;
  const double periods = At(0).period + At(1).period + At(2).period;
  EXPECT_EQ(Sum("+Gross\tPeriod * 2", 0, 2, &processed), Lf(gross) + "\t" + Lf(periods * 2) + "\n");
  EXPECT_EQ(processed, 3);
  // Downwards gives the same totals; a range past the end fails.
  EXPECT_EQ(Sum("+Gross", 2, 0), Lf(gross) + "\n");
  std::string output;
  EXPECT_EQ(selection->SumExpression("+Gross", 0, selection->Count(), 0, &output, nullptr), -1);
  EXPECT_EQ(selection->SumExpression("+Gross", selection->Count(), selection->Count() + 1, 0, &output, nullptr), -1);
}

TEST_F(SumExpressionTest, ListsOneLinePerRecordInEitherDirection) {
  std::int32_t processed = 0;
  auto line = [&](std::size_t i) { return At(i).ourRef + "\t" + At(i).theirRef + "\t" + std::to_string(At(i).period + 1) + "\n"; };
  const std::string items = "OurRef\t@" + std::to_string(int(TransactionFields::TheirRef)) + "\tPeriod + 1\n";
  EXPECT_EQ(Sum(items.c_str(), 0, 2, &processed), line(0) + line(1) + line(2));
  EXPECT_EQ(processed, 3);
  EXPECT_EQ(Sum(items.c_str(), 2, 1), line(2) + line(1));
  // "#": every item is an expression; a bad item writes its error text and the walk goes on.
  const std::string listed = Sum("#OurRef\tNoSuchField +", 0, 1, &processed);
  EXPECT_EQ(processed, 2);
  EXPECT_EQ(listed.substr(0, At(0).ourRef.size() + 1), At(0).ourRef + "\t");
  EXPECT_NE(listed.find('\n'), std::string::npos);
}

TEST_F(SumExpressionTest, MaskAndSlotListChooseTheRecords) {
  CSet mask(3);
  mask.Select(1);
  std::int32_t processed = 0;
  EXPECT_EQ(Sum("OurRef", 4, 6, &processed, &mask), "5\t" + At(5).ourRef + "\n");
  EXPECT_EQ(processed, 1);
  const std::string text = "?OurRef\tGross * 0\n" + std::to_string(slots[2]) + "\t" + std::to_string(slots[0]) + "\t";
  EXPECT_EQ(Sum(text.c_str(), 0, 1, &processed), At(2).ourRef + "\t0\n" + At(0).ourRef + "\t0\n");
  EXPECT_EQ(processed, 2);
  // The selection now holds the last listed record alone.
  EXPECT_EQ(SelectedSlots(*selection), std::vector<std::uint32_t>{slots[0]});
}

TEST_F(SumExpressionTest, LinesReadTheirTransactionsFields) {
  Owned<CSelection> lines(NewSelection(kDetailTable));
  lines->SelectAll();
  std::map<std::uint32_t, const Transaction*> byLine;
  for (const Transaction& t : sBook->book) {
    for (std::uint32_t slot : t.lineSlots) byLine[slot] = &t;
  }
  const std::vector<std::uint32_t> lineSlots = SelectedSlots(*lines);
  double gross = 0;
  double periods = 0;
  for (std::size_t i = 0; i < 20; ++i) {
    gross += double(byLine.at(lineSlots[i])->cents) / 100;
    periods += byLine.at(lineSlots[i])->period;
  }
  std::string output;
  EXPECT_EQ(lines->SumExpression("+Transaction.Gross\tPeriod", 0, 19, 0, &output, nullptr), 20);
  EXPECT_EQ(output, Lf(gross) + "\t" + Lf(periods) + "\n");
}

// A list over log-in records names the record class's computed fields by number: "@-3" is
// the privilege summary and "@-4" the log-in status, both worked out by the record, where
// they were read as expressions and came back as syntax errors.
TEST_F(SumExpressionTest, ComputedFieldsOfARecordClassListByNumber) {
  Owned<CSelection> users(NewSelection(kLoginTable));
  users->SelectAll();
  if (users->Count() == 0) {
    std::vector<unsigned char> data(std::size_t(CurrentSchema().tables[kLoginTable].RecordLength() - kRecordHeaderBytes), 0);
    PutText(selection_fixture::At(data, kLoginTable, LoginFields::Name), "Carla");
    PutText(selection_fixture::At(data, kLoginTable, LoginFields::Privileges), std::string(64, 'f'));
    CLFile* file = sBook->db.Table(kLoginTable);
    file->SetCurrentSlot(0);
    ASSERT_EQ(file->Write(data.data(), kWriteAllocate, false, 0, 0), noErr);
    file->SetCurrentSlot(0);
    users->SelectAll();
  }
  ASSERT_EQ(users->Count(), 1);
  SetLoginStatusRoutine([](const std::string& name) { return name == "Carla" ? std::string("Logged in") : std::string(); });
  std::string output;
  EXPECT_EQ(users->SumExpression("Name\t@-3\t@-4\t@-99", 0, 0, 0, &output, nullptr), 1);
  SetLoginStatusRoutine(nullptr);
  const std::vector<std::string> expected = {"Carla", "Administrator 100% (No password set!) ", "Logged in"};
  std::string want;
  for (const std::string& cell : expected) want += cell + "\t";
  // A number past the computed fields is no field: an expression, and a bad one.
  EXPECT_EQ(output.substr(0, want.size()), want);
  EXPECT_NE(output.substr(want.size()), "\n");
}

}  // namespace
