// Journeys of File > Users and Security..., "Upload to Server...": the sample, protected and
// its master user given a password, is sent to the loopback stand-in the user logs in to in
// the Log In window; the server then holds the document under its file name, and that
// document, served, opens with the books the sample showed and its users list reads the
// server's privilege summaries and who is connected. A user without a password is refused
// first; a server whose disk fills up part way says why and keeps nothing of the upload.
//
// journey: command 1005 "Users and Security..."
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/base64.h"
#include "journeys/cloud_gateway_journey.h"

namespace {

constexpr char kUsers[] = "Password Control";
constexpr char kUser[] = "User Privileges";
constexpr char kUploaded[] = "Duvi Widgets Zint.brantovale";

// The cloud service's gateway for an upload: login.php lists the account's one hosting
// folder (the stand-in of the port argument, as anna) for the password "right horse";
// add_active.php takes every log-in.
constexpr char kGateway[] = R"PY(
def answer(endpoint, field):
    note(endpoint, field, ("user", "host", "folderuser", "folderpass", "docname", "companyname", "docuser", "docpass"))
    if endpoint == "add_active.php":
        return "status: ok\n"
    if field("pass") == "right horse":
        return ("status: ok\ncount: 0\nown_count: 1\nown_folder_1: anna\nown_host_1: 127.0.0.1\n"
                "own_port_1: %s\nown_folder_pass_1: pw\n") % port
    return "status: fail\nreason: The e-mail address or password is not right.\n"
)PY";

class UploadToServerJourney : public CCloudGatewayJourney {
 protected:
  std::string ServerFolder() const { return Home() + "/server"; }
  // The stand-in serving a copy of the sample (unless served already), then the program on
  // the sample itself, with the Users and Security window open on it, protected: its master
  // user Admin, without a password, is the current user.
  void OpenTheUsersWindowOfTheProtectedSample(bool served = false) {
    if (!served) ASSERT_NO_FATAL_FAILURE(ServeTheSampleOnce());
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    Choose({"File", "Users and Security..."});
    ASSERT_TRUE(WaitForWindow(kUsers)) << Screen();
    EXPECT_FALSE(ShowsText("Upload to Server...", kUsers)) << "an unprotected document is not uploaded";
    Click("Password-protect \xE2\x80\x9C" "Duvi Widgets Zint\xE2\x80\x9D", kUsers);
    ASSERT_TRUE(ShowsText("Upload to Server...", kUsers)) << Joined(kUsers);
  }
  void ServeTheSampleOnce() {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    ASSERT_NO_FATAL_FAILURE(Exit());
    ASSERT_NO_FATAL_FAILURE(ServeTheSample());
  }
  // In the user's window: the password typed twice, OK.
  void SetThePassword(const std::string& password) {
    ClickBeside("Password:", 150, kUser);
    Type(password);
    ClickBeside("Re-type Password:", 100, kUser);
    Type(password);
    Click("OK", kUser);
    ASSERT_TRUE(WaitUntilGone(kUser)) << Screen();
  }
  // Modify… on Admin, the password "secret".
  void GiveAdminAPassword() {
    Click("Admin", kUsers);
    Click("Modify\xE2\x80\xA6", kUsers);
    ASSERT_TRUE(WaitForWindow(kUser)) << Screen();
    ASSERT_NO_FATAL_FAILURE(SetThePassword("secret"));
  }
  // "Upload to Server...", logged in to the stand-in as anna.
  void UploadToTheStandIn() {
    Click("Upload to Server...", kUsers);
    ASSERT_NO_FATAL_FAILURE(LogInByAddress("pw"));
  }
  // What the transactions list shows as it opens (Ctrl+T), closed again.
  std::vector<std::string> TheTransactions() {
    constexpr char kList[] = "Transactions for Duvi Widgets Zint";
    Keys("ctrl+t");
    if (!WaitForWindow(kList)) return {};
    std::vector<std::string> shown = Texts(kList);
    CloseWindow(kList);
    return shown;
  }
  // The files the stand-in's folder holds beside its own document, hidden ones included.
  std::vector<std::string> ServerFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ServerFolder())) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name != "Books.brantovale" && name.rfind("standin-", 0) != 0) names.push_back(name);
    }
    return names;
  }
};

