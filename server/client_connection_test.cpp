/*
 * Runs the client connection and server operations against a loopback peer that records the
 * requests it gets. The fixture repeats its tests over plain TCP and TLS: Start launches the peer,
 * connects and sets what a log-in would, and Request sends one operation through
 * gServerConnection. The separate tests at the end make their own peers and connections for
 * refused certificates, mismatched transports, a closed port and the installed connection. They
 * share one set of test certificates, and a peer must be gone before its TLS context is freed.
 */
#include "server/client_connection.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/base64.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/server_hooks.h"
#include "server/loopback_peer_test_util.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"

using wire_test::LoopbackPeer;
using wire_test::PeerRequest;
using wire_test::TestCertificates;

namespace {

// The server's side of the few requests these tests make.
std::string Answer(const PeerRequest& request) {
  // The reply to 77 carries a token other than the 41 set by Start, so a test can tell that the
  // client took over the new one.
  const std::string op = request.Get("op_code");
  if (op == "77") return "#your_ip\t10.0.0.9\nreconnect_ok\t1\nclientToken\t42\n";
  if (op == "9") return "echo\t" + request.Get("data") + "\n";
  return "ok\t1\n";
}

// Differs from Answer only in turning down op 77, which makes TryReconnect return false instead of
// throwing.
std::string Refuse(const PeerRequest& request) {
  return request.Get("op_code") == "77" ? "reconnect_ok\t0\n" : Answer(request);
}

const TestCertificates& Certificates() {
  // Made at first use and kept for the whole run, so the tests do not each generate keys and
  // certificates.
  static TestCertificates certificates;
  return certificates;
}

class ClientConnectionTest : public ::testing::TestWithParam<bool> {
 protected:
  // The CA file must be set before Start, because the TLS set-up reads it while connecting.
  void SetUp() override {
    if (Tls()) {
      ASSERT_TRUE(Certificates().made) << "openssl could not make the test certificates";
      context = Certificates().ServerContext("local");
      SetServerCAFile(Certificates().Path("ca.pem"));
    }
  }
  void TearDown() override {
    // The client goes before its peer, and the peer before the context it serves with.
    connection.reset();
    peer.reset();
    if (context) SSL_CTX_free(context);
    SetServerCAFile("");
    gServerConnection = nullptr;
  }
  bool Tls() const { return GetParam(); }

  // Call it once the handler is chosen; peer settings such as dropAtRequest come afterwards and
  // take effect for later requests.
  void Start(LoopbackPeer::Handler handler = Answer) {
    peer = std::make_unique<LoopbackPeer>(handler, context);
    connection = std::make_unique<CClientConnection>();
    connection->Connect(Tls() ? "localhost" : "127.0.0.1", peer->port, Tls(), 5, 5, false);
    // What the log-in does with its reply.
    connection->SetClientToken(41);
    connection->SetReconnectAllowed(true);
    // Assigned directly rather than through InstallServerConnection, which would take ownership
    // and delete an object the unique_ptr also deletes.
    gServerConnection = connection.get();
  }

  std::string Request(std::int32_t op, const std::string& data = "") {
    ServerOperation operation(op);
    if (!data.empty()) operation.AddParamString("data", data);
    operation.DoRequest();
    std::string value;
    // Op 9 is answered with the data it sent, the others with a plain "ok", so the field to read
    // depends on the op.
    operation.GetResponse(op == 9 ? "echo" : "ok", value);
    return value;
  }

  SSL_CTX* context = nullptr;
  std::unique_ptr<LoopbackPeer> peer;
  std::unique_ptr<CClientConnection> connection;
};

}  // namespace

TEST_P(ClientConnectionTest, RequestOfTheExampleIsByteIdentical) {
  Start();
  // The seven idle requests use op_cnt 0 to 6, so the one under test is the eighth and must carry
  // 7.
  for (int i = 0; i < 7; ++i) Request(kServerOpKeepAlive);
  ServerOperation operation(kServerOpSelectAll);
  operation.AddParamInt("id", 12);
  operation.AddParamInt("ra_next", 3);
  operation.DoRequest();
  const auto requests = peer->Requests();
  ASSERT_EQ(requests.size(), 8u);
  EXPECT_EQ(requests[0].text, "REQop_code\t999\n#idle\t1\nop_cnt\t0\n\r");
  EXPECT_EQ(requests[7].text, "REQop_code\t5\nid\t12\nra_next\t3\nop_cnt\t7\n\r");
  EXPECT_TRUE(connection->ChecksumOn());
}

