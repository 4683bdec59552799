/*
 * Runs small scripts against a local echo server and checks what they return, what they log and
 * how many curl handles stay open. Most tests go through Run, which compiles a source and passes
 * the server's URL to its main handler; a script error comes back as text such as "error 24", so
 * it is compared like any other result. The asynchronous tests must call WaitForCurlTransfers
 * before they look at an outcome, since completions run inside that call. The error log, the
 * handle table and gNoRemoteMode live outside the fixture, so tests that depend on them clear or
 * restore them along the way.
 */
#include "script/builtins/curl_builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/testing/http_test_server.h"
#include "script/builtins/sandbox_test_util.h"
#include "script/builtins/script_handles.h"
#include "script/compiler/compiler_test_util.h"
#include "storage/file_test_util.h"
#include "web/http_request.h"

namespace {

using http_test::HttpTestServer;
using sandbox_test::SandboxFolders;

ScriptValue Text(const std::string& text) {
  ScriptValue value;
  value.SetText(text);
  return value;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class CurlBuiltinsTest : public script_test::ScriptTest {
 protected:
  // The server is a member and so already built here; the assertion ends a test at once when it
  // did not start, instead of letting every transfer fail.
  void SetUp() override {
    ScriptTest::SetUp();
    ASSERT_TRUE(mServer.Running());
  }
  // Compiles source and runs its handler main with url (the server's, at path).
  std::string Run(const std::string& source, const std::string& path = "/hello") {
    // A compile error is returned as text, so the caller's comparison fails and shows the message.
    const std::string error = Compile(source);
    if (!error.empty()) return "compile: " + error;
    std::vector<ScriptValue> arguments;
    arguments.push_back(Text(mServer.URL("127.0.0.1", path)));
    return Call("main", std::move(arguments));
  }
  // Matches a part of a line, because the wording after a prefix such as "CURL error 60: " need
  // not be fixed by the test. Lines stay in the log after a match, so a repeated check needs the
  // log cleared first.
  bool LoggedPart(const std::string& part) const {
    const auto& lines = script_test::LoggedErrors();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }

  SandboxFolders f;
  HttpTestServer mServer = HttpTestServer::Echo();
};

// One handle makes two transfers, the second to /hello/second. The returned text joins the
// response code, the second body, the stored write data and the stored header data with bars.
TEST_F(CurlBuiltinsTest, ExecReturnsTheBodyAndHeadersAccumulateOverTransfers) {
  const std::string shown = Run(
      "on main(url)\n"
      " let ch = Curl_Init(url)\n"
      " let first = Curl_Exec(ch)\n"
      " Curl_SetOpt(ch, CURLOPT_URL, url + \"/second\")\n"
      " let body = Curl_Exec(ch)\n"
      " let t = Curl_GetInfo(ch, CURLINFO_RESPONSE_CODE) + \"|\" + body + \"|\" + Curl_GetOpt(ch, CURLOPT_WRITEDATA)\n"
      " let t += \"|\" + Curl_GetOpt(ch, CURLOPT_HEADERDATA)\n"
      " Curl_Close(ch)\n"
      " return t\n"
      "end\n");
  EXPECT_EQ(shown.rfind("200|GET /hello/second\n", 0), 0u) << shown;
  // The second request line appears twice, once in the body and once in the write data. The first
  // one is in neither, so a new transfer replaces the stored body, while X-Echo appears once for
  // each transfer because headers add up.
  EXPECT_EQ(Occurrences(shown, "GET /hello/second\n"), 2u);
  EXPECT_EQ(Occurrences(shown, "GET /hello\n"), 0u);
  EXPECT_EQ(Occurrences(shown, "X-Echo: yes\r\n"), 2u);
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kCurl), 0u);
}

