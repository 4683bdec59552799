// Journeys of the Enquiries menu: the account enquiry of the account the Accounts list
// highlights, its Movements tab, and the stock enquiry; and the preferences a report's
// settings open.
//
// journey: command 12500 "&Account Enquiry"
// journey: command 12532 "&Stock Enquiry"
#include "journeys/journey.h"

class EnquiriesJourney : public CJourney {};

// The GST Return's Prefs... opens the document preferences at their GST tab alone; when OK
// is refused for a setting of another tab, the window opens that tab, where it can be set.
TEST_F(EnquiriesJourney, APreferenceRefusedOpensTheTabWhereItIsSet) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(Choose({"Reports", "GST Return"}));
  ASSERT_TRUE(WaitForWindow("Settings for “GST Return”"));
  Click("Prefs…");
  const std::string prefs = "Preferences for Document \"Duvi Widgets Zint\"";
  ASSERT_TRUE(WaitForWindow(prefs));
  // The sample keeps job costing on without its work-in-progress account.
  Click("OK", prefs);
  ASSERT_TRUE(Shows(prefs)) << "OK was not refused";
  EXPECT_TRUE(ShowsText("A default work-in-progress control account is requi", "", true)) << Screen();
  ASSERT_TRUE(ShowsText("Default Work-in-Progress Account:", prefs)) << "the Jobs tab is not shown:\n" << Screen();
  ClickField(prefs, 1);  // after Default markup
  Type("1350");
  Click("OK", prefs);
  ASSERT_TRUE(WaitUntilGone(prefs)) << Screen();
  EXPECT_FALSE(ShowsText("I can only give you access to the preference panel you requested at this time.", "", true));
  // Opened again, the setting holds and OK closes at once.
  ASSERT_TRUE(WaitForWindow("Settings for “GST Return”"));
  Click("Prefs…");
  ASSERT_TRUE(WaitForWindow(prefs));
  Click("OK", prefs);
  ASSERT_TRUE(WaitUntilGone(prefs)) << Screen();
  Keys("Escape");
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();

}
