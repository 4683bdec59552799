// The log-in to a server document and its session, against the loopback server.
#include "server/server_document.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "accounting/shared_locks.h"
#include "documents/document_hooks.h"
#include "documents/document_test_util.h"
#include "documents/general_data.h"
#include "documents/periods_and_tax.h"
#include "foundation/exceptions.h"
#include "foundation/password_utils.h"
#include "foundation/server_hooks.h"
#include "server/client_connection.h"
#include "server/connect_to_server.h"
#include "server/keep_alive.h"
#include "server/server_client_state.h"
#include "server/server_document_peer_test_util.h"
#include "server/server_document_test_util.h"

namespace {

using server_test::ServerDocumentTest;
using wire_test::ServerDocumentPeer;

// One link string makes two connections, each with its own recorder: the first request on the
// listening one carries "#vh_connection" 0, the first on the document one carries 1.
TEST_F(ServerDocumentTest, LinkLogsInOpensTheDocumentAndClosesIt) {
  auto peer = Peer();
  OpenServerDocument(Link(*peer));
  // The open's requests; the selections opened in advance are those of all tables.
  EXPECT_TRUE(wire_test::OpensAsAServerDocument(peer->Ops())) << ::testing::PrintToString(peer->Ops());
  // The index fixes the position too: the count must come in the third request on the document
  // connection, so another request slipped in before it fails here.
  EXPECT_EQ(peer->documentPeer->Requests()[2].Get("count"), "32");
  const auto listening = peer->listeningPeer->Requests();
  const auto document = peer->documentPeer->Requests();
  EXPECT_EQ(listening[0].Get("#vh_connection"), "0");
  EXPECT_EQ(document[0].Get("#vh_connection"), "1");
  // The password travels as the hexadecimal of its 32-character digest, never in clear.
  EXPECT_EQ(HexToString(listening[0].Get("password").c_str()), HashPasswordMD5Hex("PW"));
  // The link gives the password as pw while the digest is that of PW, so the client folds it to
  // upper case before hashing. This search covers the raw request text for the form the user
  // typed.
  EXPECT_EQ(listening[0].text.find("pw"), std::string::npos);
  EXPECT_EQ(HexToString(document[0].Get("#instance").c_str()), "inst-7");

  EXPECT_TRUE(IsServerClient());
  EXPECT_TRUE(DocumentHooks().IsServerClient());
  // The flag picks the form of the name: false appends the host after an @, true gives the
  // document's name alone.
  EXPECT_EQ(GetDocumentDisplayName(false), "Books.brantovale @ 127.0.0.1");
  EXPECT_EQ(GetDocumentDisplayName(true), "Books.brantovale");
  EXPECT_TRUE(ServerVersionAtLeast("9.1.0"));
  EXPECT_FALSE(ServerVersionAtLeast("9.3.0"));
  EXPECT_EQ(gMaxSleepMinutes, 5);  // "#stale_minutes" 0
  ASSERT_NE(gPeriods, nullptr);
  // SetUp read expectedPeriod from the local document before its general data went to the peer, so
  // equality shows that the current period came through the server intact.
  EXPECT_EQ(gPeriods->Current(), expectedPeriod);
  ASSERT_NE(gServerConnection, nullptr);
  EXPECT_EQ(gServerConnection->ClientToken(), 4242);

  // TearDown calls CloseServerDocument again after this, so a close with nothing open must do no
  // harm.
  CloseServerDocument();
  EXPECT_TRUE(NothingOpen());
}

// The second open uses a new peer with readOnly left alone, to show that the state comes from each
// log-in and does not linger from the session before.
TEST_F(ServerDocumentTest, ReadOnlyLogInMakesTheDocumentReadOnly) {
  auto peer = Peer();
  peer->readOnly = true;
  OpenServerDocument(Link(*peer));
  EXPECT_TRUE(DocumentHooks().IsReadOnly());
  CloseServerDocument();
  EXPECT_FALSE(DocumentHooks().IsReadOnly());
  auto writable = Peer();
  OpenServerDocument(Link(*writable));
  EXPECT_FALSE(DocumentHooks().IsReadOnly());
}

TEST_F(ServerDocumentTest, FailuresLeaveNothingOpen) {
  auto peer = Peer();
  struct Case {
    std::string link;
    std::int32_t code;
    // Empty where only the code is compared, as for the bare link.
    std::string message;
  } cases[] = {
      {Link(*peer, "anna:wrong"), 0, "Incorrect user name or password"},
      {"brantovale://anna:pw@127.0.0.1:" + std::to_string(peer->Port()) + "?doc=Missing", -43,
       "File not found on server"},
      {"brantovale://", 0, ""},
      // Nothing listens there: the connection's error, not a cancel's 0.
      {"brantovale://anna:pw@127.0.0.1:1?doc=Books.brantovale", ECONNREFUSED,
       "The server is not responding. Either there is no server running at the address/port specified, or a "
       "FIREWALL may be blocking network traffic to this port."},
  };
  // The cases share one process, so checking NothingOpen after each one also ensures that a failed
  // log-in hands no state to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    try {
      OpenServerDocument(c.link);
      ADD_FAILURE() << "opened";
    } catch (const Exception& failure) {
      EXPECT_EQ(failure.Code(), c.code);
      if (!c.message.empty()) {
        EXPECT_EQ(failure.Message(), c.message);
      }
    }
    EXPECT_TRUE(NothingOpen());
  }
}

