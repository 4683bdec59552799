// The Tax Code window's rules over a tax table loaded from the sample's records with a few
// codes added: Combination texts both ways, the effective rate of added and compounded
// sub-taxes, the refusals of sub-tax codes, what OK waits for, typed rates, and the rate
// cells of the Tax Rates list.
#include "books/tax_code_window_rules.h"

#include <gtest/gtest.h>

#include <limits>

#include "accounting/tax_table.h"
#include "foundation/dates.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/tax_rate.h"
#include "dialogs/recwin_test_books.h"

namespace {

// An infinite rate is how these tests make an "all tax" code: ALLX, stored with it, is refused as
// a sub-tax for kAllTax, and its rate cell shows no digit.
constexpr double kAll = std::numeric_limits<double>::infinity();

// The codes are written as TaxRate records first and then read into the fixture's own table, which
// is what the rules are given. A record added later is unknown to them until the table is loaded
// again.
class TaxCodeRulesTest : public recwin_test::RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so without this check the
    // records would be added to books that were not set up.
    if (HasFatalFailure()) return;
    // Rates are stored as percentages: 5 here counts as 0.05 in an effective rate.
    Add("F5", kTaxGST, 5, 5);
    Add("P8", kTaxSecondary, 8, 8);
    Add("Q7", kTaxSecondary, 7, 7);
    Add("G2", kTaxGST, 2, 2);
    Add("ALLX", kTaxGST, kAll, kAll);
    // The composite's own rates are 0, so a cell showing 13.40 can only come from its Combination.
    Add("FP", kTaxComposite, 0, 0, "F5*P8");
    // The plain rates are 0 and the reversed ones 10 and 12.5, so a cell shows which pair it was
    // read from. The changeover in 2020 lies between the two dates the list test asks about.
    Add("RV", kTaxReversed, 0, 0, "", 10, 12.5, MakeDate(1, 1, 2020));
    table.reset(new CTaxTab);
    // Loading comes last because the table takes in only the records already written.
    ASSERT_TRUE(table->Load());
  }
  static void Add(const std::string& code, std::int16_t type, double rate1, double rate2,
                  const std::string& combination = "", double reversed1 = 0, double reversed2 = 0,
                  Date1904 changeover = 0) {
    OwnedRecord rate = NewRecordOnSelection(kTaxRateTable);
    rate->Clear();
    // The sizes here and in the next two calls are each one more than the header's limits for a
    // code, a Combination and a name: 5, 31 and 59 bytes.
    rate->SetTextFromString(TaxRateFields::TaxCode, code, 6);
    rate->SetTextFromString(TaxRateFields::Combination, combination, 32);
    rate->SetTextFromString(TaxRateFields::RateName, code + " tax", 60);
    SetField16(*rate, TaxRateFields::Type, static_cast<std::uint16_t>(type));
    SetDoubleField(*rate, TaxRateFields::Rate1, rate1);
    SetDoubleField(*rate, TaxRateFields::Rate2, rate2);
    SetDoubleField(*rate, TaxRateFields::ReversedRate1, reversed1);
    SetDoubleField(*rate, TaxRateFields::ReversedRate2, reversed2);
    SetField32(*rate, TaxRateFields::Date, changeover);
    // ASSERT needs a function returning void, and a failure leaves only Add. The caller goes on,
    // with the test already marked as failed.
    ASSERT_EQ(rate->Write(), noErr);
  }
  // The result of FindRate is dereferenced at once, so code must be one that the loaded table
  // holds.
  CTaxRate& Rate(const std::string& code) {
    Str255 key = {0};
    StringToPStr(code, key);
    return *table->FindRate(key);
  }
  Owned<CTaxTab> table;
};

