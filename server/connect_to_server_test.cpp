// Connecting through the windows against the loopback server: the connect window names
// the server, the server's document window chooses the document and its user, the clone
// window names a template's clone; a cancel anywhere leaves nothing open, and a document
// reached through the windows is remembered in the recent list as a link.
#include "server/connect_to_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/recent_documents.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/password_utils.h"
#include "platform/credential_store.h"
#include "server/server_client_state.h"
#include "server/server_document.h"
#include "server/server_document_test_util.h"

namespace {

using server_test::ServerDocumentTest;
using wire_test::Hex;

// What the scripted windows answer and what they were shown.
struct Script {
  std::uint16_t port = 0;
  bool connectAccepts = true, documentAccepts = true, cloneAccepts = true, storeInVault = false;
  std::string chosen = "Books.brantovale";
  std::string cloneName;  // empty: the proposed name is kept
  int connectRuns = 0, documentRuns = 0, cloneRuns = 0;
  std::string shownDocuments, shownServerUser;
  CloneRequest proposed;
};
Script* sScript = nullptr;

bool ConnectWindow(ConnectWindowAnswers& answers) {
  ++sScript->connectRuns;
  answers.host = "127.0.0.1";
  answers.port = sScript->port;
  answers.serverDisplayName = "Duvi server";
  answers.userName = "anna";
  answers.password = "PW";
  answers.storeInVault = sScript->storeInVault;
  return sScript->connectAccepts;
}

bool DocumentWindow(const std::string& documents, const std::string& serverUser, DocumentWindowAnswers& answers) {
  ++sScript->documentRuns;
  sScript->shownDocuments = documents;
  sScript->shownServerUser = serverUser;
  answers.path = sScript->chosen;
  answers.userName = "anna";
  answers.password = "PW";
  answers.storeInVault = sScript->storeInVault;
  return sScript->documentAccepts;
}

bool CloneWindow(CloneRequest& request) {
  ++sScript->cloneRuns;
  sScript->proposed = request;
  if (!sScript->cloneName.empty()) request.name = sScript->cloneName;
  return sScript->cloneAccepts;
}

class ConnectWindowsTest : public ServerDocumentTest {
 protected:
  void SetUp() override {
    ServerDocumentTest::SetUp();
    if (!RecentDocumentsInstalled()) InstallRecentDocumentsList();
    sScript = &script;
    SetConnectWindows({&ConnectWindow, &DocumentWindow, &CloneWindow});
    HeadlessFlag = false;
  }
  void TearDown() override {
    HeadlessFlag = true;
    SetConnectWindows({});
    sScript = nullptr;
    ServerDocumentTest::TearDown();
  }
  Script script;
};

TEST_F(ConnectWindowsTest, TheWindowsChooseTheDocumentWhichIsRememberedAsALink) {
  auto peer = Peer();
  peer->otherDocuments = {"anna/Notes.brantovale"};
  script.port = peer->Port();
  script.storeInVault = true;
  OpenServerDocument("");
  EXPECT_TRUE(wire_test::OpensAsAServerDocument(peer->Ops())) << ::testing::PrintToString(peer->Ops());
  EXPECT_EQ(script.shownDocuments, "Books.brantovale\nanna/Notes.brantovale\n");
  EXPECT_EQ(script.shownServerUser, "anna");
  EXPECT_EQ(HexToString(peer->documentPeer->Requests()[0].Get("password").c_str()), HashPasswordMD5Hex("PW"));
  EXPECT_TRUE(IsServerClient());
  ASSERT_FALSE(RecentDocumentsList().empty());
  const std::string link = "brantovale://anna@127.0.0.1:" + std::to_string(peer->Port()) + "?doc=anna@Books.brantovale";
  EXPECT_EQ(RecentDocumentsList().front(), "Books.brantovale @ Duvi server\t" + link);
  CloseServerDocument();
  RemoveRecentDocument(RecentDocumentsList().front());

  // The passwords kept in the credential store let the remembered link (which holds none)
  // open the same document again without a window.
  OpenServerDocument(link);
  EXPECT_TRUE(IsServerClient());
  EXPECT_EQ(script.connectRuns, 1);
  EXPECT_EQ(script.documentRuns, 1);
  CCredentialStore store(CredentialsFilePath());
  for (const std::string& service : {"127.0.0.1:" + std::to_string(peer->Port()), std::string("Books.brantovale @ 127.0.0.1")}) {
    std::string kept;
    EXPECT_EQ(store.ReadCredential(CredentialTarget("anna", service), &kept), 0) << service;
    EXPECT_EQ(kept, "PW") << service;
    store.DeleteCredential(CredentialTarget("anna", service));
  }
}

TEST_F(ConnectWindowsTest, ACancelInAnyWindowLeavesNothingOpen) {
  struct Case {
    const char* name;
    void (*cancel)(Script&);
    std::vector<std::string> ops;
  } cases[] = {
      {"connect", [](Script& s) { s.connectAccepts = false; }, {}},
      {"document", [](Script& s) { s.documentAccepts = false; }, {"L:0"}},
      {"clone", [](Script& s) { s.chosen = "[New] Duvi.brantovale", s.cloneAccepts = false; }, {"L:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto peer = Peer();
    peer->otherDocuments = {"[New] Duvi.brantovale"};
    script = Script();
    script.port = peer->Port();
    c.cancel(script);
    try {
      OpenServerDocument("");
      ADD_FAILURE() << "opened";
    } catch (const Exception& failure) {
      EXPECT_EQ(failure.Code(), 0);
      EXPECT_EQ(failure.Message(), "");
    }
    EXPECT_EQ(peer->Ops(), c.ops);
    EXPECT_TRUE(NothingOpen());
  }
}

TEST_F(ConnectWindowsTest, ATemplateIsOpenedAsTheCloneTheCloneWindowNames) {
  auto peer = Peer();
  peer->otherDocuments = {"[New] Duvi.brantovale"};
  script.port = peer->Port();
  script.chosen = "[New] Duvi.brantovale";
  script.cloneName = "Duvi 2025";
  OpenServerDocument("");
  EXPECT_EQ(script.proposed.name, "Duvi clone");
  const Date1904 today = DateToday(true);
  EXPECT_EQ(script.proposed.balanceDate, MakeDate(31, 3, DateYear(today) - 1));
  const auto requests = peer->listeningPeer->Requests();
  ASSERT_EQ(requests.size(), 3u);
  char date[8];
  std::snprintf(date, sizeof date, "3103%02d", (DateYear(today) - 1) % 100);
  // The first sending asks for the clone; the next ask about it by its name.
  EXPECT_EQ(requests[1].Get("document"), Hex("[New] Duvi.brantovale"));
  EXPECT_EQ(requests[1].Get("#clone_target"), Hex("Duvi 2025"));
  EXPECT_EQ(requests[1].Get("balance_date"), Hex(date));
  EXPECT_EQ(requests[2].Get("document"), Hex("Duvi 2025"));
  EXPECT_EQ(requests[2].Get("#deleted"), Hex("Duvi 2025"));
  EXPECT_EQ(requests[2].Get("#clone_target"), "<missing>");
  EXPECT_TRUE(IsServerClient());
  EXPECT_EQ(RecentDocumentsList().front().substr(0, RecentDocumentsList().front().find('\t')),
            "Duvi 2025 @ Duvi server");
}

TEST_F(ConnectWindowsTest, APasswordProtectedDocumentByLinkAsksInTheDocumentWindowOnce) {
  auto peer = Peer();
  peer->refusal = "This document is password protected - a valid user name and password are required.";
  script.port = peer->Port();
  // The link names the document's user bob, whose password is neither given nor stored.
  OpenServerDocument("brantovale://anna:pw@127.0.0.1:" + std::to_string(peer->Port()) +
                     "?doc=bob@Books.brantovale");
  EXPECT_EQ(script.connectRuns, 0);
  EXPECT_EQ(script.documentRuns, 1);
  EXPECT_TRUE(IsServerClient());
  // Refused once as bob, then let in as the user the window named.
  const auto document = peer->documentPeer->Requests();
  EXPECT_EQ(HexToString(document[0].Get("user").c_str()), "bob");
  EXPECT_EQ(HexToString(document[1].Get("user").c_str()), "anna");
}

// Credentials a caller gives for one log-in (the shell's open command) replace the link's,
// and go with that log-in: the next one by the same link tries the link's own again.
TEST_F(ConnectWindowsTest, CredentialsGivenForOneLogInReplaceTheLinksForItAlone) {
  auto peer = Peer();
  peer->refusal = "This document is password protected - a valid user name and password are required.";
  script.port = peer->Port();
  const std::string link =
      "brantovale://anna:pw@127.0.0.1:" + std::to_string(peer->Port()) + "?doc=bob:BPW@Books.brantovale";
  OpenServerDocument(link, {"", "", "anna", "pw"});
  EXPECT_TRUE(IsServerClient());
  EXPECT_EQ(script.documentRuns, 0) << "the given user was let in at once";
  const auto given = peer->documentPeer->Requests();
  ASSERT_FALSE(given.empty());
  EXPECT_EQ(HexToString(given[0].Get("user").c_str()), "anna");
  CloseServerDocument();

  const std::size_t before = peer->documentPeer->Requests().size();
  OpenServerDocument(link);
  EXPECT_TRUE(IsServerClient());
  EXPECT_EQ(script.documentRuns, 1) << "the link's own user was refused and the window asked";
  const auto own = peer->documentPeer->Requests();
  ASSERT_GT(own.size(), before);
  EXPECT_EQ(HexToString(own[before].Get("user").c_str()), "bob");
}

TEST(ProposedCloneTest, NameLosesExtensionAndBracketsAndGetsClone) {
  struct Case {
    const char* name;
    const char* proposed;
  } cases[] = {
      {"[New] Duvi.brantovale", "Duvi clone"},
      {"folder/[New]   Farm", "Farm clone"},
      {"Plain [New] ", "clone"},
  };
  const Date1904 today = MakeDate(17, 12, 2026);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CloneRequest request = ProposedClone(c.name, today);
    EXPECT_EQ(request.name, c.proposed);
    EXPECT_EQ(request.balanceDate, MakeDate(31, 3, 2025));
  }
}

}  // namespace
