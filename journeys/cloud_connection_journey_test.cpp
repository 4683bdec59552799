// Journeys of the cloud service through File > Connect..., method "Brantovale Now™", against
// a stand-in of the service's gateway on the loopback interface over TLS (its authority
// trusted through the settings folder, its address a setting): a wrong password is
// refused with the gateway's reason; the right one lists the account's hosted documents by
// their companies, and the chosen one's server is connected to (here a port where no
// server listens, which the connection says, and reports to the gateway); a password the
// service assigned is changed first, and kept in the vault; a cloud link opens the document
// it names without the window, an activation link selects its document in it.
//
// journey: command 10 "&Connect..."
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "journeys/journey.h"
#include "platform/testing/http_test_server.h"

namespace {

// The gateway: login.php answers "ok" with two hosted documents for the password "right
// horse" (and the changed "a new long secret") and "fail" for any other, as create.php makes
// an account only with that password; activate.php gives the second document to "right
// horse"; every request's endpoint and fields are noted in the file of its first argument
// (a reported error on a line of its own). The documents' servers are the ports of its
// second and third arguments.
constexpr char kGateway[] = R"PY(
import http.server, ssl, sys, urllib.parse
log, port, port2 = sys.argv[1], sys.argv[2], sys.argv[3]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        fields = urllib.parse.parse_qs(self.rfile.read(int(self.headers.get("Content-Length") or 0)).decode())
        field = lambda name: fields.get(name, [""])[0]
        with open(log, "a") as f:
            f.write("%s user=%s version=%s\n" % (self.path.rsplit("/", 1)[-1], field("user"), field("version")))
            if field("error"):
                f.write("  error %s\n" % field("error").split(": ")[0])
        if self.path.endswith("change_password.php"):
            reply = "status: ok\n" if field("oldpass") == "assigned 1" else "status: fail\nreason: Not signed in.\n"
        elif self.path.endswith("create.php"):
            reply = "status: ok\n" if field("pass") == "right horse" else "status: fail\nreason: Choose a longer password.\n"
        elif self.path.endswith("activate.php") and field("pass") == "right horse":
            reply = "status: ok\nactivated: %s\ncount: 2\n" % field("activation_block")
        elif field("pass") in ("right horse", "assigned 1", "a new long secret"):
            reply = ("status: ok\ncount: 2\n"
                     "company_1: Duvi Widgets Ltd\nhost_1: 127.0.0.1\nport_1: %s\nfolderuser_1: duvi\n"
                     "docname_1: Duvi.brantovale\nfolderpass_1: f1\ndocuser_1: ann\ndocpass_1: d1\n"
                     "company_2: Kea Holdings\nhost_2: 127.0.0.1\nport_2: %s\nfolderuser_2: kea\n"
                     "docname_2: Kea.bvd7\nfolderpass_2: f2\ndocuser_2: ann\ndocpass_2: d2\n") % (port, port2)
            if field("pass") == "assigned 1":
                reply += "change_pw: 1\n"
        else:
            reply = "status: fail\nreason: The e-mail address or password is not right.\n"
        if self.path.endswith("activate.php") and reply.startswith("status: ok\nactivated"):
            reply += ("company_1: Duvi Widgets Ltd\nhost_1: 127.0.0.1\nport_1: %s\nfolderuser_1: duvi\n"
                      "docname_1: Duvi.brantovale\ncompany_2: Kea Holdings\nhost_2: 127.0.0.1\nport_2: %s\n"
                      "folderuser_2: kea\ndocname_2: Kea.bvd7\n") % (port, port2)
        body = reply.encode()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
)PY";

