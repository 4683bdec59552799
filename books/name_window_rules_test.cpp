// The name window's rules that need no window: bank account formats by country, template
// codes, the tips of head-office and branch codes, allocation rows and terms.
#include "books/name_window_rules.h"

#include <gtest/gtest.h>

// Covers padding, a part too few, an empty part and a country without a format. "1-2-3" is refused
// for type 0, which needs four parts, yet accepted for type 13, which needs three; "12 345" has no
// hyphen and so counts as a single part.
TEST(NameWindowRulesTest, BankAccountNumbersFollowTheCountryFormat) {
  struct Case {
    int country;
    const char* typed;
    std::optional<std::string> shown;
  } cases[] = {
      {0, "1-2-3-4", "01-0002-0000003-004"},  {0, "1-2-3", std::nullopt},         {0, "1--3-4", std::nullopt},
      {1, "12-345-6789", "012-345-000006789"}, {13, "1-2-3", "001-0000002-003"},   {1, "12 345", std::nullopt},
      {4, "anything at all", "anything at all"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatBankAccountNumber(c.country, c.typed), c.shown) << c.typed;
  EXPECT_EQ(BankAccountMask(0), "00-0000-0000000-000");
  EXPECT_EQ(BankAccountMask(4), "");
}

// A1B shows that the cut stops at the last character that is not a digit, so the 1 inside
// survives.
TEST(NameWindowRulesTest, TemplateCodesLoseTrailingDigitsAndNeedALetter) {
  EXPECT_EQ(TemplateCode("ABC12"), "ABC");
  EXPECT_EQ(TemplateCode("A1B"), "A1B");
  EXPECT_EQ(TemplateCode("123"), std::nullopt);
  EXPECT_EQ(TemplateCode(""), std::nullopt);
}

// The same branch code is tried with and without an existing head office, as just that flag
// separates the two wordings. A.B.C shows that the head office ends at the first full stop, not
// the last.
TEST(NameWindowRulesTest, CodesWithAFullStopGetHeadOfficeOrBranchTips) {
  EXPECT_EQ(BranchCodeTip("DUVI", false), "");
  EXPECT_EQ(BranchCodeTip("DUVI.", false),
            "'DUVI.' will be considered a Head Office code. Branch codes should begin with 'DUVI.'. If this is not "
            "what you want, do not use '.' in the code");
  EXPECT_EQ(BranchCodeTip("DUVI.AKL", true),
            "'DUVI.AKL' will be considered a branch office of 'DUVI.'. If this is not what you want, do not use '.' in "
            "the code");
  EXPECT_EQ(BranchCodeTip("DUVI.AKL", false),
            "'DUVI.AKL' will be considered a branch office of 'DUVI.', but DUVI. does not exist. If you don't intend "
            "to set up branch offices, do not use '.' in codes");
  EXPECT_EQ(HeadOfficeCode("A.B.C"), "A.");
}

// 0.00001 lies under the tolerance and acts as 0; -10 shows that the sign plays no part.
TEST(NameWindowRulesTest, SplitPercentagesEnableTheAllocationRows) {
  struct Case {
    double percent;
    bool first, second;
  } cases[] = {{0, false, false}, {0.00001, false, false}, {100, true, false}, {50, true, true}, {-10, true, true}};
  for (const Case& c : cases) {
    const SplitRows rows = SplitRowsFor(c.percent);
    EXPECT_EQ(rows.first, c.first) << c.percent;
    EXPECT_EQ(rows.second, c.second) << c.percent;
  }
}

TEST(NameWindowRulesTest, TermsRoundTripThroughPopupAndNumber) {
  // One value of each sign, zero, and the largest 16-bit number, which must pass the clamp
  // unchanged. Zero takes different ways: item 2 with 0 days for ordinary terms, item 1 for prompt
  // terms.
  for (std::int16_t stored : {std::int16_t(20), std::int16_t(-20), std::int16_t(0), std::int16_t(32767)}) {
    const TermsEntry entry = TermsToEntry(stored);
    EXPECT_EQ(EntryToTerms(entry.item, entry.days), stored);
    const TermsEntry prompt = PromptTermsToEntry(stored);
    EXPECT_EQ(EntryToPromptTerms(prompt.item, prompt.days), stored);
  }
  EXPECT_EQ(TermsToEntry(-20).item, 1);  // next month, day 20
  EXPECT_EQ(PromptTermsToEntry(0).item, 1);  // none
  // The 30 days are dropped, because item 1 stands for no prompt terms.
  EXPECT_EQ(EntryToPromptTerms(1, 30), 0);
  EXPECT_EQ(TermsLabel(true), "days following");
  // Every FORM item of the pages belongs to one tab only.
  std::vector<int> seen(218, 0);
  // The increment returns the count before it, so an item's first sighting compares 0 with 0 and a
  // second one fails with the item's number. The item numbers index seen directly, so one above
  // 217 needs a larger vector.
  for (std::int16_t tab = 1; tab <= 6; ++tab)
    for (std::int16_t item : NamePageItems(tab)) EXPECT_EQ(seen[std::size_t(item)]++, 0) << item;
}
