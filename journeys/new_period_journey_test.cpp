// Journeys of Command > Open/Close Period...: New opens the sample's next period, February,
// which begins the financial year 2025/26, through the New Period window.
//
// journey: command 12501 "&Open/Close Period..."
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kPeriods[] = "Period Management", kWindow[] = "New Period";

}  // namespace

class NewPeriodJourney : public CJourney {};

// The window proposes the end of February and the year's name 2025/26; Cancel opens
// nothing. A typed last day other than the proposal is asked about, then taken with the typed
// year name: the new current period ends on the typed date, and the books stay sound through
// the year-end close.
TEST_F(NewPeriodJourney, ANewPeriodOpensWithTheTypedLastDay) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Open/Close Period..."});
  ASSERT_TRUE(WaitForWindow(kPeriods));
  Click("New", kPeriods);
  ASSERT_TRUE(WaitForWindow(kWindow));
  Keys("Escape");  // the date's calendar
  EXPECT_TRUE(ShowsText("02/28/25", kWindow));
  EXPECT_TRUE(ShowsText("2025/26", kWindow));
  Click("Cancel", kWindow);
  ASSERT_TRUE(WaitUntilGone(kWindow));
  EXPECT_TRUE(ShowsText("Jan:2024/25", kPeriods));

  Click("New", kPeriods);
  ASSERT_TRUE(WaitForWindow(kWindow));
  Keys("Escape ctrl+a");
  Type("02/27/25");
  Keys("Tab ctrl+a");
  Type("FY25-26");
  Click("OK", kWindow);
  ASSERT_TRUE(ShowsText("Really use different period end date?", "", true)) << Screen();
  Answer("Use Date");
  EXPECT_TRUE(WaitUntilGone(kWindow));
  Click("Done", kPeriods);
  EXPECT_TRUE(WaitUntilGone(kPeriods));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  EXPECT_EQ(Shell({"=PeriodToDate(CurrentPeriod())"}).at(0), "02/27/25");
}
