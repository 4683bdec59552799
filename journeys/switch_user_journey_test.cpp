// Journeys of File > Switch User... on the sample: greyed while nobody is logged in (the
// document unprotected); once Password Control protects the document, it opens the Log In
// window, and its Cancel keeps the user there was.
//
// journey: command 110 "Switch User..."
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kLogIn[] = "Log In";

}  // namespace

class SwitchUserJourney : public CJourney {
 protected:
  // Password Control's protection switched on: its master user "Admin" is logged in.
  void Protect() {
    Choose({"File", "Users and Security..."});
    ASSERT_TRUE(WaitForWindow("Password Control"));
    Click("Password-protect \xE2\x80\x9C" "Duvi Widgets Zint\xE2\x80\x9D");
    Click("Done", "Password Control");
    ASSERT_TRUE(WaitUntilGone("Password Control"));
  }
};

TEST_F(SwitchUserJourney, OnAProtectedDocumentItOpensTheLogInWindow) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  EXPECT_FALSE(MenuItemEnabled({"File", "Switch User..."})) << "nobody is logged in to switch from";
  ASSERT_NO_FATAL_FAILURE(Protect());
  ASSERT_TRUE(MenuItemEnabled({"File", "Switch User..."}));
  Choose({"File", "Switch User..."});
  ASSERT_TRUE(WaitForWindow(kLogIn)) << "Switch User showed nothing: " << Screen();
  Click("Cancel", kLogIn);
  ASSERT_TRUE(WaitUntilGone(kLogIn));
  // Cancel keeps the master user logged in: Password Control still shows the user.
  EXPECT_TRUE(MenuItemEnabled({"File", "Switch User..."})) << "Cancel kept no user";
  Choose({"File", "Users and Security..."});
  ASSERT_TRUE(WaitForWindow("Password Control"));
  EXPECT_TRUE(ShowsText("You are logged", "Password Control", true)) << Joined("Password Control");
  Click("Done", "Password Control");
  ASSERT_TRUE(WaitUntilGone("Password Control"));
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}