TEST_P(ClientConnectionTest, LargePayloadsTravelCompressedBothWays) {
  Start();
  // Switched on while the client's own compression is still off: the first reply shows that
  // inflating depends on the frame received, not on the client's setting.
  peer->compressReplies = true;
  const std::string large(8000, 'q');
  EXPECT_EQ(Request(9, large), large);
  connection->SetCompressionOn(true);
  EXPECT_EQ(Request(9, large), large);
  EXPECT_EQ(Request(9, "small"), "small");
  const auto requests = peer->Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_FALSE(requests[0].compressed);
  EXPECT_TRUE(requests[1].compressed);
  // The short request stays uncompressed although compression is on by then.
  EXPECT_FALSE(requests[2].compressed);
}

// The link drops at the third request: the client reconnects, presents its token with
// op 77, sends the request again with the same op_cnt, and the transaction returns.
TEST_P(ClientConnectionTest, DroppedLinkIsReconnectedAndTheTransactionReturns) {
  gServerInstanceTag = "TAG";
  Start();
  peer->dropAtRequest = 3;
  EXPECT_EQ(Request(9, "one"), "one");
  EXPECT_EQ(Request(9, "two"), "two");
  EXPECT_EQ(Request(9, "three"), "three");
  EXPECT_EQ(Request(9, "four"), "four");
  const auto requests = peer->Requests();
  // Six requests arrive for four calls: one, two, three (dropped), the reconnection, three again,
  // and four.
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[2].connection, 1);
  EXPECT_EQ(requests[3].connection, 2);
  EXPECT_EQ(requests[3].Get("op_code"), "77");
  EXPECT_EQ(requests[3].Get("clientToken"), "41");
  // The tag travels as hexadecimal: "TAG" becomes 544147.
  EXPECT_EQ(requests[3].Get("guid"), HexEncodeBytes("TAG", 3));
  // Two exchanges were complete when the link dropped, so the reconnection shows 2. The repeated
  // request shows 2 as well, and the next one 3, because the reconnection is not counted.
  EXPECT_EQ(requests[3].Get("op_cnt"), "2");
  EXPECT_EQ(requests[4].text, requests[2].text);
  EXPECT_EQ(requests[5].Get("op_cnt"), "3");
  EXPECT_EQ(connection->ClientToken(), 42);
  EXPECT_EQ(connection->ExternalAddress(), "10.0.0.9");
  EXPECT_TRUE(connection->ReconnectAllowed());
  gServerInstanceTag.clear();
}

TEST_P(ClientConnectionTest, RefusedReconnectionFailsWithTheFirstError) {
  Start(Refuse);
  peer->dropAtRequest = 2;
  Request(9, "one");
  try {
    Request(9, "two");
    ADD_FAILURE() << "the transaction returned";
  } catch (const Exception& e) {
    // These are the code and text of the drop itself; the refusal of the reconnection does not
    // replace them.
    EXPECT_EQ(e.Code(), 0);
    EXPECT_EQ(e.Message(), "Connection closed by remote host");
  }
  // A refused repair leaves the permission cleared, so a later drop would not try again.
  EXPECT_FALSE(connection->ReconnectAllowed());
}

TEST_P(ClientConnectionTest, WithoutATokenNoReconnectionIsTried) {
  Start();
  connection->SetClientToken(-1);
  peer->dropAtRequest = 2;
  Request(9, "one");
  EXPECT_THROW(Request(9, "two"), Exception);
  // Both requests reached the peer and no op 77 followed: the missing token ends the repair before
  // a new socket is opened.
  EXPECT_EQ(peer->Requests().size(), 2u);
}

TEST_P(ClientConnectionTest, WorkerThreadRequestPollsToItsReply) {
  Start();
  ServerOperation operation(9);
  operation.AddParamString("data", "async");
  while (!operation.PollAsync()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Once the reply was collected the flag must be down, or the process would still seem busy with
  // a request.
  EXPECT_FALSE(gServerRequestInProgress.load());
  std::string value;
  EXPECT_TRUE(operation.GetResponse("echo", value));
  EXPECT_EQ(value, "async");
}

INSTANTIATE_TEST_SUITE_P(PlainAndTLS, ClientConnectionTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "TLS" : "Plain"; });