TEST_F(UploadToServerJourney, TheProtectedSampleGoesToTheServerAndOpensThereWithItsBooks) {
  ASSERT_NO_FATAL_FAILURE(OpenTheUsersWindowOfTheProtectedSample());
  // Admin has no password yet.
  Click("Upload to Server...", kUsers);
  ASSERT_TRUE(ShowsText("Please give yourself a password", "", true)) << Screen();
  EXPECT_TRUE(ShowsText("Networked documents should be password protected", "", true)) << Screen();
  Answer("OK");
  EXPECT_FALSE(Shows("Log In")) << Screen();

  ASSERT_NO_FATAL_FAILURE(GiveAdminAPassword());
  // anna, who logs in to the server, a user of the document too.
  Click("New User\xE2\x80\xA6", kUsers);
  ASSERT_TRUE(WaitForWindow(kUser)) << Screen();
  Type("anna");
  ClickBeside("Initials:", 40, kUser);
  Type("AN");
  ASSERT_NO_FATAL_FAILURE(SetThePassword("pw"));
  ASSERT_NO_FATAL_FAILURE(UploadToTheStandIn());
  ASSERT_TRUE(ShowsText("Document uploaded", "", true)) << Screen();
  EXPECT_TRUE(ShowsText("Then you can log in to the server document.", "", true)) << Screen();
  Answer("OK");
  // The chunks came on the log-in's connection, the first naming the document and anna.
  const auto chunks = server->RequestsOf(3);
  ASSERT_FALSE(chunks.empty());
  EXPECT_EQ(HexToString(chunks[0].Get("name").c_str()), kUploaded);
  EXPECT_EQ(HexToString(chunks[0].Get("user").c_str()), "anna");
  EXPECT_EQ(chunks[0].Get("offset"), "0");
  EXPECT_EQ(ServerFiles(), std::vector<std::string>{kUploaded});
  Click("Done", kUsers);
  ASSERT_TRUE(WaitUntilGone(kUsers)) << Screen();
  const std::vector<std::string> local = TheTransactions();
  ASSERT_FALSE(local.empty());
  ASSERT_NO_FATAL_FAILURE(Exit());

  // Served, the uploaded document opens with the sample's books. Its users list shows the
  // privilege summaries as on the sample and the server's word on who is connected (anna,
  // not Admin): a current server works the rows out itself, an older one (no row cache) is
  // asked who is connected row by row.
  for (const char* version : {"9.2.3", "7.1.5"}) {
    SCOPED_TRACE(version);
    ASSERT_TRUE(server->Quit());
    server = std::make_unique<server_test::StandInServer>(ServerFolder() + "/" + kUploaded, ServerFolder(),
                                                          certificates, version, "Admin:secret");
    ASSERT_TRUE(server->Started()) << server->StartLine();
    ASSERT_NO_FATAL_FAILURE(Start({server->Link()}));
    ASSERT_TRUE(WaitForWindow(std::string(kUploaded) + " @ 127.0.0.1 - Brantovale Zint")) << Screen();
    EXPECT_EQ(TheTransactions(), local);
    Choose({"File", "Users and Security..."});
    ASSERT_TRUE(WaitForWindow(kUsers)) << Screen();
    const std::string users = Joined(kUsers);
    EXPECT_NE(users.find("| Admin | adm | Master Administrator 100%  | User | anna | AN | Administrator 100%  | Connected |"),
              std::string::npos)
        << users;
    EXPECT_EQ(users.find("Syntax error"), std::string::npos) << users;
    Click("Done", kUsers);
    ASSERT_TRUE(WaitUntilGone(kUsers)) << Screen();
    ASSERT_NO_FATAL_FAILURE(Exit());
    bool askedWhoIsConnected = false;
    for (const wire_test::PeerRequest& request : server->RequestsOf(64))
      askedWhoIsConnected = askedWhoIsConnected || request.Get("what") == "is_user_connected";
    EXPECT_EQ(askedWhoIsConnected, std::string(version) != "9.2.3");
  }
}

