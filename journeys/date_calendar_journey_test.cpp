// Journeys of a date field's calendar on the sample: the calendar that opens with a window
// sits beside its field where it hides none of the window's buttons.
#include <string>

#include "journeys/journey.h"

class DateCalendarJourney : public CJourney {};

// The Bank Reconciliation set-up opens with its date's calendar; Cancel, below the date,
// stays in view and closes the window at a click.
TEST_F(DateCalendarJourney, TheReconciliationDatesCalendarLeavesCancelInView) {
  const std::string window = "Bank Reconciliation";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Bank Reconciliation..."});
  ASSERT_TRUE(WaitForWindow(window));
  Click("Cancel", window);
  EXPECT_TRUE(WaitUntilGone(window)) << "the click on Cancel fell on the calendar: " << Screen();
  if (Shows(window)) Keys("Escape Escape");
  ASSERT_NO_FATAL_FAILURE(Exit());
}