TEST(ClientConnection, CertificatesThatFailVerificationAreRefused) {
  const TestCertificates& certificates = Certificates();
  ASSERT_TRUE(certificates.made);
  struct Case {
    const char* stem;
    const char* host;
    bool trustTestCA;
    bool accepted;
  };
  const Case cases[] = {
      {"local", "localhost", true, true},
      {"local", "127.0.0.1", true, true},
      {"local", "localhost", false, false},  // chain to an unknown authority
      {"self", "127.0.0.1", true, false},    // self-signed, also on the loopback address
      {"other", "localhost", true, false},   // verified, but for another name (headless: Cancel)
  };
  // Every case gets its own context, peer and connection, so no outcome depends on a session or
  // setting of the one before. The inner block ends them before the context is freed.
  for (const Case& c : cases) {
    SSL_CTX* context = certificates.ServerContext(c.stem);
    {
      LoopbackPeer peer(Answer, context);
      SetServerCAFile(c.trustTestCA ? certificates.Path("ca.pem") : "");
      CClientConnection connection;
      try {
        connection.Connect(c.host, peer.port, true, 5, 5, false);
        EXPECT_TRUE(c.accepted) << c.stem << " at " << c.host << " was accepted";
      } catch (const Exception& e) {
        EXPECT_FALSE(c.accepted) << c.stem << " at " << c.host << ": " << e.Message();
        EXPECT_EQ(e.Code(), 0);
        // Code 0 is shared with a failed handshake, so the prefix is what shows that the
        // certificate check refused the server.
        EXPECT_EQ(e.Message().rfind("A secure connection to the server could not be established. ", 0), 0u)
            << e.Message();
      }
    }
    SSL_CTX_free(context);
  }
  SetServerCAFile("");
}

TEST(ClientConnection, MismatchedTransportsAreReported) {
  const TestCertificates& certificates = Certificates();
  ASSERT_TRUE(certificates.made);
  SSL_CTX* context = certificates.ServerContext("local");
  {
    LoopbackPeer tlsPeer(Answer, context);
    CClientConnection plain;
    // Succeeds because without TLS connecting is only the TCP handshake; the mismatch shows at the
    // first exchange.
    plain.Connect("127.0.0.1", tlsPeer.port, false, 5, 5, false);
    // The TLS server closes on the plain frame (an alert record in reply is the frame
    // reader's case); the first exchange fails and the connection is given up.
    EXPECT_THROW(plain.Transact("REQop_code\t999\n\r"), Exception);
    // No exchange had completed, so the connection was given up at once instead of being repaired.
    EXPECT_TRUE(plain.Broken());
  }
  SSL_CTX_free(context);
  LoopbackPeer plainPeer(Answer);
  CClientConnection secure;
  try {
    // The socket time-out of 2 s keeps the test short if the plain server leaves the handshake
    // unanswered.
    secure.Connect("127.0.0.1", plainPeer.port, true, 2, 5, false);
    ADD_FAILURE() << "a plain server completed a TLS handshake";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Code(), 0);
    EXPECT_EQ(e.Message(), "A connection to the server could not be established.");
  }
}

TEST(ClientConnection, ServerThatRefusesIsTriedThreeTimes) {
  // Binding with port 0 lets the system pick a free port, and getsockname then tells which one it
  // was.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  // The port stays bound, never listening, so that it refuses and no other test's server
  // can take it between the attempts.
  CClientConnection connection;
  const auto start = std::chrono::steady_clock::now();
  try {
    connection.Connect("127.0.0.1", ntohs(address.sin_port), false, 5, 5, false);
    ADD_FAILURE() << "connected to a closed port";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Code(), ECONNREFUSED);
    EXPECT_EQ(e.Message().rfind("The server is not responding.", 0), 0u);
  }
  // Two pauses of 250 ms between the three immediate refusals.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_TRUE(connection.Broken());
  ::close(probe);
}

// The lower layers see a server document exactly while a connection is installed; the
// fatal failure's CloseServerConnection closes and frees it.
TEST(ClientConnection, AnInstalledConnectionIsTheServerClientMode) {
  EXPECT_FALSE(ServerClientMode);
  InstallServerConnection(new CClientConnection());
  EXPECT_TRUE(ServerClientMode);
  CloseServerConnection();
  EXPECT_FALSE(ServerClientMode);
  EXPECT_EQ(gServerConnection, nullptr);

  // Installing null removes the connection installed just before and leaves the client mode with
  // it.
  InstallServerConnection(new CClientConnection());
  InstallServerConnection(nullptr);
  EXPECT_FALSE(ServerClientMode);
}

TEST(ServerOperation, RequestWithoutAConnectionIsFatal) {
  // Turns the fatal exit into an exception the test can catch; the hook is taken out again at the
  // end so that other tests keep the normal behaviour.
  SetFatalExitHook(ThrowFatalExit);
  gServerConnection = nullptr;
  ServerOperation operation(kServerOpKeepAlive);
  EXPECT_THROW(operation.DoRequest(), FatalExit);
  SetFatalExitHook(nullptr);
}
