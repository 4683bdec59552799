// Journeys of an analysis of a server document (the loopback stand-in's copy of the
// sample): its settings' output label says when the output would go by the server, which a
// new analysis asks for on a slow link (the stand-in answering late); a local document's
// label is the plain one.
#include <string>

#include "journeys/server_journey.h"

namespace {

constexpr char kAnalysis[] = "Untitled Analysis";
constexpr char kSettings[] = "Settings for \xE2\x80\x9CUntitled Analysis\xE2\x80\x9D";

class AnalysisServerJourney : public CServerJourney {
 protected:
  // File > New > Analysis... of the names.
  void NewAnalysisOfNames() {
    Choose({"File", "New", "Analysis..."});
    ASSERT_TRUE(WaitForWindow("New Analysis")) << Screen();
    Click("Name", "New Analysis");
    Click("New", "New Analysis");
    ASSERT_TRUE(WaitForWindow(kAnalysis)) << Screen();
  }
  // The settings window's output label after Do Analysis…, closed again with Cancel.
  std::string OutputLabel() {
    Click("Do Analysis\xE2\x80\xA6", kAnalysis);
    if (!WaitForWindow(kSettings)) return "no settings: " + Screen();
    std::string label;
    for (const std::string& text : Texts(kSettings))
      if (text.rfind("Output to", 0) == 0) label = text;
    Click("Cancel", kSettings);
    WaitUntilGone(kSettings);
    return label;
  }
};

TEST_F(AnalysisServerJourney, TheOutputLabelSaysWhenTheOutputWouldGoByTheServer) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(NewAnalysisOfNames());
  EXPECT_EQ(OutputLabel(), "Output to\xE2\x80\xA6") << "a local document's";
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));

  ASSERT_NO_FATAL_FAILURE(ServeTheSample());
  server->DelayAnswers(4);
  ASSERT_NO_FATAL_FAILURE(Start({server->Link()}));
  ASSERT_TRUE(WaitForWindow(kFrame)) << Screen();
  ASSERT_NO_FATAL_FAILURE(NewAnalysisOfNames());
  EXPECT_EQ(OutputLabel(), "Output to \xE2\x86\x94");
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

}  // namespace