// The array holds key and value pairs, so its second element is the number 7. That element is
// skipped, which is why the echo shows X-One directly followed by X-Three.
TEST_F(CurlBuiltinsTest, PostsWithHeaderListsAndDeliversToAWriteHandler) {
  const std::string shown = Run(
      "property collected = \"\"\n"
      "on got(text, target)\n"
      " let collected += text\n"
      " return 1\n"
      "end\n"
      "on main(url)\n"
      " let ch = Curl_Init(url)\n"
      " Curl_SetOpt(ch, CURLOPT_POSTFIELDS, \"a=1&b=2\")\n"
      " Curl_SetOpt(ch, CURLOPT_HTTPHEADER, CreateArray(1, \"X-One: 1\", 2, 7, 3, \"X-Three: 3\"))\n"
      " Curl_SetOpt(ch, CURLOPT_WRITEFUNCTION, \"got\")\n"
      " let code = Curl_Exec(ch)\n"
      " Curl_Close(ch)\n"
      " return code + \"|\" + collected\n"
      "end\n");
  // The script never names a method; setting the post fields alone turns the request into a POST.
  EXPECT_EQ(shown.rfind("0|POST /hello\n", 0), 0u) << shown;
  EXPECT_NE(shown.find("X-One: 1\nX-Three: 3\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 7), "a=1&b=2");
}

// libcurl takes a write callback that accepts fewer bytes than it was given as a failure, so a
// handler's 0 surfaces as the write error code from Curl_Exec.
TEST_F(CurlBuiltinsTest, AWriteHandlerAnsweringZeroEndsTheTransfer) {
  EXPECT_EQ(Run("on stop(text, target)\n return 0\nend\n"
                "on main(url)\n let ch = Curl_Init(url)\n Curl_SetOpt(ch, CURLOPT_WRITEFUNCTION, \"stop\")\n"
                " return Curl_Exec(ch)\nend\n"),
            std::to_string(CURLE_WRITE_ERROR));
}

TEST_F(CurlBuiltinsTest, LocalFilesStayOutOfReach) {
  // The file really exists, so the refusal below cannot be mistaken for a missing file.
  WriteTextFile(f.outside + "/secret.txt", "secret");
  // Each script's handle is left open and reported as it unloads.
  const auto leftOver = [this] {
    // The leak report has to run while the old script is still loaded. The log is then cleared so
    // that the next round cannot match this round's line.
    ReportLeakedHandles(mCompiler, "Test");
    EXPECT_TRUE(LoggedPart("leaked 1 CURL handles"));
    script_test::LoggedErrors().clear();
    DisposeScript();
    NewScript();
  };
  EXPECT_EQ(Run("on main(url)\n let ch = Curl_Init(\"file://" + f.outside + "/secret.txt\")\n return Curl_Exec(ch)\nend\n"),
            "");
  // Code 1 is libcurl's unsupported protocol. The transfer fails with an empty body and a log
  // line, not with a script error.
  EXPECT_TRUE(LoggedPart("[ERROR] CURL error 1: "));
  leftOver();
  // The cookie jar path is refused when the option is set, before any transfer could write to it.
  EXPECT_EQ(Run("on main(url)\n let ch = Curl_Init(url)\n Curl_SetOpt(ch, CURLOPT_COOKIEJAR, \"" + f.outside +
                "/jar.txt\")\nend\n"),
            "error 24");
  leftOver();
  EXPECT_EQ(Run("on main(url)\n let ch = Curl_Init(url)\n Curl_SetOpt(ch, CURLOPT_HTTPPOST, CreateArray(1, \"a\"))\nend\n"),
            "error 17");
  leftOver();
}

// The script's main tries to close the handle while the transfer is pending and gets error 66, so
// the handle survives for the completion handler, which closes it successfully.
TEST_F(CurlBuiltinsTest, AsyncTransfersCallTheCompletionHandlerOnTheMainThread) {
  const std::string source =
      "property outcome = \"\"\n"
      "on done(code, ch, body, headers)\n"
      " let outcome = code + \"|\" + body + \"|\" + headers\n"
      " Curl_Close(ch)\n"
      "end\n"
      "on report\n return outcome\nend\n"
      "on main(url)\n"
      " let ch = Curl_Init(url)\n"
      " Curl_AsyncExec(ch, \"done\")\n"
      " return Curl_Close(ch)\n"
      "end\n";
  // Closing a running transfer is refused.
  EXPECT_EQ(Run(source), "error 66");
  ASSERT_TRUE(WaitForCurlTransfers(std::chrono::seconds(20)));
  // The completion handler can return nothing to the test, so it leaves its arguments in a script
  // property that a second call reads back.
  const std::string outcome = Call("report");
  EXPECT_EQ(outcome.rfind("0|GET /hello\n", 0), 0u) << outcome;
  EXPECT_NE(outcome.find("|HTTP/1.1 200 OK\r\n"), std::string::npos);
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kCurl), 0u);
}

