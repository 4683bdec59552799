// Journeys of File > Connect...: with no document open, the Log In window reaches a server
// by the address typed in (the loopback stand-in, serving its own copy of the sample), lists
// its documents once the user has logged in, and opens the one chosen; a wrong password is
// refused with the server's reason. While a document is open the command is greyed.
//
// journey: command 10 "&Connect..."
#include <string>

#include "journeys/server_journey.h"

namespace {

constexpr char kLogIn[] = "Log In";

class ConnectJourney : public CServerJourney {
 protected:
  // The program on the sample once (File > Connect... greyed while it is open), so that its
  // copy is there to serve.
  void StartAndServeTheSample() {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    EXPECT_FALSE(MenuItemEnabled({"File", "Connect..."})) << "a document is open";
    ASSERT_NO_FATAL_FAILURE(Exit());
    ASSERT_NO_FATAL_FAILURE(ServeTheSample());
  }
  // File > Connect..., the address typed in manually, logged in as anna with the password.
  void LogInToTheServer(const std::string& password) {
    Choose({"File", "Connect..."});
    ASSERT_NO_FATAL_FAILURE(LogInByAddress(password));
  }
};

TEST_F(ConnectJourney, TheLogInWindowOpensADocumentOfTheServer) {
  ASSERT_NO_FATAL_FAILURE(StartAndServeTheSample());
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LogInToTheServer("pw"));
  ASSERT_TRUE(ShowsText("Documents on 127.0.0.1", kLogIn)) << Screen();
  ASSERT_TRUE(ShowsText("Books.brantovale", kLogIn)) << Joined(kLogIn);
  // The document's log-in asks for the password again.
  Click("Books.brantovale", kLogIn);
  ClickBeside("Password:", 60, kLogIn);
  Type("pw");
  Click("Log In", kLogIn, 1);
  constexpr char kFrame[] = "Books.brantovale @ 127.0.0.1 - Brantovale Zint";
  ASSERT_TRUE(WaitForWindow(kFrame)) << Screen();
  // Its windows show the server's books.
  Choose({"Show", "Names"});
  ASSERT_TRUE(WaitForWindow("Names")) << Screen();
  EXPECT_TRUE(ShowsText("Edgewater Marine", "Names")) << Joined("Names");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

TEST_F(ConnectJourney, AWrongPasswordIsRefusedWithTheServersReason) {
  ASSERT_NO_FATAL_FAILURE(StartAndServeTheSample());
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LogInToTheServer("wrong"));
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("Incorrect user name or password", "Brantovale", true)) << Screen();
  Answer("OK");
  EXPECT_FALSE(Shows("Books.brantovale @ 127.0.0.1 - Brantovale Zint")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

}  // namespace
