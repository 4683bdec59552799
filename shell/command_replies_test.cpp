#include "shell/command_replies.h"
#include "shell/shell_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "foundation/log.h"
#include "platform/testing/run_tool.h"

namespace {

using shell_test::Contents;

// Replies written to two temporary files, read back whole.
class RepliesTest : public testing::Test {
 protected:
  void TearDown() override {
    std::fclose(mOut);
    std::fclose(mErr);
  }
  std::string Out() { return Contents(mOut); }
  std::string Err() { return Contents(mErr); }

  std::FILE* mOut = std::tmpfile();
  std::FILE* mErr = std::tmpfile();
};

// What one form writes for a successful "version", then an empty success, then the end of
// the stream.
std::string VersionReplies(ReplyForm form, std::string* errors = nullptr) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  {
    CommandReplies replies(form, out, err);
    replies.Reply("version", true, "", "9.2.3");
    replies.CloseCommandStream();
  }
  std::string written = Contents(out);
  if (errors) *errors = Contents(err);
  std::fclose(out);
  std::fclose(err);
  return written;
}

TEST(RepliesFormsTest, VersionInTheThreeForms) {
  EXPECT_EQ(VersionReplies(ReplyForm::kXML),
            "<?xml version=\"1.0\"?>\n<commandstream>\n\t<command name=\"version\">\n\t\t<status>OK</status>\n"
            "\t\t<result>9.2.3</result>\n\t</command>\n</commandstream>\n");
  EXPECT_EQ(VersionReplies(ReplyForm::kHeader), "Status: OK\r\nContent-Length: 5\r\n\r\n9.2.3");
  std::string errors;
  EXPECT_EQ(VersionReplies(ReplyForm::kPlain, &errors), "9.2.3\n");
  EXPECT_EQ(errors, "");
}

TEST_F(RepliesTest, AnEmptySuccessIsSilentOnlyInThePlainForm) {
  CommandReplies plain(ReplyForm::kPlain, mOut, mErr);
  plain.Reply("close", true, "", "");
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(Err(), "");
}

TEST_F(RepliesTest, FailuresCarryTheLastLoggedMessageOnce) {
  CommandReplies header(ReplyForm::kHeader, mOut, mErr);
  LogMessage("[ERROR] unmatched param delimiter");
  header.Reply("open", false, "malformed command", "");
  header.Reply("open", false, "Open failed", "");
  LogMessage("[INFO] note");
  header.Reply("open", true, "", "");
  header.Reply("open", false, "Open failed", "");
  EXPECT_EQ(Out(),
            "Status: Fail\r\nError: malformed command\r\nDiagnostic: unmatched param delimiter\r\n\r\n"
            "Status: Fail\r\nError: Open failed\r\n\r\n"
            "Status: OK\r\n\r\n"
            "Status: Fail\r\nError: Open failed\r\n\r\n");
}

TEST_F(RepliesTest, PlainFailuresGoToStandardError) {
  CommandReplies plain(ReplyForm::kPlain, mOut, mErr);
  plain.Reply("Version", false, "Unknown command", "");
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(Err(), "[FAIL] Unknown command\n");
}

TEST_F(RepliesTest, XMLEscapesShortResultsAndWrapsLongOnesInCData) {
  const std::string hundred(100, 'a');
  const std::string longWithEnd = std::string(98, 'b') + "]]>" + "<&>";
  {
    CommandReplies xml(ReplyForm::kXML, mOut, mErr);
    LogMessage("[ERROR] why");
    xml.Reply("evaluate", false, "a<b & \"c\"", "");
    xml.Reply("evaluate", true, "", hundred);
    xml.Reply("evaluate", true, "", longWithEnd);
    xml.Reply("", true, "", "line\none\ttab");
    xml.ReplyWithFile("export", "/tmp/out.pdf");
    xml.CloseCommandStream();
  }
  const std::string out = Out();
  EXPECT_NE(out.find("\t\t<status>Fail</status>\n\t\t<error>a&lt;b &amp; &quot;c&quot;</error>\n"
                     "\t\t<diagnostic>why</diagnostic>\n"),
            std::string::npos);
  EXPECT_NE(out.find("<result>" + hundred + "</result>"), std::string::npos);
  EXPECT_NE(out.find("<result><![CDATA[" + std::string(98, 'b') + "]]]]><![CDATA[><&>]]></result>"), std::string::npos);
  EXPECT_NE(out.find("\t<command>\n\t\t<status>OK</status>\n\t\t<result>line&#10;one&#9;tab</result>"),
            std::string::npos);
  EXPECT_NE(out.find("<result></result>\n\t\t<output>/tmp/out.pdf</output>\n\t\t<mimetype>application/pdf</mimetype>"),
            std::string::npos);
  if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  EXPECT_TRUE(RunOracle({"xmllint", "--noout", WriteOracleInput("replies.xml", out)}).has_value()) << out;
}

TEST_F(RepliesTest, FileRepliesInHeaderAndPlainForms) {
  {
    CommandReplies header(ReplyForm::kHeader, mOut, mErr);
    header.ReplyWithFile("export", "/tmp/a.csv");
    header.ReplyWithFile("export", "");
  }
  EXPECT_EQ(Out(), "Status: OK\r\nContent-Length: 10\r\n\r\n/tmp/a.csvStatus: OK\r\n\r\n");
}

TEST(MimeTypeForPathTest, ByEndingCaseSensitively) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.pdf", "application/pdf"}, {"a.html", "text/html"}, {"a.xml", "text/xml"}, {"a.jpg", "image/jpeg"},
      {"a.png", "image/png"},       {"a.PDF", "text/plain"}, {"pdf", "text/plain"}, {"a.txt", "text/plain"},
  };
  for (const auto& [path, type] : cases) EXPECT_STREQ(MimeTypeForPath(path), type) << path;
}

}  // namespace
