// Journeys of the users of a document hosted by the cloud service: opened through File >
// Connect..., method "Brantovale Now™" (the stand-in of the service's gateway lists the
// loopback server stand-in's document in the account's folder), its User Privileges window
// offers "Enable Brantovale Now Access". Ticked for a new user, the user is invited at the
// gateway with a temporary password and the window saves; cleared again, and the removal
// agreed to, the invitation is withdrawn. An address that is no e-mail address is refused
// before the gateway hears of it.
//
// journey: command 1005 "Users and Security..."
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "journeys/cloud_gateway_journey.h"

namespace {

constexpr char kUsers[] = "Password Control";
constexpr char kUser[] = "User Privileges";

// The gateway: login.php lists one document, the stand-in's of the port argument in the
// hosting folder "anna" on "localhost", for the password "right horse"; add_inactive.php
// and remove.php take every request.
constexpr char kGateway[] = R"PY(
def answer(endpoint, field):
    note(endpoint, field, ("user", "auth_user", "auth_pass", "host", "folderuser", "folderpass", "docname", "docuser",
                           "recipient", "docpass"))
    if endpoint != "login.php":
        return "status: ok\n"
    if field("pass") == "right horse":
        return ("status: ok\ncount: 1\ncompany_1: Duvi Widgets Ltd\nhost_1: localhost\nport_1: %s\n"
                "folderuser_1: anna\nfolderpass_1: pw\ndocname_1: Books.brantovale\ndocuser_1: anna\n"
                "docpass_1: pw\n") % port
    return "status: fail\nreason: The e-mail address or password is not right.\n"
)PY";

class CloudUsersJourney : public CCloudGatewayJourney {
 protected:
  // The sample served in the hosting folder "anna", the gateway that lists it, and the
  // program on it through the cloud service, with its Users and Security window open and
  // the document protected.
  void OpenTheHostedSamplesUsers() {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    ASSERT_NO_FATAL_FAILURE(Exit());
    const std::string folder = Home() + "/server";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(SamplePath(), folder + "/Books.brantovale",
                               std::filesystem::copy_options::overwrite_existing);
    server = std::make_unique<server_test::StandInServer>(folder + "/Books.brantovale", folder, certificates, "9.2.3", "",
                                                          "anna/Books.brantovale");
    ASSERT_TRUE(server->Started()) << server->StartLine();
    ASSERT_NO_FATAL_FAILURE(ServeTheGateway(kGateway, {Port()}));
    ASSERT_NO_FATAL_FAILURE(Start());
    Choose({"File", "Connect..."});
    ASSERT_NO_FATAL_FAILURE(LogInThroughTheCloud("right horse"));
    ASSERT_TRUE(ShowsText("Documents for ann@duvi.example", "Log In")) << Screen();
    Click("Duvi Widgets Ltd", "Log In");
    Click("Log In", "Log In", 1);
    ASSERT_TRUE(WaitForWindow("anna/Books.brantovale @ localhost - Brantovale Zint")) << Screen();
    Choose({"File", "Users and Security..."});
    ASSERT_TRUE(WaitForWindow(kUsers)) << Screen();
    Click("Password-protect \xE2\x80\x9C" "anna/Books.brantovale\xE2\x80\x9D", kUsers);
    ASSERT_TRUE(ShowsText("Admin", kUsers)) << Joined(kUsers);
  }
  // New User… named Bea ("BB") with the e-mail address typed.
  void NewUserBea(const std::string& email) {
    Click("New User\xE2\x80\xA6", kUsers);
    ASSERT_TRUE(WaitForWindow(kUser)) << Screen();
    Type("Bea");
    ClickBeside("Initials:", 40, kUser);
    Type("BB");
    ClickBeside("Email:", 150, kUser);
    Type(email);
  }
};

TEST_F(CloudUsersJourney, ANewUserIsInvitedThroughTheServiceAndTheInvitationWithdrawn) {
  ASSERT_NO_FATAL_FAILURE(OpenTheHostedSamplesUsers());
  ASSERT_NO_FATAL_FAILURE(NewUserBea("bea at duvi"));
  Click("Enable Brantovale Now Access", kUser);
  EXPECT_TRUE(ShowsText("You must provide a valid, real, email address", "", true)) << Screen();
  Click("Cancel", kUser);
  ASSERT_TRUE(WaitUntilGone(kUser)) << Screen();
  EXPECT_EQ(GatewayRequests(), "login.php user=ann@duvi.example\n") << "the gateway hears of no invalid address";

  ASSERT_NO_FATAL_FAILURE(NewUserBea("bea@duvi.example"));
  Click("Enable Brantovale Now Access", kUser);
  ASSERT_TRUE(ShowsText("This user may now log in via the Brantovale Now login screen", "", true)) << Screen();
  Answer("OK");
  // The window saved Bea as it closed.
  ASSERT_TRUE(WaitUntilGone(kUser)) << Screen();
  ASSERT_TRUE(ShowsText("Bea", kUsers)) << Joined(kUsers);
  // Bea's temporary password: 14 characters of the service's alphabet.
  EXPECT_TRUE(std::regex_match(GatewayRequests(), std::regex("login.php user=ann@duvi.example\n"
                                                       "add_inactive.php auth_user=ann@duvi.example auth_pass=right horse "
                                                       "host=localhost folderuser=anna folderpass=pw "
                                                       "docname=anna/Books.brantovale docuser=Bea "
                                                       "recipient=bea@duvi.example docpass=[0-9A-Z_~-]{14}\n")))
      << GatewayRequests();

  std::filesystem::remove(GatewayLog());
  DoubleClick("Bea", kUsers);
  ASSERT_TRUE(WaitForWindow(kUser)) << Screen();
  Click("Enable Brantovale Now Access", kUser);
  ASSERT_TRUE(ShowsText("Really remove user's login entry from the Brantovale Now gateway?", "", true)) << Screen();
  Answer("Remove");
  EXPECT_TRUE(ShowsText("Change Password\xE2\x80\xA6", kUser)) << "Bea may be given a password again";
  Click("OK", kUser);
  ASSERT_TRUE(WaitUntilGone(kUser)) << Screen();
  EXPECT_EQ(GatewayRequests(), "remove.php auth_user=ann@duvi.example auth_pass=right horse host=localhost folderuser=anna "
                        "folderpass=pw docname=anna/Books.brantovale docuser=Bea recipient=bea@duvi.example\n");
  Click("Done", kUsers);
  ASSERT_TRUE(WaitUntilGone(kUsers)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

}  // namespace
