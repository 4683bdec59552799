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
#include <string>

#include "journeys/cloud_gateway_journey.h"

namespace {

// The gateway: login.php answers "ok" with two hosted documents for the password "right
// horse" (and the changed "a new long secret") and "fail" for any other, as create.php makes
// an account only with that password; activate.php gives the second document to "right
// horse"; every request's endpoint and fields are noted (a reported error on a line of its
// own). The documents' servers are the ports of its arguments.
constexpr char kGateway[] = R"PY(
port2 = sys.argv[3]
def answer(endpoint, field):
    note(endpoint, field, ("user", "version"))
    if field("error"):
        with open(log, "a") as f:
            f.write("  error %s\n" % field("error").split(": ")[0])
    if endpoint == "change_password.php":
        return "status: ok\n" if field("oldpass") == "assigned 1" else "status: fail\nreason: Not signed in.\n"
    if endpoint == "create.php":
        return "status: ok\n" if field("pass") == "right horse" else "status: fail\nreason: Choose a longer password.\n"
    if endpoint == "activate.php" and field("pass") == "right horse":
        return ("status: ok\nactivated: %s\ncount: 2\n" % field("activation_block") +
                "company_1: Duvi Widgets Ltd\nhost_1: 127.0.0.1\nport_1: %s\nfolderuser_1: duvi\n"
                "docname_1: Duvi.brantovale\ncompany_2: Kea Holdings\nhost_2: 127.0.0.1\nport_2: %s\n"
                "folderuser_2: kea\ndocname_2: Kea.bvd7\n" % (port, port2))
    if field("pass") in ("right horse", "assigned 1", "a new long secret"):
        reply = ("status: ok\ncount: 2\n"
                 "company_1: Duvi Widgets Ltd\nhost_1: 127.0.0.1\nport_1: %s\nfolderuser_1: duvi\n"
                 "docname_1: Duvi.brantovale\nfolderpass_1: f1\ndocuser_1: ann\ndocpass_1: d1\n"
                 "company_2: Kea Holdings\nhost_2: 127.0.0.1\nport_2: %s\nfolderuser_2: kea\n"
                 "docname_2: Kea.bvd7\nfolderpass_2: f2\ndocuser_2: ann\ndocpass_2: d2\n") % (port, port2)
        return reply + ("change_pw: 1\n" if field("pass") == "assigned 1" else "")
    return "status: fail\nreason: The e-mail address or password is not right.\n"
)PY";

class CloudConnectionJourney : public CCloudGatewayJourney {
 protected:
  void SetUp() override {
    CCloudGatewayJourney::SetUp();
    // No server listens at either document's port.
    closed = http_test::HttpTestServer::FreePort();
    do closedKea = http_test::HttpTestServer::FreePort();
    while (closedKea == closed);
    ASSERT_NO_FATAL_FAILURE(ServeTheGateway(kGateway, {std::to_string(closed), std::to_string(closedKea)}));
  }
  std::string Requests() const { return GatewayRequests(); }
  // File > Connect..., the cloud method, the account's address and the password typed.
  void LogIn(const std::string& password, bool chooseMethod, bool newAccount = false) {
    Choose({"File", "Connect..."});
    ASSERT_NO_FATAL_FAILURE(LogInThroughTheCloud(password, chooseMethod, newAccount));
  }

  // The report of Kea Holdings' server that could not be reached.
  std::string KeaReport() const {
    return "report_error.php\n  error 127.0.0.1:" + std::to_string(closedKea) + "\n";
  }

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
  std::filesystem::remove(GatewayLog());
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

  std::filesystem::remove(GatewayLog());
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
