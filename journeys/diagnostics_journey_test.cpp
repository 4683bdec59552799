// Journeys of File > Diagnostics...: the document's integrity checks run from their window.
//
// journey: command 1006 "&Diagnostics..."
#include "journeys/journey.h"

class DiagnosticsJourney : public CJourney {};

// Start runs the checks (all four ticked as the window opens) on the open document and
// shows their findings; the window stays open until Close.
TEST_F(DiagnosticsJourney, StartRunsTheChecksAndShowsTheirFindings) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "Diagnostics..."});
  ASSERT_TRUE(WaitForWindow("Diagnostics"));
  Click("Start", "Diagnostics");
  ASSERT_TRUE(Shows("Diagnostics")) << "Start closed the window; on screen:\n" << Screen();
  for (const char* finding : {"Blocks OK", "Indexes OK", "Ledgers OK", "Transactions OK"})
    EXPECT_TRUE(ShowsText(finding, "Diagnostics", true)) << finding << ": " << Joined("Diagnostics");
  Click("Close", "Diagnostics");
  ASSERT_TRUE(WaitUntilGone("Diagnostics"));
  ASSERT_NO_FATAL_FAILURE(Exit());
}
