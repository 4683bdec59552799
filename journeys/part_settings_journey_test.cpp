// Journeys of the report designer's Part Settings window on a new report: a part set to the
// accounts of a type keeps the type's code as the part bar and the report read it.
#include <string>

#include "journeys/journey.h"

class PartSettingsJourney : public CJourney {};

// The heading part turned into "Accounts of Type" Sales: the part bar names the code SA.
TEST_F(PartSettingsJourney, AnAccountsOfTypePartSetToSalesShowsItsCodeInThePartBar) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Report"});
  ASSERT_TRUE(WaitForWindow("Untitled Report"));
  DoubleClick("Heading", "Untitled Report");
  ASSERT_EQ(FrontTitle(), "Part Settings") << Screen();
  Click("Heading", "Part Settings");  // the Part Type popup
  Click("Accounts of Type");
  ASSERT_TRUE(ShowsText("Sales", "Part Settings")) << Joined("Part Settings");
  Click("OK", "Part Settings");
  ASSERT_TRUE(WaitUntilGone("Part Settings"));
  const std::string changed = "Untitled Report \xE2\x80\xA2";
  EXPECT_TRUE(ShowsText("Accounts of Type SA", changed, true)) << Joined(changed);
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}