// Certificate and trust vary separately: "local" opens only while ca.pem is the CA file, and
// "self" is refused even then.
TEST_F(ServerDocumentTest, CertificateIsVerified) {
  wire_test::TestCertificates certificates;
  struct Case {
    const char* stem;
    bool trusted;
    bool opens;
  } cases[] = {{"local", true, true}, {"local", false, false}, {"self", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stem) + (c.trusted ? " trusted" : " untrusted"));
    SetServerCAFile(c.trusted ? certificates.Path("ca.pem") : "");
    SSL_CTX* context = certificates.ServerContext(c.stem);
    {
      // The inner block destroys the peer before SSL_CTX_free below, so the test's own reference
      // to the context outlasts the peer.
      auto peer = Peer(context);
      const std::string link = "brantovale://ssl/anna:pw@127.0.0.1:" + std::to_string(peer->Port()) +
                               "?doc=Books.brantovale";
      bool opened = false;
      try {
        OpenServerDocument(link);
        opened = true;
      } catch (const Exception& failure) {
        // The text is checked so that a case cannot pass by failing to open for some unrelated
        // reason.
        EXPECT_NE(failure.Message().find("secure connection"), std::string::npos) << failure.Message();
      }
      EXPECT_EQ(opened, c.opens);
      CloseServerDocument();
      EXPECT_TRUE(NothingOpen());
    }
    SSL_CTX_free(context);
  }
  SetServerCAFile("");
}

TEST_F(ServerDocumentTest, DroppedLinkReconnectsWithToken) {
  auto peer = Peer();
  OpenServerDocument(Link(*peer));
  // The document peer drops the link at the next request; the client reconnects (op 77
  // with its token and the instance tag) and sends the request again.
  const std::size_t opened = peer->documentPeer->Requests().size();
  // Requests count from 1 here: if the open made 5, the link drops at the 6th, which is the mutex
  // request below.
  peer->documentPeer->dropAtRequest = int(opened) + 1;
  EXPECT_TRUE(AcquireNamedMutex("gst_report"));
  const auto requests = peer->documentPeer->Requests();
  // The dropped request is recorded as well, so three are added. After an open of 5, index 5 is
  // the request cut off, 6 the op 77 and 7 the op 95 sent again.
  ASSERT_EQ(requests.size(), opened + 3);
  EXPECT_EQ(requests[opened + 1].Get("op_code"), "77");
  EXPECT_EQ(requests[opened + 1].Get("clientToken"), "4242");
  EXPECT_EQ(HexToString(requests[opened + 1].Get("guid").c_str()), "inst-7");
  EXPECT_EQ(requests[opened + 2].Get("op_code"), "95");
  EXPECT_TRUE(IsServerClient());
}

TEST_F(ServerDocumentTest, SingleUserAndMutexesGoToTheServer) {
  auto peer = Peer();
  OpenServerDocument(Link(*peer));
  const std::size_t opened = peer->Ops().size();
  EXPECT_TRUE(AcquireNamedMutex("edit_scripts"));
  EXPECT_FALSE(AcquireNamedMutex("edit_scripts"));  // held: the server refuses a second holder
  ReleaseNamedMutex("edit_scripts");
  EXPECT_TRUE(AcquireNamedMutex("edit_scripts"));
  // Nested begins send one op 70, matching ends one op 71 after the last.
  EXPECT_FALSE(HasExclusiveAccess());
  EXPECT_TRUE(BeginSingleUserOperation(true, true));
  EXPECT_TRUE(BeginSingleUserOperation(true, true));
  EXPECT_TRUE(HasExclusiveAccess());
  EndSingleUserOperation();
  EndSingleUserOperation();
  EndSingleUserOperation();  // nothing left: sends nothing
  std::vector<std::string> ops = peer->Ops();
  // Removes what the open sent, so the comparison starts at the first mutex request.
  ops.erase(ops.begin(), ops.begin() + std::ptrdiff_t(opened));
  // The refused acquire still goes to the server, hence two op 95 in a row, while two begins and
  // three ends come down to one op 70 and one op 71.
  EXPECT_EQ(ops, (std::vector<std::string>{"D:95", "D:95", "D:96", "D:95", "D:70", "D:71"}));
}