// The script has no handler named done, yet the write handler is what gets refused. Error 66 also
// stands for closing a running transfer, so the log line tells the two apart.
TEST_F(CurlBuiltinsTest, AsyncRefusesScriptCallbacksAndFileTargets) {
  EXPECT_EQ(Run("on w(t, x)\nend\non main(url)\n let ch = Curl_Init(url)\n Curl_SetOpt(ch, CURLOPT_WRITEFUNCTION, \"w\")\n"
                " Curl_AsyncExec(ch, \"done\")\nend\n"),
            "error 66");
  EXPECT_TRUE(LoggedPart("[ERROR] cannot use custom callbacks with async curl request"));
}

TEST_F(CurlBuiltinsTest, AScriptUnloadedDuringATransferIsNeverCalledBack) {
  EXPECT_EQ(Run("on done(code, ch, body, headers)\n let x = 1\nend\n"
                "on main(url)\n let ch = Curl_Init(url)\n Curl_AsyncExec(ch, \"done\")\nend\n",
                "/slow"),
            "1");
  ReportLeakedHandles(mCompiler, "Test");
  EXPECT_TRUE(LoggedPart("[ERROR] Script 'Test' unloaded while async curl operation still running"));
  // The handle outlives its script while the transfer runs; it is released only when the
  // completion is processed by the wait below.
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kCurl), 1u);
  ASSERT_TRUE(WaitForCurlTransfers(std::chrono::seconds(20)));
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kCurl), 0u);
}

// Both servers are reached as localhost with certificates from the same test authority, so only
// the certificate's name decides the outcome. Run is not used because it passes the plain URL of
// the fixture's own server.
TEST_F(CurlBuiltinsTest, HttpsVerifiesThePeerNameUnderTheTrustedAuthority) {
  http_test::TestAuthority authority;
  ASSERT_TRUE(authority.made);
  HttpTestServer local = HttpTestServer::Echo(authority.Path("local.pem"), authority.Path("local.key"));
  HttpTestServer other = HttpTestServer::Echo(authority.Path("other.pem"), authority.Path("other.key"));
  SetTrustedCAFile(authority.Path("ca.pem"));
  const std::string source =
      "on main(url)\n let ch = Curl_Init(url)\n let body = Curl_Exec(ch)\n"
      " return Curl_GetInfo(ch, CURLINFO_RESPONSE_CODE) + \"|\" + body\nend\n";
  ASSERT_EQ(Compile(source), "");
  std::vector<ScriptValue> arguments;
  arguments.push_back(Text(local.URL("localhost", "/tls", true)));
  EXPECT_EQ(Call("main", std::move(arguments)).rfind("200|GET /tls\n", 0), 0u);
  arguments.clear();
  arguments.push_back(Text(other.URL("localhost", "/tls", true)));
  // The handshake fails before any HTTP response, so the response code stays 0 and the body is
  // empty. Code 60 is libcurl's failed peer verification.
  EXPECT_EQ(Call("main", std::move(arguments)), "0|");
  EXPECT_TRUE(LoggedPart("[ERROR] CURL error 60: "));
  ReportLeakedHandles(mCompiler, "Test");
}

TEST_F(CurlBuiltinsTest, NoRemoteModeRefusesHandlesAndInformationNeedsNone) {
  gNoRemoteMode = true;
  // A failed EXPECT lets the test go on, so the flag is reset on the next line even then; an
  // ASSERT here could leave it set for later tests.
  EXPECT_EQ(Run("on main(url)\n return Curl_Init(url)\nend\n"), "error 24");
  gNoRemoteMode = false;
  DisposeScript();
  NewScript();
  // With handle 0, Curl_GetInfo answers libcurl's version whatever information is asked for, and
  // Curl_StrError without an argument answers "No error".
  EXPECT_EQ(Run("on main(url)\n return Curl_GetInfo(0, CURLINFO_RESPONSE_CODE) + \"|\" + Curl_StrError()\nend\n"),
            std::string(curl_version_info(CURLVERSION_NOW)->version) + "|No error");
}

}  // namespace
