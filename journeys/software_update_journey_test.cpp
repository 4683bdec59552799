// Journeys of Help > Software Updates against an update feed on the loopback interface over
// TLS (its authority trusted through the settings folder, its address a setting): a feed
// that announces a newer version shows the update window with its name, description and
// release notes; one that offers this version says the program is up to date; a feed that
// cannot be reached says so. Cancel installs nothing.
//
// journey: command 1018 "&Software Updates..."
#include <filesystem>
#include <fstream>
#include <string>

#include "journeys/journey.h"
#include "platform/settings_store.h"
#include "platform/testing/http_test_server.h"

namespace fs = std::filesystem;

namespace {

// Answers every GET with the file named by its one argument, over TLS with the certificate
// and key that follow it.
constexpr char kFeedServer[] = R"PY(
import http.server, ssl, sys
body = open(sys.argv[1], "rb").read()
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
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

class SoftwareUpdateJourney : public CJourney {
 protected:
  // The feed's server on that reply, its authority trusted and its address the setting.
  void ServeFeed(const std::string& reply) {
    const std::string feed = Home() + "/feed.xml";
    std::ofstream(feed) << reply;
    server = std::make_unique<http_test::HttpTestServer>(http_test::HttpTestServer::PythonScript(
        "bv_update_feed.py", (std::string(kFeedServer) + http_test::kServeHandlerOverTLS).c_str(),
        {feed, certificates.Path("local.pem"), certificates.Path("local.key")}));
    ASSERT_TRUE(server->Running());
    SetFeedAddress(server->URL("localhost", "/services/get_update_info.php", true));
  }
  void SetFeedAddress(const std::string& address) {
    const std::string folder = Home() + "/.config/Brantovale";
    fs::create_directories(folder);
    fs::copy_file(certificates.Path("ca.pem"), folder + "/trusted_authorities.pem", fs::copy_options::overwrite_existing);
    CSettingsStore store(folder + "/settings");
    ASSERT_EQ(store.Load(), 0);
    store.SetValue("Services", "UpdateFeed", SettingValue::Text(address));
    ASSERT_EQ(store.Save(), 0);
  }
  void CheckNow() {
    Choose({"Help", "Software Updates..."});
    ASSERT_TRUE(WaitForWindow("Software Update")) << Screen();
    EXPECT_TRUE(ShowsText("Automatically check for updates", "Software Update")) << Screen();
    Click("Check Now", "Software Update");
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

TEST_F(SoftwareUpdateJourney, ThisVersionOnTheFeedIsUpToDateAndAFeedGoneIsSaidSo) {
  ASSERT_TRUE(certificates.made);
  ASSERT_NO_FATAL_FAILURE(ServeFeed(Feed("9.2.3")));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(CheckNow());
  EXPECT_TRUE(ShowsText("Brantovale is up to date", "", true)) << Screen();
  Answer("OK");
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

}  // namespace