// The separator in front of a code decides its flag: in "A+B*C+D" only C is compounded, and D
// after it is added again. Each case is checked in both directions, so a flag lost in either one
// shows.
TEST_F(TaxCodeRulesTest, CombinationTextsSplitAndJoinAsTheLinesRead) {
  const struct {
    const char* text;
    std::vector<SubTaxLine> lines;
  } cases[] = {
      {"", {}},
      {"G", {{"G", false}}},
      {"F5*P8", {{"F5", false}, {"P8", true}}},
      {"A+B*C+D", {{"A", false}, {"B", false}, {"C", true}, {"D", false}}},
      {"ABCDE+VWXYZ", {{"ABCDE", false}, {"VWXYZ", false}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCombination(c.text), c.lines) << c.text;
    EXPECT_EQ(JoinCombination(c.lines), c.text);
  }
  // A leading '*' never compounds the first line; empty runs are dropped.
  EXPECT_EQ(ParseCombination("*A++B"), (std::vector<SubTaxLine>{{"A", false}, {"B", false}}));
}

TEST_F(TaxCodeRulesTest, SubTaxesAreAddedOrCompounded) {
  // The codes used here have equal first and second rates, so the results do not depend on the day
  // the test runs.
  const Date1904 today = DateToday();
  // Compounded: 1 + 0.05 = 1.05, then 1.05 x 1.08 = 1.134, less the starting 1.
  EXPECT_NEAR(EffectiveCompositeRate({{"F5", false}, {"P8", true}}, *table, today), 0.134, 1e-12);
  // Added: 1 + 0.05 + 0.08 = 1.13, so the flag alone makes the difference of 0.004.
  EXPECT_NEAR(EffectiveCompositeRate({{"F5", false}, {"P8", false}}, *table, today), 0.13, 1e-12);
  // A compounded line multiplies all that came before it: the two added rates make 1.07 before the
  // 8 percent is applied.
  EXPECT_NEAR(EffectiveCompositeRate({{"F5", false}, {"G2", false}, {"P8", true}}, *table, today),
              1.07 * 1.08 - 1, 1e-12);
  EXPECT_NEAR(EffectiveCompositeRate({}, *table, today), 0, 1e-12);
}

TEST_F(TaxCodeRulesTest, SubTaxCodesAreRefusedForTheirReasonsInOrder) {
  // Row 1 is the empty line being typed into. Row 0 holds F5, which "f5" repeats although its case
  // differs.
  const std::vector<SubTaxLine> lines = {{"F5", false}, {"", false}};
  const struct {
    const char* code;
    SubTaxRefusal refusal;
    const char* tip;
  } cases[] = {
      {"P8", SubTaxRefusal::kNone, ""},
      {"NOPE", SubTaxRefusal::kUnknown, ""},
      {"FP", SubTaxRefusal::kComposite, "A combined tax can't be a sub-tax"},
      {"NEW", SubTaxRefusal::kComposite, "A combined tax can't be a sub-tax"},  // the code being made
      {"*", SubTaxRefusal::kStar, "'*' can't be a sub-tax"},
      {"ALLX", SubTaxRefusal::kAllTax, "'All tax' can't be a sub-tax"},
      {"f5", SubTaxRefusal::kRepeated, "Codes may not be repeated"},
  };
  // NEW is stored as an ordinary GST code, so only the match with ownCode can refuse it. The test
  // passes "new" to show that the match ignores case.
  Add("NEW", kTaxGST, 3, 3);
  ASSERT_TRUE(table->Load());
  for (const auto& c : cases) {
    const SubTaxRefusal refusal = CheckSubTax(c.code, 1, lines, *table, "new");
    EXPECT_EQ(refusal, c.refusal) << c.code;
    EXPECT_EQ(SubTaxRefusalText(refusal), c.tip) << c.code;
  }
  // A line that does not exist refuses anything.
  EXPECT_EQ(CheckSubTax("P8", 5, lines, *table, ""), SubTaxRefusal::kUnknown);
}

// Each case changes a copy of one acceptable GST entry, so the verdict comes from that change and
// not from something else the entry lacks.
TEST_F(TaxCodeRulesTest, OkWaitsForWhatEachTypeNeeds) {
  TaxCodeEntry gst;
  gst.code = "NG";
  gst.paidAccount = "2210";
  gst.receivedAccount = "2200";
  std::string tip;
  // This must hold before the cases run: if the starting entry were refused, the cases that expect
  // a refusal would prove nothing.
  ASSERT_TRUE(TaxCodeEntryAcceptable(gst, *table, tip));
  const struct {
    const char* what;
    // The lambdas convert to this plain function pointer only because they capture nothing.
    void (*change)(TaxCodeEntry&);
    bool acceptable;
    const char* tip;
  } cases[] = {
      {"no code", [](TaxCodeEntry& e) { e.code.clear(); }, false, ""},
      {"a new code taken", [](TaxCodeEntry& e) { e.codeTaken = true; }, false, ""},
      {"an existing code", [](TaxCodeEntry& e) { e.codeTaken = true, e.isNew = false; }, true, ""},
      {"a bad rate", [](TaxCodeEntry& e) { e.ratesValid = false; }, false, ""},
      {"GST without a paid account", [](TaxCodeEntry& e) { e.paidAccount.clear(); }, false, ""},
      {"a special GST code needs no accounts",
       [](TaxCodeEntry& e) { e.code = "*X", e.paidAccount.clear(), e.receivedAccount.clear(); }, true, ""},
      {"sales tax with the received account only", [](TaxCodeEntry& e) { e.type = 2, e.paidAccount.clear(); }, true, ""},
      {"sales tax without it", [](TaxCodeEntry& e) { e.type = 2, e.receivedAccount.clear(); }, false, ""},
      {"reversed needs nothing more", [](TaxCodeEntry& e) { e.type = 4, e.receivedAccount.clear(); }, true, ""},
      {"a composite of one line", [](TaxCodeEntry& e) { e.type = 3, e.lines = {{"F5", false}}; }, false, ""},
      {"a composite of GST then sales tax",
       [](TaxCodeEntry& e) { e.type = 3, e.lines = {{"F5", false}, {"P8", true}}; }, true, ""},
      {"GST after a sales tax",
       [](TaxCodeEntry& e) { e.type = 3, e.lines = {{"P8", false}, {"F5", false}}; }, false,
       "GST must precede sales taxes"},
      {"three GST lines",
       [](TaxCodeEntry& e) { e.type = 3, e.lines = {{"F5", false}, {"G2", false}, {"G", false}}; }, false, ""},
      {"a Combination past 31 bytes",
       [](TaxCodeEntry& e) {
         e.type = 3;
         // The codes take 2 + 2 + 2 + 5 + 5 + 5 + 5 = 26 bytes and the six separators bring that
         // to 32, one past the limit. Seven lines are still within kMostSubTaxLines, so it is the
         // length that refuses them.
         e.lines = {{"F5", false}, {"P8", false}, {"Q7", false}, {"XXXXX", false}, {"YYYYY", false},
                    {"ZZZZZ", false}, {"WWWWW", false}};
       },
       false, "Too many sub-taxes for one composite code"},
  };
  for (const auto& c : cases) {
    TaxCodeEntry entry = gst;
    c.change(entry);
    EXPECT_EQ(TaxCodeEntryAcceptable(entry, *table, tip), c.acceptable) << c.what;
    // One tip string serves all the cases, so an empty expected tip also proves that the call
    // clears the text left by the case before, as with the three GST lines after "GST must precede
    // sales taxes".
    EXPECT_EQ(tip, c.tip) << c.what;
  }
  // The two refusals below each break one rule: a single line, then two lines of which one has a
  // code the table lacks.
  EXPECT_TRUE(CompositeLinesSavable({{"F5", false}, {"P8", true}}, *table));
  EXPECT_FALSE(CompositeLinesSavable({{"F5", false}}, *table));
  EXPECT_FALSE(CompositeLinesSavable({{"F5", false}, {"GONE", false}}, *table));
}

// The refused texts fail in different ways: "12%" has text left after the number, "inf" reads as a
// number but is not finite, and "1e400" is too large for a double.
TEST_F(TaxCodeRulesTest, TypedRatesMustBeNumbersOfZeroOrMore) {
  const struct {
    const char* text;
    bool ok;
    double rate;
  } cases[] = {
      {"", true, 0}, {"  ", true, 0}, {"15", true, 15}, {" 12.5 ", true, 12.5}, {"0", true, 0},
      {"-1", false, 0}, {"abc", false, 0}, {"12%", false, 0}, {"inf", false, 0}, {"1e400", false, 0},
  };
  for (const auto& c : cases) {
    // No case yields -99, so finding it afterwards proves that a refused text wrote nothing.
    double rate = -99;
    EXPECT_EQ(ParseRateText(c.text, &rate), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(rate, c.rate) << c.text;
    else EXPECT_EQ(rate, -99) << c.text << ": untouched";
  }
  EXPECT_EQ(RateFieldText(12.5), "12.5");
  EXPECT_EQ(RateFieldText(15), "15");
  // Rounded to four decimals this is 13.4000, and dropping the zeros leaves 13.4.
  EXPECT_EQ(RateFieldText(13.4000000001), "13.4");
  // Dropping trailing zeros must stop short of emptying the text of a zero rate.
  EXPECT_EQ(RateFieldText(0), "0");
}

TEST_F(TaxCodeRulesTest, TheListShowsCombinedReversedAndAllTaxRates) {
  // A fixed date after RV's changeover keeps the "today" cells the same whenever the test runs.
  const Date1904 today = MakeDate(1, 6, 2024);
  bool handled = false;
  // A composite's rates are its effective rate; it has no changeover date.
  EXPECT_EQ(TaxListCellText(Rate("FP"), kRate1Column, *table, today, handled), "13.40");
  EXPECT_TRUE(handled);
  EXPECT_EQ(TaxListCellText(Rate("FP"), kRateTodayColumn, *table, today, handled), "13.40");
  EXPECT_EQ(TaxListCellText(Rate("FP"), TaxRateFields::Date, *table, today, handled), "");
  // The empty text alone could also mean a column left to the list, so the flag is what shows that
  // the cell was answered.
  EXPECT_TRUE(handled);
  // A reversed code reads "* " and its own rate: the second after the changeover.
  EXPECT_EQ(TaxListCellText(Rate("RV"), kRate1Column, *table, today, handled), "* 10.00");
  EXPECT_EQ(TaxListCellText(Rate("RV"), kRate2Column, *table, today, handled), "* 12.50");
  EXPECT_EQ(TaxListCellText(Rate("RV"), kRateTodayColumn, *table, today, handled), "* 12.50");
  // Asked for a day in 2019, before the changeover, the same cell gives the first reversed rate.
  EXPECT_EQ(TaxListCellText(Rate("RV"), kRateTodayColumn, *table, MakeDate(1, 6, 2019), handled), "* 10.00");
  // A simple code; its date and other fields are the plain list's.
  EXPECT_EQ(TaxListCellText(Rate("F5"), kRate2Column, *table, today, handled), "5.00");
  // Only the flag counts here, since the text of a column that is not handled is not used.
  TaxListCellText(Rate("F5"), TaxRateFields::Date, *table, today, handled);
  EXPECT_FALSE(handled);
  // All tax goes through the number format whole (no crash, no number).
  const std::string all = TaxListCellText(Rate("ALLX"), kRate1Column, *table, today, handled);
  // The wording for an infinite rate is left to the number format; the test asks only that no
  // digit appears.
  EXPECT_EQ(all.find_first_of("0123456789"), std::string::npos) << all;
  ExpectHealthy();
}

}  // namespace
