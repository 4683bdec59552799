// Journeys of the Statement Coding window's dates: the calendar that opens on a date field
// goes with Escape and leaves the window open; a second Escape is the window's Cancel.
//
// journey: command 6411 "&Load Bank Statement..."
#include "journeys/journey.h"

class StatementCodingJourney : public CJourney {};

TEST_F(StatementCodingJourney, EscapeClosesTheDateCalendarNotTheWindow) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Load Bank Statement..."});
  ASSERT_TRUE(WaitForWindow("Statement Coding"));
  ClickField("Statement Coding", 0);
  const std::string calendar = "[] < | January 2024 | >";
  ASSERT_NE(Screen().find(calendar), std::string::npos) << "no calendar under the date: " << Screen();
  Keys("Escape");
  EXPECT_TRUE(Shows("Statement Coding")) << "Escape closed the window: " << Screen();
  EXPECT_EQ(Screen().find(calendar), std::string::npos) << "the calendar stayed: " << Screen();
  Keys("Escape");
  EXPECT_TRUE(WaitUntilGone("Statement Coding")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}
