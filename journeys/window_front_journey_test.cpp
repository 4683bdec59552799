// Journeys of bringing open windows to the front on the sample: Window > Navigator and
// Show > Names bring the window already open forward over the other, and the commands of the
// File menu then reach the window in front (Print prints the Names list).
//
// journey: command 13600 "&Navigator"
// journey: command 9 "&Print..."
#include <filesystem>
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kNavigator[] = "Duvi Widgets Ltd Navigator";

}  // namespace

class WindowFrontJourney : public CJourney {};

// The Navigator and the Names list, both open, come forward in turn by the menus and keys.
TEST_F(WindowFrontJourney, TheOpenNavigatorAndNamesListComeToTheFrontInTurn) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Names"});
  ASSERT_EQ(FrontTitle(), "Names") << Screen();
  Choose({"Window", "Navigator"});
  EXPECT_EQ(FrontTitle(), kNavigator);
  Choose({"Window", "Names"});
  EXPECT_EQ(FrontTitle(), "Names");
  Choose({"Window", "Navigator"});
  EXPECT_EQ(FrontTitle(), kNavigator) << "the Navigator stayed behind the Names list";
  Keys("ctrl+2");
  EXPECT_EQ(FrontTitle(), "Names") << "the Names list stayed behind the Navigator";
  Keys("ctrl+0");
  EXPECT_EQ(FrontTitle(), kNavigator);
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// Ctrl+P with the Names list brought forward again prints the list, as a list prints: the
// Print List window, then its PDF, offered under the list's title.
TEST_F(WindowFrontJourney, PrintWithTheNamesListInFrontPrintsTheList) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Names"});
  Keys("ctrl+0");
  Choose({"Show", "Names"});
  ASSERT_EQ(FrontTitle(), "Names") << Screen();
  Keys("ctrl+p");
  ASSERT_TRUE(WaitForWindow("Print List")) << "the Names list does not print: " << Screen();
  Click("Preview", "Print List");
  Click("PDF File");
  Click("Print", "Print List");
  ASSERT_TRUE(WaitForWindow("Please name the PDF file")) << Screen();
  EXPECT_TRUE(ShowsText("Names.pdf", "Please name the PDF file")) << Screen();
  const std::string pdf = Home() + "/Names.pdf";
  AnswerFileDialog("Please name the PDF file", pdf);
  if (ShowsText("The PDF has been saved.")) Answer("OK");
  EXPECT_TRUE(std::filesystem::exists(pdf)) << "nothing printed: " << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}