// Through the cloud service: the Log In window's "Brantovale Now™" lists the account's
// hosting folders, the document goes to the chosen one, and the current user's log-in to
// it is registered with the account at the gateway.
TEST_F(UploadToServerJourney, ThroughTheCloudTheDocumentGoesToTheAccountsFolderAndItsLogInIsActivated) {
  ASSERT_NO_FATAL_FAILURE(ServeTheSampleOnce());
  ASSERT_NO_FATAL_FAILURE(ServeTheGateway(kGateway, {Port()}));
  ASSERT_NO_FATAL_FAILURE(OpenTheUsersWindowOfTheProtectedSample(true));
  ASSERT_NO_FATAL_FAILURE(GiveAdminAPassword());

  Click("Upload to Server...", kUsers);
  ASSERT_NO_FATAL_FAILURE(LogInThroughTheCloud("right horse"));
  ASSERT_TRUE(ShowsText("Folders for ann@duvi.example", "Log In")) << Screen();
  Click("anna @ 127.0.0.1", "Log In");
  Click("Log In", "Log In", 1);
  ASSERT_TRUE(ShowsText("Document uploaded and activated", "", true)) << Screen();
  EXPECT_TRUE(ShowsText("your Brantovale Now login", "", true)) << Screen();
  Answer("OK");
  EXPECT_EQ(ServerFiles(), std::vector<std::string>{kUploaded});
  EXPECT_EQ(GatewayRequests(), "login.php user=ann@duvi.example\n"
                      "add_active.php user=ann@duvi.example host=127.0.0.1 folderuser=anna folderpass=pw "
                      "docname=Duvi Widgets Zint.brantovale companyname=Duvi Widgets Ltd docuser=Admin "
                      "docpass=secret\n");
  // Admin now logs in through the account.
  Click("Admin", kUsers);
  Click("Modify\xE2\x80\xA6", kUsers);
  ASSERT_TRUE(WaitForWindow(kUser)) << Screen();
  EXPECT_TRUE(ShowsText("ann@duvi.example", kUser)) << Joined(kUser);
  Click("Cancel", kUser);
  ASSERT_TRUE(WaitUntilGone(kUser)) << Screen();
  Click("Done", kUsers);
  ASSERT_TRUE(WaitUntilGone(kUsers)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// The disk of the server fills up after the first chunk: the user hears why, the local
// document stays open, and the server keeps neither a document nor the bytes it had.
TEST_F(UploadToServerJourney, AnUploadTheServerRefusesPartWayLeavesNothingThere) {
  ASSERT_NO_FATAL_FAILURE(OpenTheUsersWindowOfTheProtectedSample());
  // A scan among the plug-ins makes the upload two chunks long at least.
  const std::string scans = DataFolder() + "/Brantovale Custom Plug-Ins/Scans";
  std::filesystem::create_directories(scans);
  std::mt19937 noise(7);
  std::string scan(200000, '\0');
  for (char& c : scan) c = char(noise());
  std::ofstream(scans + "/scan.bin", std::ios::binary) << scan;
  server->RefuseUploadsBeyond(131072);
  ASSERT_NO_FATAL_FAILURE(GiveAdminAPassword());
  ASSERT_NO_FATAL_FAILURE(UploadToTheStandIn());
  ASSERT_TRUE(ShowsText("Could not upload file", "", true)) << Screen();
  EXPECT_TRUE(ShowsText("The server's disk is full", "", true)) << Screen();
  Answer("OK");
  EXPECT_EQ(server->RequestsOf(3).size(), 2u) << "the refusal ends the sending";
  EXPECT_TRUE(ServerFiles().empty()) << testing::PrintToString(ServerFiles());
  Click("Done", kUsers);
  ASSERT_TRUE(WaitUntilGone(kUsers)) << Screen();
  EXPECT_TRUE(Shows("Duvi Widgets Zint.brantovale - Brantovale Zint")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

}  // namespace
