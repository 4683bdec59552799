// Journeys of Help > Software Updates against an update feed on the loopback interface over
// TLS (its authority trusted through the settings folder, its address a setting): a feed
// that announces a newer version shows the update window with its name, description and
// release notes, files without notes are listed to be ticked; one that offers this version
// says the program is up to date, and with Shift held offers it again; a feed that cannot be
// reached says so, one whose reply is not XML that it has been reported; the feed's message
// of the day is kept in the program's preferences. Cancel installs nothing.
//
// journey: command 1018 "&Software Updates..."
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "journeys/journey.h"
#include "platform/testing/http_test_server.h"

namespace {

// Answers every GET with the file named by its first argument, over TLS with the certificate
// and key that follow the second; a report of a reply that could not be read with
// "error_logged". Each request's path and query is a line of the file named second.
constexpr char kFeedServer[] = R"PY(
import http.server, ssl, sys
feed = open(sys.argv[1], "rb").read()
)PY";
constexpr char kFeedHandler[] = R"PY(
class Handler(QuietHandler):
    def do_GET(self):
        with open(sys.argv[2], "a") as requests:
            requests.write(self.path + "\n")
        self.reply(b"error_logged" if self.path.startswith("/xml_parse_error.php?vers=") else feed, "text/xml")
)PY";

std::string Feed(const std::string& version) {
  return "<?xml version=\"1.0\"?>\n<software_update>\n"
         "<if condition=\"0\"><newfile name=\"Never\" version=\"99.0.0\" replace_app=\"true\"/></if>\n"
         "<newfile name=\"Brantovale " + version + "\" version=\"" + version +
         "\" replace_app=\"true\" description=\"Faster posting and a new bank statement reader.\""
         " changelog=\"https://localhost/notes?for_vers=" + version + "\""
         " path_on_server=\"https://localhost/brantovale_" + version + "_amd64.deb\" size=\"1048576\"/>\n"
         "</software_update>\n";
}

// Two files without release notes: an optional one is not offered.
std::string TwoFilesFeed() {
  return "<?xml version=\"1.0\"?>\n<software_update>\n"
         "<newfile name=\"Brantovale 9.4.0\" version=\"9.4.0\" replace_app=\"true\" size=\"1048577\""
         " description=\"The program itself.\" path_on_server=\"https://localhost/brantovale.deb\"/>\n"
         "<newfile name=\"Bank Feeds\" version=\"2.0.0\" size=\"2048\" description=\"Statements straight from the"
         " bank.\" path_on_server=\"https://localhost/bank_feeds.deb\"/>\n"
         "<newfile name=\"Extras\" version=\"1.0.0\" download=\"optional\" path_on_server=\"https://localhost/x\"/>\n"
         "</software_update>\n";
}