TEST_F(ServerDocumentTest, KeepAlivePingsOnItsIntervalAndTakesTheAdvice) {
  auto peer = Peer();
  OpenServerDocument(Link(*peer));
  std::uint32_t now = 1000;
  // The lambda holds now by reference, so each change to now moves the keep-alive's time without
  // any waiting.
  SetKeepAliveClock([&now] { return now; });
  // Counts over the whole session, so the expected numbers are totals.
  auto pings = [&] {
    int count = 0;
    for (const auto& request : peer->documentPeer->Requests()) count += request.Get("op_code") == "999";
    return count;
  };
  ServerKeepAlive(-1);  // the first call starts the count
  // Time 1600 is 600 ticks after the start and still too early; 1900 is 900 after it and due. The
  // early call must not restart the count, or the last 300 ticks would not be enough.
  now += 600;
  ServerKeepAlive(-1);
  EXPECT_EQ(pings(), 0);
  now += 300;
  ServerKeepAlive(-1);
  EXPECT_EQ(pings(), 1);
  EXPECT_EQ(peer->documentPeer->Requests().back().Get("#idle"), "1");
  // The advice is held to 600..3600 ticks.
  for (auto [advised, expected] : {std::pair{100, 600}, {10000, 3600}, {0, 3600}}) {
    // Advice arrives in the reply to a ping, so it is queued before the ping that will fetch it.
    peer->AddToNextReply("#idle_advised_ticks\t" + std::to_string(advised) + "\n");
    // 4000 exceeds the longest interval, 3600, so a ping is due whatever advice the previous pass
    // left.
    now += 4000;
    ServerKeepAlive(-1);
    // 100 is raised to 600 and 10000 lowered to 3600, but 0 gives 3600 and not the lower bound.
    EXPECT_EQ(AdvisedKeepAliveInterval(), expected);
  }
  EXPECT_TRUE(IsSoleConnectedUser());
}

TEST_F(ServerDocumentTest, SoleUserOnlyWhenTheStatusSaysOne) {
  auto peer = Peer();
  OpenServerDocument(Link(*peer));
  // The status element counts only as the root: the third case names one user inside another
  // element and still gives false.
  struct Case {
    const char* status;
    bool sole;
  } cases[] = {
      {"<status num_connected_users=\"1\"/>", true},
      {"<status num_connected_users=\"2\"/>", false},
      {"<a><status num_connected_users=\"1\"/><other/></a>", false},
      {"<status num_connected_users=\"1\"", false},  // not XML: counts as many users
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Queued before the call because IsSoleConnectedUser asks the server afresh in each pass. The
    // XML travels as hexadecimal.
    peer->AddToNextReply("status\t" + wire_test::Hex(c.status) + "\n");
    EXPECT_EQ(IsSoleConnectedUser(), c.sole);
    EXPECT_EQ(HexToString(peer->documentPeer->Requests().back().Get("instance").c_str()), "inst-7");
  }
  CloseServerDocument();
  EXPECT_TRUE(IsSoleConnectedUser());  // no document: nobody else
}

TEST_F(ServerDocumentTest, LostLinkClosesTheDocument) {
  auto peer = Peer();
  OpenServerDocument(Link(*peer));
  // Otherwise the client would reconnect with its token, as in DroppedLinkReconnectsWithToken, and
  // the document would stay open.
  gServerConnection->SetReconnectAllowed(false);
  peer->documentPeer->dropAtRequest = int(peer->documentPeer->Requests().size()) + 1;
  std::uint32_t now = 1000;
  SetKeepAliveClock([&now] { return now; });
  // This call only starts the count. With the argument 1, ten ticks are enough for the next call
  // to send the ping that is cut off, where -1 needed more than 600.
  ServerKeepAlive(1);
  now += 10;
  ServerKeepAlive(1);
  // Nothing here calls a close: the keep-alive must do it itself, and let no exception out.
  EXPECT_TRUE(NothingOpen());
}

}  // namespace