class CloudConnectionJourney : public CJourney {
 protected:
  void SetUp() override {
    CJourney::SetUp();
    ASSERT_TRUE(certificates.made);
    // No server listens at either document's port.
    closed = http_test::HttpTestServer::FreePort();
    do closedKea = http_test::HttpTestServer::FreePort();
    while (closedKea == closed);
    gateway = std::make_unique<http_test::HttpTestServer>(http_test::HttpTestServer::PythonScript(
        "bv_cloud_gateway.py", (std::string(kGateway) + http_test::kServeHandlerOverTLS).c_str(),
        {Log(), std::to_string(closed), std::to_string(closedKea), certificates.Path("local.pem"),
         certificates.Path("local.key")}));
    ASSERT_TRUE(gateway->Running());
    TrustAuthority(certificates.Path("ca.pem"));
    const std::string base = gateway->URL("localhost", "/services/bvnow/", true);
    for (const char* name : {"CloudGateway", "CloudGatewaySecondary"}) SetServiceAddress(name, base);
  }
  std::string Log() const { return Home() + "/gateway.log"; }
  std::string Requests() const {
    std::ifstream in(Log());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // File > Connect..., the cloud method, the account's address and the password typed.
  void LogIn(const std::string& password, bool chooseMethod, bool newAccount = false) {
    Choose({"File", "Connect..."});
    ASSERT_TRUE(WaitForWindow("Log In")) << Screen();
    if (chooseMethod) {
      Click("Local Network Browser", "Log In");
      Click("Brantovale Now\xE2\x84\xA2");
    }
    if (newAccount) Click("I have a Brantovale Now account", "Log In");
    ClickBeside("User name:", 120, "Log In");
    Keys("ctrl+a");
    Type("ann@duvi.example");
    ClickBeside("Password:", 120, "Log In");
    Type(password);
    Click("Log In", "Log In", 1);
  }

  // The report of Kea Holdings' server that could not be reached.
  std::string KeaReport() const {
    return "report_error.php user= version=\n  error 127.0.0.1:" + std::to_string(closedKea) + "\n";
  }

  test_certificates::TestCertificateFolder certificates{"bv-cloud-journey-"};
  std::unique_ptr<http_test::HttpTestServer> gateway;
  int closed = 0, closedKea = 0;
};

TEST_F(CloudConnectionJourney, TheCloudWindowLogsInToTheGatewayAndListsTheAccountsDocuments) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LogIn("wrong", true));
  ASSERT_TRUE(ShowsText("Login failed", "", true)) << Screen();
  EXPECT_TRUE(ShowsText("The e-mail address or password is not right.", "", true)) << Screen();
  Answer("OK");
  EXPECT_TRUE(WaitUntilGone("Log In")) << Screen();

  ASSERT_NO_FATAL_FAILURE(LogIn("right horse", false));
  ASSERT_TRUE(WaitForWindow("Log In")) << Screen();
  ASSERT_TRUE(ShowsText("Documents for ann@duvi.example", "Log In")) << Screen();
  EXPECT_TRUE(ShowsText("Duvi Widgets Ltd", "Log In")) << Screen();
  Click("Kea Holdings", "Log In");
  Click("Log In", "Log In", 1);
  // The chosen document's server: nothing listens there.
  EXPECT_TRUE(ShowsText("Could not connect to server", "", true)) << Screen();
  EXPECT_TRUE(ShowsText("127.0.0.1", "", true)) << Screen();
  Answer("OK");
  // The gateway hears of the server that could not be reached.
  EXPECT_EQ(Requests(),
            "login.php user=ann@duvi.example version=9.2.3\nlogin.php user=ann@duvi.example version=9.2.3\n" + KeaReport());
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// A password the service assigned must be changed before a document can be chosen: the
// change is typed twice in the Change Password window and made at the gateway.
TEST_F(CloudConnectionJourney, AnAssignedPasswordIsChangedBeforeADocumentIsChosen) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LogIn("assigned 1", true));
  ASSERT_TRUE(ShowsText("Password change required", "", true)) << Screen();
  Answer("OK");
  ASSERT_TRUE(WaitForWindow("Change Password")) << Screen();
  EXPECT_TRUE(ShowsText("Set password for ann@duvi.example:", "Change Password")) << Screen();
  ClickBeside("New Password:", 100, "Change Password");
  Type("a new long secret");
  ClickBeside("Verification:", 100, "Change Password");
  Type("a new long secret");
  Click("Change", "Change Password");
  ASSERT_TRUE(WaitUntilGone("Change Password")) << Screen();
  ASSERT_TRUE(ShowsText("Documents for ann@duvi.example", "Log In")) << Screen();
  Click("Cancel", "Log In");
  EXPECT_TRUE(WaitUntilGone("Log In")) << Screen();
  EXPECT_EQ(Requests(), "login.php user=ann@duvi.example version=9.2.3\n"
                        "change_password.php user=ann@duvi.example version=9.2.3\n");
  ASSERT_NO_FATAL_FAILURE(Exit());

  // "Add to Vault" was ticked: a link without a password signs in with the new one.
  std::filesystem::remove(Log());
  ASSERT_NO_FATAL_FAILURE(Start({"brantovale://now/ann@duvi.example/kea/Kea.brantovale"}));
  EXPECT_TRUE(ShowsText("Could not connect to server", "", true)) << Screen();
  Answer("OK");
  EXPECT_EQ(Requests(), "login.php user=ann@duvi.example version=9.2.3\n" + KeaReport());
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// A cloud link names its document: the program signs in and goes to that document's server
// without the window (here a port where nothing listens); an activation link's document is
// the one selected in the window.
TEST_F(CloudConnectionJourney, ACloudLinkOpensItsDocumentAndAnActivationLinkSelectsIt) {
  ASSERT_NO_FATAL_FAILURE(Start({"brantovale://now/ann@duvi.example:right horse/KEA/kea.brantovale"}));
  ASSERT_TRUE(ShowsText("Could not connect to server", "", true)) << Screen();
  EXPECT_FALSE(Shows("Log In")) << Screen();
  Answer("OK");
  EXPECT_EQ(Requests(), "login.php user=ann@duvi.example version=9.2.3\n" + KeaReport());
  ASSERT_NO_FATAL_FAILURE(Exit());

  std::filesystem::remove(Log());
  ASSERT_NO_FATAL_FAILURE(Start({"brantovale://act/ann@duvi.example:right horse/kea/Kea.brantovale"}));
  ASSERT_TRUE(WaitForWindow("Log In")) << Screen();
  EXPECT_TRUE(ShowsText("Documents for ann@duvi.example", "Log In")) << Screen();
  Click("Log In", "Log In", 1);  // the selected row: Kea Holdings
  EXPECT_TRUE(ShowsText("Could not connect to server", "", true)) << Screen();
  Answer("OK");
  EXPECT_EQ(Requests(), "activate.php user=ann@duvi.example version=9.2.3\n" + KeaReport());
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// An account made first: unticking "I have a Brantovale Now account" creates it at the
// gateway before the log-in; a refused one says why and logs in nowhere.
TEST_F(CloudConnectionJourney, ANewAccountIsCreatedAtTheGatewayBeforeItLogsIn) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LogIn("short", true, true));
  ASSERT_TRUE(ShowsText("Account creation failed", "", true)) << Screen();
  EXPECT_TRUE(ShowsText("Choose a longer password.", "", true)) << Screen();
  Answer("OK");
  ASSERT_NO_FATAL_FAILURE(LogIn("right horse", false, true));
  ASSERT_TRUE(WaitForWindow("Log In")) << Screen();
  EXPECT_TRUE(ShowsText("Documents for ann@duvi.example", "Log In")) << Screen();
  Click("Cancel", "Log In");
  EXPECT_TRUE(WaitUntilGone("Log In")) << Screen();
  EXPECT_EQ(Requests(), "create.php user=ann@duvi.example version=9.2.3\ncreate.php user=ann@duvi.example version=9.2.3\n"
                        "login.php user=ann@duvi.example version=9.2.3\n");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

}  // namespace
