// Journeys with the cloud service: a stand-in of its web gateway on the loopback interface
// over TLS (the test certificates, whose authority the program trusts for the journey;
// its address the gateway settings), beside the loopback server stand-in that hosts the
// account's documents.
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "journeys/server_journey.h"
#include "platform/testing/http_test_server.h"

// The gateway's script around its own part, which defines answer(endpoint, field): the
// reply's text to a POST to the endpoint, field(name) being the form field's value ("" when
// absent). Its arguments: "log", the file where note(endpoint, field, names) writes the
// endpoint and the named fields that were sent, one request a line; "port", and any more
// the journey gives before the certificate and key.
inline std::string CloudGatewayScript(const char* answer) {
  static constexpr char kHead[] = R"PY(
import http.server, ssl, sys, urllib.parse
log, port = sys.argv[1], sys.argv[2]
def note(endpoint, field, names):
    with open(log, "a") as f:
        f.write(endpoint + "".join(" %s=%s" % (name, field(name)) for name in names if name in field.sent) + "\n")
)PY";
  static constexpr char kHandler[] = R"PY(
class Handler(QuietHandler):
    def do_POST(self):
        fields = urllib.parse.parse_qs(self.rfile.read(int(self.headers.get("Content-Length") or 0)).decode())
        field = lambda name: fields.get(name, [""])[0]
        field.sent = fields
        self.reply(answer(self.path.rsplit("/", 1)[-1], field).encode())
)PY";
  return std::string(kHead) + answer + http_test::kQuietHandler + kHandler + http_test::kServeHandlerOverTLS;
}

class CCloudGatewayJourney : public CServerJourney {
 protected:
  // The gateway of the script's own part, given the arguments after "log"; trusted and
  // made the program's gateway (from its next start).
  void ServeTheGateway(const char* answer, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {GatewayLog()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.insert(all.end(), {certificates.Path("local.pem"), certificates.Path("local.key")});
    gateway = std::make_unique<http_test::HttpTestServer>(
        http_test::HttpTestServer::PythonScript("bv_cloud_gateway.py", CloudGatewayScript(answer).c_str(), all));
    ASSERT_TRUE(gateway->Running());
    TrustAuthority(certificates.Path("ca.pem"));
    for (const char* name : {"CloudGateway", "CloudGatewaySecondary"})
      SetServiceAddress(name, gateway->URL("localhost", "/services/bvnow/", true));
  }
  // In the Log In window: the method "Brantovale Now™" (unless the window shows it
  // already), a new account when asked, the account ann@duvi.example and the password
  // typed, Log In.
  void LogInThroughTheCloud(const std::string& password, bool chooseMethod = true, bool newAccount = false) {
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
  std::string GatewayLog() const { return Home() + "/gateway.log"; }
  // What the gateway noted so far.
  std::string GatewayRequests() const {
    std::ifstream in(GatewayLog());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::unique_ptr<http_test::HttpTestServer> gateway;
};
