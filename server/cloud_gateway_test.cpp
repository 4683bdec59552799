/*
 * Checks the gateway client at two levels: the pure text functions through tables and a literal
 * reply, and the log-in and password change against HTTP servers on the local machine. The request
 * tests point the process-wide addresses at those servers and empty them at the end, so that later
 * tests do not call a server that has gone. Alerts are read back from the headless UI port, which
 * has to be reset before the call under test.
 */
#include "server/cloud_gateway.h"

#include <gtest/gtest.h>

#include "platform/testing/http_test_server.h"
#include "platform/ui_port.h"
#include "web/http_request.h"

namespace {

TEST(CloudGateway, CountsOnlyARealReplyAsTheGatewaysAnswer) {
  const struct {
    const char* body;
    bool answer;
  } cases[] = {
      {"status: ok", true},
      {"status", false},  // 6 bytes or fewer never are
      {"abcdef", false},
      {"", false},
      {"status: ok\nerror: database connection failed!", false},
      {"<html>Service unavailable</html>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsGatewayAnswer(c.body), c.answer) << c.body;
}

TEST(CloudGateway, ReadsAnEntryOfTheLoginReplyWithTheServerUsersFolderInItsPath) {
  ConfigFile reply;
  // Only port_2 is given, so a port of 0 for entry 3 shows that values are not borrowed from
  // another entry.
  reply.Parse("count: 3\ncompany_3: Kea Holdings\nhost_3: kea.example\nfolderuser_3: kea\ndocname_3: Kea.brantovale\n"
              "folderpass_3: secret\ndocuser_3: ann\ndocpass_3: d3\nport_2: 7000\n");
  ServerConnectionRecord entry;
  GetCloudDocumentEntry(reply, 3, entry);
  EXPECT_EQ(entry.description, "Kea Holdings");
  EXPECT_EQ(entry.host, "kea.example");
  EXPECT_EQ(entry.port, 0) << "entry 3 has no port";
  EXPECT_EQ(entry.document, "kea/Kea.brantovale");
  EXPECT_EQ(entry.serverPassword, "secret");
  EXPECT_EQ(entry.documentUser, "ann");
  EXPECT_EQ(entry.documentPassword, "d3");
}

// A primary gateway that does not answer and a secondary that does: the log-in succeeds and
// the reply says which gateway failed.
TEST(CloudGateway, LogsInThroughTheSecondaryGatewayWhenThePrimaryDoesNotAnswer) {
  // Binding to port 0 lets the system choose a free port, which the script prints. The flush
  // matters because serve_forever never returns to empty the output buffer.
  constexpr char kAnswer[] = R"PY(
import http.server
class Gateway(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length") or 0))
        body = b"status: ok\ncount: 0\n"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
server = http.server.HTTPServer(("127.0.0.1", 0), Gateway)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";
  http_test::HttpTestServer secondary = http_test::HttpTestServer::PythonScript("bv_gateway_test.py", kAnswer, {});
  ASSERT_TRUE(secondary.Running());
  http_test::HttpTestServer primary = http_test::HttpTestServer::Echo();  // answers, but no status
  ASSERT_TRUE(primary.Running());
  SetCloudGateways(primary.URL("127.0.0.1", "/bvnow/"), secondary.URL("127.0.0.1", "/bvnow/"));
  ConfigFile reply;
  CloudLogin("ann@duvi.example", "pw", reply);
  EXPECT_EQ(reply.Lookup("status"), "ok");
  // The error noted for the primary has to survive the parsing of the secondary's reply, which
  // happens afterwards.
  EXPECT_NE(reply.Lookup("GATEWAY_ERR").find("127.0.0.1"), std::string::npos) << reply.Lookup("GATEWAY_ERR");
  EXPECT_EQ(CloudSignInUser(), "ann@duvi.example");
  // This empties the addresses only; the credentials of this log-in stay in the process for the
  // tests that follow.
  SetCloudGateways("", "");
}

// A refusal without a reason, or a gateway that gives no status, says that password changes
// need the primary gateway, naming its host; the signed-in password stays.
TEST(CloudGateway, APasswordChangeWithoutAReasonNamesThePrimaryGateway) {
  http_test::HttpTestServer primary = http_test::HttpTestServer::Echo();
  ASSERT_TRUE(primary.Running());
  SetCloudGateways(primary.URL("127.0.0.1", "/bvnow/"), "");
  TheHeadlessUIPort().Reset();
  EXPECT_FALSE(CloudChangePassword("old", "new password"));
  // Exactly one alert also shows that the echoed reply raised no server message. The assertion
  // stops the test before an empty list is indexed.
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "Password change failed");
  // The expected text ends in a colon because the host is named with its port, which differs from
  // run to run.
  EXPECT_NE(TheHeadlessUIPort().Alerts()[0].detail.find("must be used for password changes. Please make sure your "
                                                          "network does not block access to 127.0.0.1:"),
            std::string::npos)
      << TheHeadlessUIPort().Alerts()[0].detail;
  TheHeadlessUIPort().Reset();
  SetCloudGateways("", "");
}

// The pairs mark where the two halves differ: "_" passes before the "@" but not in the domain. A
// trailing space or line break fails as a domain character, and "ann@@duvi.example" fails because
// its domain starts with the second "@".
TEST(CloudGateway, TakesAnAddressOfAnAtomAndADottedDomainAsAnEmailAddress) {
  const struct {
    const char* text;
    bool valid;
  } kCases[] = {
      {"ann@duvi.example", true},        {"a.b+c_d~e@mail-1.duvi.example", true},
      {"@duvi.example", false},          {"ann@duvi", false},
      {"ann", false},                    {"ann@", false},
      {"an n@duvi.example", false},      {"ann@duvi.example ", false},
      {"ann@du_vi.example", false},      {"\xC3\xA5nn@duvi.example", false},
      {"ann@duvi.example\n", false},     {"ann@@duvi.example", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(IsValidEmailAddress(c.text), c.valid) << c.text;
}

}  // namespace