class SoftwareUpdateJourney : public CJourney {
 protected:
  // The feed's server on that reply, its authority trusted and its address the setting.
  void ServeFeed(const std::string& reply) {
    const std::string feed = Home() + "/feed.xml";
    std::ofstream(feed) << reply;
    server = std::make_unique<http_test::HttpTestServer>(http_test::HttpTestServer::PythonScript(
        "bv_update_feed.py", (std::string(kFeedServer) + http_test::kQuietHandler + kFeedHandler + http_test::kServeHandlerOverTLS).c_str(),
        {feed, Home() + "/requests.txt", certificates.Path("local.pem"), certificates.Path("local.key")}));
    ASSERT_TRUE(server->Running());
    SetFeedAddress(server->URL("localhost", "/services/get_update_info.php", true));
  }
  // The paths and queries the feed was asked for, in order.
  std::vector<std::string> Requests() const {
    std::vector<std::string> lines;
    std::ifstream file(Home() + "/requests.txt");
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  void SetFeedAddress(const std::string& address) {
    TrustAuthority(certificates.Path("ca.pem"));
    SetServiceAddress("UpdateFeed", address);
  }
  // Help > Software Updates... and Check Now, clicked with those keys held.
  void CheckNow(const std::string& holding = "") {
    Choose({"Help", "Software Updates..."});
    ASSERT_TRUE(WaitForWindow("Software Update")) << Screen();
    EXPECT_TRUE(ShowsText("Automatically check for updates", "Software Update")) << Screen();
    if (holding.empty()) return Click("Check Now", "Software Update");
    for (const DrawnText& text : DrawnTexts("Software Update"))
      if (text.text == "Check Now")
        return ClickAt({(text.rect.left + text.rect.right) / 2, (text.rect.top + text.rect.bottom) / 2}, 1, holding);
    FAIL() << "no Check Now\n" << Screen();
  }

  test_certificates::TestCertificateFolder certificates{"bv-update-journey-"};
  std::unique_ptr<http_test::HttpTestServer> server;
};

TEST_F(SoftwareUpdateJourney, ANewerVersionOnTheFeedShowsTheUpdateWindow) {
  ASSERT_TRUE(certificates.made);
  ASSERT_NO_FATAL_FAILURE(ServeFeed(Feed("9.3.0")));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(CheckNow());
  ASSERT_TRUE(ShowsText("A new version of Brantovale 9.3.0 is available", "Software Update")) << Screen();
  EXPECT_TRUE(ShowsText("Faster posting and a new bank statement reader.", "Software Update")) << Screen();
  EXPECT_TRUE(ShowsText("https://localhost/notes?for_vers=9.3.0&from_vers=9.2.3", "Software Update"))
      << "the release notes asked for\n" << Screen();
  EXPECT_FALSE(ShowsText("A new version of Never is available", "Software Update"));
  Click("Cancel", "Software Update");
  EXPECT_TRUE(WaitUntilGone("Software Update")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// Without release notes the files are listed with a box each: with none ticked nothing
// installs; the one ticked is what the program says where to get (this copy is not from a
// package).
TEST_F(SoftwareUpdateJourney, TheUpdateListInstallsOnlyTheTickedFiles) {
  const CStandInPrograms desktop(Home() + "/bin", {"xdg-open"});
  ASSERT_TRUE(certificates.made);
  ASSERT_NO_FATAL_FAILURE(ServeFeed(TwoFilesFeed()));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(CheckNow());
  ASSERT_TRUE(ShowsText("The following new or updated software components were found:", "Software Update"))
      << Screen();
  for (const char* text : {"Brantovale 9.4.0", "1.0 MiB", "Bank Feeds", "2.0 KiB", "The program itself."})
    EXPECT_TRUE(ShowsText(text, "Software Update")) << text << "\n" << Screen();
  EXPECT_FALSE(ShowsText("Extras", "Software Update")) << Screen();
  Click("Bank Feeds", "Software Update");
  EXPECT_TRUE(ShowsText("Statements straight from the bank.", "Software Update")) << Screen();
  ClickBeside("Brantovale 9.4.0", -18, "Software Update");
  ClickBeside("Bank Feeds", -18, "Software Update");
  Click("Install", "Software Update");
  EXPECT_TRUE(Shows("Software Update")) << "nothing is ticked\n" << Screen();
  ClickBeside("Bank Feeds", -18, "Software Update");
  Click("Install", "Software Update");
  ASSERT_TRUE(ShowsText("Where the new version is", "", true)) << Screen();
  EXPECT_TRUE(ShowsText("https://localhost/bank_feeds.deb", "", true)) << Screen();
  Answer("OK");
  EXPECT_EQ(desktop.Starts(), (std::vector<std::string>{"xdg-open https://localhost/bank_feeds.deb"}));
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// The 64-bit box shows only to one holding Ctrl as the window opens; turning it off asks
// first, and only "Give me 32 bit" makes the request ask for the 32-bit installation.
TEST_F(SoftwareUpdateJourney, CtrlAsTheWindowOpensOffersThe32BitInstallation) {
  ASSERT_TRUE(certificates.made);
  ASSERT_NO_FATAL_FAILURE(ServeFeed(Feed("9.2.3")));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Help", "Software Updates..."});
  ASSERT_TRUE(WaitForWindow("Software Update")) << Screen();
  EXPECT_FALSE(ShowsText("Request 64-bit installer", "Software Update")) << Screen();
  Click("Close", "Software Update");
  EXPECT_TRUE(WaitUntilGone("Software Update")) << Screen();
  EXPECT_TRUE(Requests().empty()) << "Close checks nothing";

  const std::string query = "/services/get_update_info.php?vers=9.2.3&plat=";
  const std::string rest = "&proc=x86_64&os_ver=debian&release=0&build=202511.07.1526";
  const struct {
    const char* answer;
    const char* platform;
  } rounds[] = {{"Stay on 64 bit", "linux"}, {"Give me 32 bit", "linux32"}};
  for (const auto& round : rounds) {
    Choose({"Help", "Software Updates..."}, "ctrl");
    ASSERT_TRUE(WaitForWindow("Software Update")) << Screen();
    ASSERT_TRUE(ShowsText("Request 64-bit installer", "Software Update")) << Screen();
    EXPECT_FALSE(ShowsText("Get Beta Test Updates", "Software Update")) << Screen();
    Click("Request 64-bit installer", "Software Update");
    ASSERT_TRUE(ShowsText("Downgrade your 64-bit installation to a 32-bit installation?", "", true)) << Screen();
    EXPECT_TRUE(ShowsText("Do this if you need to have COM integration with 32-bit apps", "", true)) << Screen();
    Answer(round.answer);
    Click("Check Now", "Software Update");
    EXPECT_TRUE(ShowsText("Brantovale is up to date", "", true)) << Screen();
    Answer("OK");
    ASSERT_FALSE(Requests().empty());
    EXPECT_EQ(Requests().back(), query + round.platform + rest) << round.answer;
  }
  // The choice holds for the rest of the run, the box hidden again.
  ASSERT_NO_FATAL_FAILURE(CheckNow());
  EXPECT_TRUE(ShowsText("Brantovale is up to date", "", true)) << Screen();
  Answer("OK");
  EXPECT_EQ(Requests().back(), query + "linux32" + rest);
  ASSERT_NO_FATAL_FAILURE(Exit());
}

TEST_F(SoftwareUpdateJourney, ThisVersionOnTheFeedIsUpToDateAndAFeedGoneIsSaidSo) {
  ASSERT_TRUE(certificates.made);
  ASSERT_NO_FATAL_FAILURE(ServeFeed(Feed("9.2.3")));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(CheckNow());
  EXPECT_TRUE(ShowsText("Brantovale is up to date", "", true)) << Screen();
  Answer("OK");
  // With Shift held the version installed is offered again.
  ASSERT_NO_FATAL_FAILURE(CheckNow("shift"));
  EXPECT_TRUE(ShowsText("A new version of Brantovale 9.2.3 is available", "Software Update")) << Screen();
  Click("Cancel", "Software Update");
  EXPECT_TRUE(WaitUntilGone("Software Update")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());

  const int port = server->Port();
  server.reset();
  ASSERT_NO_FATAL_FAILURE(SetFeedAddress("https://localhost:" + std::to_string(port) + "/gone"));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(CheckNow());
  EXPECT_TRUE(ShowsText("Could not contact Software Updates Server", "", true)) << Screen();
  Answer("OK");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// A reply that is not well-formed XML is reported to the feed's host, and the user told
// that it was logged.
TEST_F(SoftwareUpdateJourney, AReplyThatCannotBeReadIsReportedToTheFeed) {
  ASSERT_TRUE(certificates.made);
  ASSERT_NO_FATAL_FAILURE(ServeFeed("<?xml version=\"1.0\"?>\n<software_update><newfile name=\"x\">\n"));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(CheckNow());
  EXPECT_TRUE(ShowsText("There is a problem with the Software Updates Service", "", true)) << Screen();
  EXPECT_TRUE(ShowsText("The problem has been logged - please try again later.", "", true)) << Screen();
  Answer("OK");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// The feed's message of the day is kept in the preferences (scripts read it); its alert
// shows, and it alone is no reason to say the program is up to date.
TEST_F(SoftwareUpdateJourney, TheFeedsMessageOfTheDayIsKeptAndItsAlertShown) {
  ASSERT_TRUE(certificates.made);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char today[16];
  std::snprintf(today, sizeof today, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
  ASSERT_NO_FATAL_FAILURE(ServeFeed(
      std::string("<?xml version=\"1.0\"?>\n<software_update>\n<motd date=\"") + today +
      "\" message=\"Year end is near\" link=\"https://localhost/yearend\"/>\n"
      "<alert reason=\"Maintenance tonight\" explanation=\"The feed is down from 22:00.\"/>\n</software_update>\n"));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(CheckNow());
  EXPECT_TRUE(ShowsText("Maintenance tonight", "", true)) << Screen();
  Answer("OK");
  EXPECT_FALSE(ShowsText("Brantovale is up to date", "", true)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Shell({"=GetAppPreference(\"motdMessage\")", "=GetAppPreference(\"motdLink\")"}),
            (std::vector<std::string>{"Year end is near", "https://localhost/yearend"}));
}

}  // namespace
