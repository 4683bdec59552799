// Journeys of the home window: the Welcome window while no document is open, the
// Navigator while one is, each in place of the other at start, after File > New, after
// Close Document and after an open; and Today's Messages as a document opens with
// reminders due.
//
// journey: command 2 "&Brantovale Document..."
// journey: command 1003 "Close &Document"
// journey: command 13600 "&Navigator"
#include "journeys/journey.h"

class HomeWindowJourney : public CJourney {
 protected:
  // Whether the Welcome window shows (it has no title of its own: its heading tells it).
  bool WelcomeShows() const { return ShowsText("Welcome to Brantovale", Titles().back()); }
};

TEST_F(HomeWindowJourney, WelcomeAtStartNavigatorWithTheNewDocumentWelcomeAfterClose) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(WelcomeShows()) << Screen();
  // New is for when no document is open.
  ASSERT_NO_FATAL_FAILURE(NewDocument(Home() + "/New Books.brantovale"));
  EXPECT_FALSE(WelcomeShows()) << Screen();
  // A new document has no company name yet.
  EXPECT_EQ(FrontTitle(), "Navigator") << Screen();
  EXPECT_FALSE(MenuItemEnabled({"File", "New", "Brantovale Document..."})) << Screen();

  Choose({"File", "Close \"New Books.brantovale\""});
  EXPECT_TRUE(WelcomeShows()) << Screen();
  EXPECT_FALSE(Shows("Navigator")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks(Home() + "/New Books.brantovale");
}

// With "Overdue Warnings At Startup" on, the sample's overdue invoices are posted as
// reminders when it opens, and Today's Messages shows them over the Navigator.
// The frame's close box pressed as soon as the frame shows ends the program there, before
// the Welcome window would open on a frame that has gone; the next start is as ever.
TEST_F(HomeWindowJourney, TheCloseBoxAsTheFrameFirstShowsEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(StartAndCloseAtOnce());
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(WelcomeShows()) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

TEST_F(HomeWindowJourney, TodaysMessagesOpenWithTheDocumentWhenRemindersAreDue) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  EXPECT_EQ(FrontTitle(), "Duvi Widgets Ltd Navigator") << Screen();
  Choose({"Edit", "Document Preferences..."});
  const std::string preferences = "Preferences for Document \"Duvi Widgets Zint\"";
  Click("Terms", preferences);
  Click("Overdue Warnings At Startup", preferences);
  Click("OK", preferences);
  // The sample costs jobs without a default work-in-progress account: OK asks for one.
  ClickBeside("Default Work-in-Progress Account:", 140, preferences);  // its field
  Type("1350");
  Click("OK", preferences);
  Choose({"File", "Close \"Duvi Widgets Zint.brantovale\""});
  ASSERT_TRUE(WelcomeShows()) << Screen();

  // The Welcome window's recent document, chosen and opened.
  Click("Duvi Widgets Zint", Titles().back());
  Keys("Return");
  ASSERT_TRUE(WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint")) << Screen();
  EXPECT_EQ(FrontTitle().rfind("Messages for ", 0), 0u) << Screen();
  EXPECT_TRUE(ShowsText("overdue debtor invoices", "", true)) << Screen();
  EXPECT_TRUE(Shows("Duvi Widgets Ltd Navigator")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}
