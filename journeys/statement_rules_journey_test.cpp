// Journeys of the auto-allocation rules in the Statement Coding window: Make Auto Allocation
// Rule opens a rule for the highlighted statement line, matching its payee; once saved,
// Apply Named Allocation codes the line by it, and Accept posts it so coded.
//
// journey: command 3078 "Make Auto Allocation Rule"
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kCoding[] = "Statement Coding";
constexpr char kRule[] = "Auto Allocate Rule";

class StatementRulesJourney : public CJourney {};

TEST_F(StatementRulesJourney, ARuleMadeFromALineCodesIt) {
  const std::string statement =
      WriteHomeFile("power.qif", "!Type:Bank\nD01/17/2025\nT-57.50\nNPW01\nPCity Power\nMPower bill\n^\n");
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Load Bank Statement..."});
  ASSERT_TRUE(WaitForWindow(kCoding));
  Keys("Escape");  // the calendar of the first date field
  Click("Load Statement\u2026", kCoding);
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(FrontTitle(), statement));
  ASSERT_TRUE(ShowsText("City Power", kCoding)) << Screen();
  // No rule matches the line yet: it stays on the default expense account.
  Click("City Power", kCoding);
  Keys("ctrl+u");
  EXPECT_TRUE(ShowsText("No matching auto-allocation rule was found.", kCoding)) << Joined(kCoding);

  Choose({"Edit", "Make Auto Allocation Rule"});
  ASSERT_TRUE(WaitForWindow(kRule)) << Screen();
  EXPECT_TRUE(ShowsText("City Power", kRule)) << Joined(kRule);
  EXPECT_TRUE(ShowsText("Bank Fees", kRule)) << Joined(kRule);
  Click("6400", kRule);
  Keys("ctrl+a");
  Type("6600");
  Keys("Tab");
  EXPECT_TRUE(ShowsText("Office Supplies", kRule)) << Joined(kRule);
  Click("OK", kRule);
  ASSERT_TRUE(WaitUntilGone(kRule)) << Screen();

  Click("City Power", kCoding);
  Choose({"Edit", "Apply Named Allocation"});
  EXPECT_TRUE(ShowsText("Applied rule for City Power", kCoding)) << Joined(kCoding);
  EXPECT_TRUE(ShowsText("Office Supplies", kCoding)) << Joined(kCoding);
  Click("Accept", kCoding);
  ASSERT_TRUE(WaitUntilGone(kCoding)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(Answer1("=SumDetail(\"Detail.Gross\", \"Detail.Account = `6600-`\", \"OurRef = `PW01`\")"), "57.5");
  ExpectSoundBooks();
}

}  // namespace
