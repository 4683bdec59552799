/*
 * Compiles small scripts that call the network built-ins and compares their answers with
 * independent sources. Digests are checked against the openssl tool, posts against a local echo
 * server, and reachability against a probe installed by the test. Log lines and the post record
 * are checked as well, since a script cannot see a request's status in its result.
 */
#include "script/builtins/network_builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/http_test_server.h"
#include "platform/testing/run_tool.h"
#include "script/builtins/script_sandbox.h"
#include "script/compiler/compiler_test_util.h"

namespace {

using http_test::HttpTestServer;

ScriptValue Text(const std::string& text) {
  ScriptValue value;
  value.SetText(text);
  return value;
}

// The HMAC `openssl dgst` computes: the hex after "= ".
std::optional<std::string> OpensslHMAC(const std::string& digest, const std::string& message, const std::string& key) {
  // The message goes through a file, so it may contain zero bytes or be empty.
  const std::string input = WriteOracleInput("bv_hmac_message", message);
  const auto output = RunOracle({"openssl", "dgst", "-" + digest, "-hmac", key, input});
  if (!output) return std::nullopt;
  const std::size_t at = output->rfind("= ");
  // Skips the "= " and drops the final line feed: for "X= ab" and a line feed, the size is 6 and
  // the match is at 1, so two characters are taken from position 3.
  return at == std::string::npos ? std::nullopt : std::optional(output->substr(at + 2, output->size() - at - 3));
}

// Supplies a one-call way to compile and run a script, and a search through the captured log.
class NetworkBuiltinsTest : public script_test::ScriptTest {
 protected:
  std::string Run(const std::string& source, script_test::Arguments arguments = {}) {
    // Each run starts from a fresh script, so one test can compile several sources that all define
    // main.
    DisposeScript();
    NewScript();
    const std::string error = Compile(source);
    // Returned as text, so a script that does not compile shows its reason in the failed
    // comparison.
    if (!error.empty()) return "compile: " + error;
    return Call("main", std::move(arguments));
  }
  // The three values are passed as arguments, not written into the source, so quotes and zero
  // bytes need no escaping.
  std::string HMACOf(const std::string& message, const std::string& key, const std::string& hash) {
    std::vector<ScriptValue> arguments;
    arguments.push_back(Text(message));
    arguments.push_back(Text(key));
    arguments.push_back(Text(hash));
    return Run("on main(m, k, h)\n return HMAC(m, k, h)\nend\n", std::move(arguments));
  }
  bool LoggedPart(const std::string& part) const {
    const auto& lines = script_test::LoggedErrors();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }
};

// Covers an empty key and message, a key longer than a digest block, a zero byte inside the
// message, and names that fall back to MD5.
TEST_F(NetworkBuiltinsTest, HMACEqualsOpensslForEveryDigestName) {
  struct Case {
    const char* hashName;
    const char* opensslDigest;
    std::string message;
    std::string key;
  } cases[] = {
      {"sha256", "sha256", "The quick brown fox", "key"},
      {"sha256", "sha256", "", ""},
      {"sha1", "sha1", "message", "a key longer than the sixty-four byte block of the digest, to be hashed first"},
      {"sha512", "sha512", std::string("bytes\0with a zero", 17), "k"},
      {"md5_sha1", "md5-sha1", "both", "k"},
      {"md5", "md5", "plain", "k"},
      // Names are compared exactly: anything else is MD5.
      {"SHA256", "md5", "plain", "k"},
      {"", "md5", "plain", "k"},
  };
  for (const Case& c : cases) {
    const auto expected = OpensslHMAC(c.opensslDigest, c.message, c.key);
    // Stops the test when the tool gave no answer, as the next line reads the value.
    ASSERT_TRUE(expected) << "openssl dgst -" << c.opensslDigest;
    EXPECT_EQ(HMACOf(c.message, c.key, c.hashName), *expected) << c.hashName << " " << c.message;
  }
  // A fixed answer that does not depend on the openssl tool.
  EXPECT_EQ(HMACOf("", "", "sha256"), "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST_F(NetworkBuiltinsTest, SandboxedPOSTPostsAndKeepsARecord) {
  HttpTestServer server = HttpTestServer::Echo();
  ASSERT_TRUE(server.Running());
  std::vector<ScriptValue> arguments;
  arguments.push_back(Text(server.URL("127.0.0.1", "/post")));
  const std::string body =
      Run("on main(url)\n return SandboxedPOST(url, \"a=1\", \"X-Extra: yes\")\nend\n", std::move(arguments));
  // The echo server answers with the request line, the headers and then the body, so the reply
  // shows what was really sent.
  EXPECT_EQ(body.rfind("POST /post\n", 0), 0u) << body;
  EXPECT_NE(body.find("X-Extra: yes\n"), std::string::npos);
  EXPECT_EQ(body.substr(body.size() - 3), "a=1");
  // A successful post is recorded with status 0, not with the HTTP code; the failing one below
  // shows its 500.
  const std::string line = "POST to " + server.URL("127.0.0.1", "/post") + ", data size = 3, status = 0";
  EXPECT_TRUE(LoggedPart("[INFO] " + line));
  // Moving the vector into Run left it empty, so this URL is again the first argument.
  arguments.push_back(Text(server.URL("127.0.0.1", "/status/500")));
  Run("on main(url)\n return SandboxedPOST(url, \"\")\nend\n", std::move(arguments));
  // The record keeps both posts in order, the failed one included.
  EXPECT_EQ(SandboxedPostRecord(), line + "; POST to " + server.URL("127.0.0.1", "/status/500") +
                                       ", data size = 0, status = 500; ");
}

TEST_F(NetworkBuiltinsTest, SandboxedPOSTInNoRemoteModeNeedsTheSecondSwitch) {
  gNoRemoteMode = true;
  // Error 24 comes before any connection is tried.
  EXPECT_EQ(Run("on main\n return SandboxedPOST(\"http://127.0.0.1:1/\", \"\")\nend\n"), "error 24");
  gSandboxedPostAllowed = true;
  // With both switches set the request is attempted. The connection fails, which the script sees
  // only as empty text; the status is in the log.
  EXPECT_EQ(Run("on main\n return SandboxedPOST(\"http://127.0.0.1:1/\", \"\")\nend\n"), "");
  EXPECT_TRUE(LoggedPart(", data size = 0, status = 7"));
}

TEST_F(NetworkBuiltinsTest, ServerReachabilityAsksTheProbeWithDefaults) {
  // No probe is installed yet, so the prepared error text "0 no server" is what gets logged.
  EXPECT_EQ(Run("on main\n return ServerReachability(\"vault.example\")\nend\n"), "FAIL");
  EXPECT_TRUE(LoggedPart("[ERROR] exception 0 no server"));
  // Static, because a lambda that converts to a plain function pointer cannot capture a local
  // variable.
  static std::string asked;
  InstallServerReachabilityProbe([](const std::string& host, int port, bool tls, std::string&) {
    asked = host + ":" + std::to_string(port) + (tls ? " tls" : " plain");
    return true;
  });
  EXPECT_EQ(Run("on main\n return ServerReachability(\"vault.example\")\nend\n"), "OK");
  // Port 6699 and TLS are the defaults when only the host is given.
  EXPECT_EQ(asked, "vault.example:6699 tls");
  EXPECT_EQ(Run("on main\n return ServerReachability(\"h\", 7000.9, 0)\nend\n"), "OK");
  // The port is cut to a whole number, and a third argument of 0 turns TLS off.
  EXPECT_EQ(asked, "h:7000 plain");
  EXPECT_EQ(Run("on main\n return ServerReachability()\nend\n"), "error 6");
}

}  // namespace
