/*
 * Exercises the web client against a local HttpTestServer, over plain HTTP and over TLS, and
 * checks result codes, delivered bytes and logged lines. Each test gets a scratch folder from
 * SetUp, which TearDown removes, and its own LogRecorder, which LoggedLine searches for a piece of
 * text. The transfers run in quiet mode or as posts, so the progress window plays no part.
 */
#include "web/http_request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/http_test_server.h"
#include "storage/file_test_util.h"

namespace {

namespace fs = std::filesystem;
using http_test::HttpTestServer;
using http_test::TestAuthority;

class HttpRequestTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    mFolder = fs::temp_directory_path() / ("bv_http_" + std::to_string(::getpid()));
    fs::create_directories(mFolder);
  }
  void TearDown() override { fs::remove_all(mFolder); }
  bool LoggedLine(const std::string& text) const {
    for (const std::string& line : mLog.lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::string Path(const std::string& name) const { return (mFolder / name).string(); }

  fs::path mFolder;
  LogRecorder mLog;
};

TEST_F(HttpRequestTest, GetWritesTheBodyOfAFileServerToTheFile) {
  fs::create_directories(mFolder / "site");
  // The mixed line ends show that the body reaches the file byte for byte.
  std::ofstream(mFolder / "site" / "page.txt") << "line one\r\nline two\n";
  HttpTestServer server = HttpTestServer::Files((mFolder / "site").string());
  ASSERT_TRUE(server.Running());
  EXPECT_EQ(HTTPGetWithHeaders(server.URL("127.0.0.1", "/page.txt"), Path("out.txt"), true), 0);
  EXPECT_EQ(ReadTextFile(Path("out.txt")), "line one\r\nline two\n");
  EXPECT_EQ(HTTPGetWithHeaders(server.URL("127.0.0.1", "/missing.txt"), Path("missing.txt"), true), 404);
  EXPECT_TRUE(LoggedLine("[ERROR] HTTP status 404"));
}

TEST_F(HttpRequestTest, DownloadToTempFileAnswersOneForAnEmptyBodyAndKeepsTheBodyOnFailure) {
  HttpTestServer server = HttpTestServer::Echo();
  ASSERT_TRUE(server.Running());
  std::string body = "untouched";
  EXPECT_EQ(DownloadURLToTempFile(server.URL("127.0.0.1", "/empty"), body, true), 1);
  // An empty reply still counts as fetched, so it replaces "untouched" although the result is 1;
  // the failing status further down leaves body as it was.
  EXPECT_EQ(body, "");
  EXPECT_EQ(DownloadURLToTempFile(server.URL("127.0.0.1", "/hello"), body, true), 0);
  EXPECT_EQ(body.rfind("GET /hello\n", 0), 0u);
  EXPECT_NE(body.find("User-Agent: Brantovale/CURL"), std::string::npos);
  body = "kept";
  EXPECT_EQ(DownloadURLToTempFile(server.URL("127.0.0.1", "/status/500"), body, true), 500);
  EXPECT_EQ(body, "kept");
}

TEST_F(HttpRequestTest, PostSendsTheBodyAndHeaderLinesContentFirst) {
  HttpTestServer server = HttpTestServer::Echo();
  ASSERT_TRUE(server.Running());
  std::string body;
  int result = -1;
  HTTPPostForm(body, server.URL("127.0.0.1", "/form"), "user=a%26b", result, "X-Extra: 1",
               "Content-Type: application/x-www-form-urlencoded");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(body.rfind("POST /form\n", 0), 0u);
  EXPECT_NE(body.find("Content-Type: application/x-www-form-urlencoded\nX-Extra: 1\n"), std::string::npos);
  // 10 is the length of "user=a%26b". Finding "%26" unchanged shows that the data is sent as
  // given, without another round of encoding.
  EXPECT_EQ(body.substr(body.size() - 10), "user=a%26b");

  body.clear();
  // Null and an empty string both mean no header line. The clear above is needed because
  // HTTPPostForm appends to body.
  HTTPPostForm(body, server.URL("127.0.0.1", "/status/403"), "", result, nullptr, "");
  EXPECT_EQ(result, 403);
  EXPECT_TRUE(LoggedLine("[ERROR] HTTP status 403, headers = HTTP/1.1 403"));
}

TEST_F(HttpRequestTest, AFailedTransferReportsLibcurlsCodeNotSuccess) {
  HttpTestServer stopped = HttpTestServer::Echo();
  // The URL is taken while the server object still exists; the block below then moves the server
  // into an object that is destroyed at once, so the transfer finds nobody listening.
  const std::string url = stopped.URL("127.0.0.1", "/gone");
  { HttpTestServer taken = std::move(stopped); }
  std::string body;
  int result = 0;
  HTTPPostForm(body, url, "x", result, nullptr, nullptr);
  EXPECT_EQ(result, CURLE_COULDNT_CONNECT);
  EXPECT_EQ(body, "");
}

TEST_F(HttpRequestTest, LocalFileSchemesAreRefused) {
  std::ofstream(Path("secret.txt")) << "secret";
  EXPECT_EQ(HTTPGetWithHeaders("file://" + Path("secret.txt"), Path("copy.txt"), true), CURLE_UNSUPPORTED_PROTOCOL);
  // The destination is opened before libcurl refuses the scheme, so the file exists but stays
  // empty.
  EXPECT_EQ(ReadTextFile(Path("copy.txt")), "");
  std::string body;
  int result = 0;
  HTTPPostForm(body, "FILE://" + Path("secret.txt"), "", result, nullptr, nullptr);
  EXPECT_EQ(result, CURLE_UNSUPPORTED_PROTOCOL);
}

TEST_F(HttpRequestTest, HttpsVerifiesThePeerAndItsName) {
  TestAuthority authority;
  ASSERT_TRUE(authority.made);
  HttpTestServer local = HttpTestServer::Echo(authority.Path("local.pem"), authority.Path("local.key"));
  HttpTestServer other = HttpTestServer::Echo(authority.Path("other.pem"), authority.Path("other.key"));
  ASSERT_TRUE(local.Running() && other.Running());
  std::string body;
  // Unknown authority: refused.
  EXPECT_EQ(DownloadURLToTempFile(local.URL("localhost", "/a", true), body, true), CURLE_PEER_FAILED_VERIFICATION);
  EXPECT_TRUE(LoggedLine("got a TLS error"));
  SetTrustedCAFile(authority.Path("ca.pem"));
  // Only the trusted file has changed since the refusal above, so this success shows that the
  // unknown authority was the reason for it.
  EXPECT_EQ(DownloadURLToTempFile(local.URL("localhost", "/a", true), body, true), 0);
  EXPECT_EQ(body.rfind("GET /a\n", 0), 0u);
  // A certificate of the trusted authority for another name: refused.
  EXPECT_EQ(DownloadURLToTempFile(other.URL("localhost", "/a", true), body, true), CURLE_PEER_FAILED_VERIFICATION);
  int result = -1;
  body.clear();
  // The name check applies to a numeric host too, so this passes only if the local certificate
  // also covers 127.0.0.1.
  HTTPPostForm(body, local.URL("127.0.0.1", "/p", true), "payload", result, nullptr, nullptr);
  EXPECT_EQ(result, 0);
}

TEST_F(HttpRequestTest, CertificateFailuresAskTheInstalledSource) {
  // Static, because a lambda converted to a plain function pointer cannot capture a local
  // variable.
  static std::string asked;
  InstallCertificateInfoSource([](const std::string& url) {
    asked = url;
    return std::string("certificate of ") + url;
  });
  EXPECT_EQ(LogServerCertificateInfo("https://x/"), "certificate of https://x/");
  EXPECT_EQ(asked, "https://x/");
  EXPECT_TRUE(LoggedLine("certificate of https://x/"));
}

}  // namespace
