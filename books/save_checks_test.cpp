// The line checks before a save over small sets of lines and a made-up chart: which line a
// rule refuses (the one nearest the bottom first) and with what, and the repairs some rules
// make (a job code inherited, item data removed).
#include "books/save_checks.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "accounting/detail_lines.h"
#include "books/scratch_lines_test_util.h"

namespace {

using trnentry_test::LineSpec;

// Each call to Lines disposes the records of the call before and returns the same vector, so a
// line has to be read before the next call. Chart is static so that it can be passed as the
// AccountLookup itself.
class SaveChecks : public trnentry_test::ScratchLines {
 public:
  // A chart: 1000 bank, 1100 debtor control, 2100 creditor control, 4000 sales, 5000
  // costs needing a job, 1200 a bank in another currency.
  static AccountFacts Chart(const std::string& code) {
    static const std::map<std::string, AccountFacts> chart = {
        {"1000", {true, TwoCharCode('B', 'K'), 0, ""}}, {"1100", {true, TwoCharCode('A', 'R'), 0, ""}},
        {"2100", {true, TwoCharCode('A', 'P'), 0, ""}}, {"4000", {true, TwoCharCode('I', 'N'), 0, ""}},
        {"5000", {true, TwoCharCode('E', 'X'), 0x4, ""}}, {"1200", {true, TwoCharCode('B', 'K'), 0, "USD"}}};
    const auto found = chart.find(code);
    // An unlisted code gets default facts, with found false and system 0.
    return found == chart.end() ? AccountFacts{} : found->second;
  }
};

TEST(LineAccountPartTest, IsTheTextBeforeADashWithinTheFirstEightCharacters) {
  // The last two cases sit on either side of the limit: a dash at index 7 is accepted, one at
  // index 8 is not.
  const std::pair<const char*, const char*> cases[] = {
      {"4000-", "4000"}, {"4200-RETL", "4200"}, {"", ""}, {"-", ""}, {"4000", ""}, {"1234567-X", "1234567"},
      {"12345678-X", ""}};
  for (const auto& [account, part] : cases) EXPECT_EQ(LineAccountPart(account), part) << account;
}

TEST_F(SaveChecks, SerialNumbersMustBeGivenAndListedSingly) {
  struct Case {
    const char* what;
    // The list is a view of a temporary array. Initialising the case in braces as an aggregate
    // keeps that array alive; storing the list through a constructor would leave it dangling.
    std::initializer_list<LineSpec> lines;
    std::int32_t row;
    const char* text;
  };
  // The serial sold twice totals 2 on both rows, and row 1 is expected because the walk starts at
  // the bottom. The line without quantity passes both tests, since it moves nothing and its total
  // is 0.
  const Case cases[] = {
      {"a tracked item without its number",
       {{.item = "W1", .quantity = 1, .serial = "S1", .more = kSerialLine}, {.item = "W1", .quantity = 1, .more = kBatchLine}},
       1, "Item requires a serial/batch number"},
      {"no quantity needs no number", {{.item = "W1", .more = kSerialLine}}, -1, ""},
      {"one serial sold twice",
       {{.item = "W1", .quantity = 1, .serial = "S1", .more = kSerialLine},
        {.item = "W1", .quantity = 1, .serial = "S1", .more = kSerialLine}},
       1, "Items must be listed singly on separate lines with unique serial numbers"},
      {"a sale and a return of one serial",
       {{.item = "W1", .quantity = 1, .serial = "S1", .more = kSerialLine},
        {.item = "W1", .quantity = -1, .serial = "S1", .more = kSerialLine}},
       -1, ""},
      {"two of one serial on a line", {{.item = "W1", .quantity = 2, .serial = "S1", .more = kSerialLine}}, 0,
       "Items must be listed singly on separate lines with unique serial numbers"},
      {"a batch that expires without its date",
       {{.item = "B1", .quantity = 3, .flags = kExpiryLine, .serial = "LOT7", .more = kBatchLine}}, 0,
       "Item requires an expiry date"},
      // Flag 0x1 of a line's Flags says it takes the department from the header, not that
      // its item is tracked.
      {"a line taking the header's department", {{.item = "W1", .quantity = 1, .flags = 0x1}}, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LineFault fault = CheckSerialNumbers(Lines(c.lines));
    // Row -1 stands for a pass, matching the row of a default LineFault.
    EXPECT_EQ(bool(fault), c.row >= 0);
    EXPECT_EQ(fault.row, c.row);
    EXPECT_EQ(fault.text, c.text);
  }
  // The spec sets the expiry flag but no tracking bit, so the missing serial number raises no
  // fault and the date is what is refused.
  const LineFault expiry = CheckSerialNumbers(Lines({{"4000-", "B1", 3, kExpiryLine}}));
  EXPECT_EQ(expiry.field, DetailFields::Date);
}

TEST_F(SaveChecks, AJobCodeIsRequiredOrInheritedFromTheFirstLine) {
  // The second line may inherit the first's job; the third may not.
  auto& owned = Lines({{"5000-", "", 0, 0, "", "J1"}, {"5000-", "", 0, kInheritsJobLine}, {"4000-"}});
  // Going upwards, the check passes over 4000, which needs no job, copies J1 into row 1 and finds
  // row 0 already filled.
  EXPECT_FALSE(CheckJobCodes(owned, Chart));
  // The check changes the record itself. This is read before the next Lines call, which refills
  // the vector that owned refers to.
  EXPECT_EQ(TextOf(*owned[1], DetailFields::JobCode), "J1");
  // Row 0 has neither a job nor the inherit flag, so it is refused. The param is the account part,
  // without its dash.
  const LineFault fault = CheckJobCodes(Lines({{"5000-"}, {"4000-"}}), Chart);
  ASSERT_TRUE(fault);
  EXPECT_EQ(fault.row, 0);
  EXPECT_EQ(fault.message, 127);
  EXPECT_EQ(fault.param, "5000");
  EXPECT_EQ(fault.field, DetailFields::JobCode);
}

TEST_F(SaveChecks, AccountsForbiddenByTheTransactionAreRefused) {
  struct Case {
    const char* what;
    std::function<LineFault(std::vector<CDetail*>&)> check;
    std::initializer_list<LineSpec> lines;
    std::int32_t row;
    int message;
    const char* text;
  };
  // With no special codes and a null counter, nothing is counted and just the refusals are tested.
  const auto cash = [](std::vector<CDetail*>& l) { return CheckCashLines(l, Chart, "1000", false, {}, nullptr); };
  // The money goes into 1300 here, so a line on 1000 gets past the own-bank rule and meets the
  // holding rule. The bank code is compared and not looked up, so it need not be in the chart.
  const auto holding = [](std::vector<CDetail*>& l) { return CheckCashLines(l, Chart, "1300", true, {}, nullptr); };
  const auto journal = [](std::vector<CDetail*>& l) { return CheckGeneralJournalLines(l, Chart, false); };
  const auto overridden = [](std::vector<CDetail*>& l) { return CheckGeneralJournalLines(l, Chart, true); };
  const auto currencies = [](std::vector<CDetail*>& l) { return CheckLineCurrencies(l, Chart, false, false); };
  const auto foreign = [](std::vector<CDetail*>& l) { return CheckLineCurrencies(l, Chart, true, false); };
  // The currency cases keep two rules apart: 1200 is tried in a base-currency transaction, and
  // 1000, whose currency is empty, in a foreign one.
  const Case cases[] = {
      {"a receipt into its own bank", cash, {{"4000-"}, {"1000-"}}, 1, 187, ""},
      {"a receipt on the debtor control", cash, {{"1100-"}, {"4000-"}}, 0, 68, ""},
      {"a receipt of sales", cash, {{"4000-"}}, -1, 0, ""},
      {"bank money into a holding account", holding, {{"1000-"}}, 0, 0,
       "You can't receipt funds into a Receipts-for-Banking holding account that come from another bank account"},
      {"a journal on the creditor control", journal, {{"4000-"}, {"2100-"}}, 1, 60, ""},
      {"the override lifts it", overridden, {{"2100-"}}, -1, 0, ""},
      {"a foreign-currency account", currencies, {{"1200-"}}, 0, 0, "Only base currency accounts are allowed"},
      {"a bank in a foreign transaction", foreign, {{"1000-"}}, 0, 0,
       "Manual bank transfers between currencies not allowed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LineFault fault = c.check(Lines(c.lines));
    EXPECT_EQ(fault.row, c.row);
    EXPECT_EQ(fault.message, c.message);
    EXPECT_EQ(fault.text, c.text);
  }
}

TEST_F(SaveChecks, ItemLinesMustAllNameAnItemOrLoseTheirItems) {
  // Row 0 names an item, row 1 holds a bare dash, and row 2 has an account without an item.
  auto& mixed = Lines({{"4000-", "W1", 1}, {"-"}, {"4000-"}});
  EXPECT_TRUE(HasItemLines(mixed));
  const LineFault fault = CheckItemLines(mixed);
  EXPECT_EQ(fault.row, 2);  // the empty line names no account and passes
  EXPECT_EQ(fault.message, 123);
  // The spec left the price at 0, so a value is set first to show that it gets cleared.
  SetDoubleField(*mixed[0], DetailFields::UnitPrice, 12.5);
  SetField16(*mixed[0], DetailFields::Flags, 0x23);
  RemoveItemData(mixed);
  EXPECT_FALSE(HasItemLines(mixed));
  EXPECT_EQ(mixed[0]->GetNumber(DetailFields::UnitPrice), 0);
  // Taking 0x22 out of 0x23 leaves 0x1, so the unrelated bit survives.
  EXPECT_EQ(RawField16(*mixed[0], DetailFields::Flags), 0x1);
}

}  // namespace
