// Journeys of a broadcast on a server document: a message another user broadcasts reaches
// this user with the reply to the program's next request, and shows on the screen as an
// alert with the heading and the text the server sent, over whatever the user was doing.
#include "journeys/server_journey.h"

class BroadcastMessageJourney : public CServerJourney {};

TEST_F(BroadcastMessageJourney, AMessageAnotherUserBroadcastsShowsOnThisUsersScreen) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheServersSample());
  server->BroadcastFromAnotherUser("Message from the administrator", "Closing at noon for the backup");
  // The next request the program makes brings the message back.
  Choose({"Show", "Accounts"});
  ASSERT_TRUE(WaitForWindow("Accounts")) << Screen();
  Wait(200);
  bool shown = false;
  for (std::uint32_t waited = 0; waited < 5000 && !shown; waited += 100) {
    shown = ShowsText("Closing at noon for the backup", FrontTitle());
    if (!shown) Wait(100);
  }
  ASSERT_TRUE(shown) << Screen();
  EXPECT_TRUE(ShowsText("Message from the administrator", FrontTitle())) << Joined(FrontTitle());
  Answer("OK");
  ASSERT_TRUE(Shows("Accounts")) << "the user goes on where they were: " << Screen();
  EXPECT_FALSE(ShowsText("Closing at noon for the backup", FrontTitle())) << "shown once: " << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}
