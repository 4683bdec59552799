// Journeys of the keys of modal windows on the sample: Return presses the default button of
// the Cancel Transaction window from its fields, Escape closes a modal window that has no
// Cancel button (the About box, Password Control) as its close box does, and once a modal
// window has gone the keys go on into the field of the window that had them.
#include <string>

#include "journeys/journey.h"

class ModalKeysJourney : public CJourney {};

// The reversal's description typed, Return posts the reversal as OK does (the date's
// calendar open since the window opened).
TEST_F(ModalKeysJourney, ReturnInTheCancelTransactionWindowPostsTheReversal) {
  const std::string window = "Cancel Transaction";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Adjustments", "Cancel Transaction..."});
  Click("KM012");
  Click("Continue…");
  ASSERT_TRUE(WaitForWindow(window));
  Keys("Tab Tab ctrl+a");
  Type("Returned by Return");
  Keys("Return");
  EXPECT_TRUE(WaitUntilGone(window)) << "Return did not press OK: " << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  EXPECT_EQ(Shell({"=Find(\"Transaction.OurRef\", \"Description = \\\"Returned by Return\\\"\", 5, \",\")"}).at(0),
            "KM012-");
}

// Escape closes the About box and the Password Control window; nothing changes.
TEST_F(ModalKeysJourney, EscapeClosesModalWindowsWithoutACancelButton) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const struct {
    std::vector<std::string> command;
    std::string title;
  } windows[] = {{{"Help", "About Brantovale..."}, "Brantovale"},
                 {{"File", "Users and Security..."}, "Password Control"}};
  for (const auto& modal : windows) {
    Choose(modal.command);
    ASSERT_TRUE(WaitForWindow(modal.title));
    Keys("Escape");
    EXPECT_TRUE(WaitUntilGone(modal.title)) << "Escape left " << modal.title << " open: " << Screen();
    if (Shows(modal.title)) CloseWindow(modal.title);
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// A journal's description half typed, the About box opened over it and closed with Escape:
// the rest typed goes on into the description, after what was typed before.
TEST_F(ModalKeysJourney, AfterAModalWindowTheKeysGoOnIntoTheFieldThatHadThem) {
  constexpr char kJournal[] = "New Journal";
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("shift+alt+5");
  ASSERT_TRUE(WaitForWindow(kJournal)) << Screen();
  ClickBeside("Description:", 40, kJournal);
  Type("Stationery");
  Choose({"Help", "About Brantovale..."});
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitUntilGone("Brantovale")) << Screen();
  Type(" for March");
  EXPECT_TRUE(ShowsText("Stationery for March", kJournal)) << Joined(kJournal);
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}
