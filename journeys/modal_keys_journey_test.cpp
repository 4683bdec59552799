// Journeys of the keys of modal windows on the sample: Escape closes a modal window that has
// no Cancel button (the About box, Password Control) as its close box does.
#include <string>

#include "journeys/journey.h"

class ModalKeysJourney : public CJourney {};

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
