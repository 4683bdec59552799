// E-mail of a spool job by job against a loopback SMTP server: one message per recipient
// with its own PDF, jobs without a recipient skipped, and "Stop" after a failure ending the
// run.
#include "output/spool_mail.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "output/canvas.h"
#include "output/mail_sending.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/book_document_test_util.h"
#include "output/mail_test_util.h"
#include "output/spool_file.h"
#include "platform/ui_port.h"
#include "storage/xml_writer.h"

namespace {

using smtp_test::DescribeMessage;

constexpr Rect kLetter{0, 0, 612, 792};

// A spool of one page per job; each job's x_meta text as given ("" for none).
Owned<CSpoolFile> SpoolOfJobs(const std::vector<std::string>& metas) {
  Owned<CSpoolFile> spool = MakeSpoolFileSpec(nullptr);
  MCanvas canvas;
  canvas.BeginSpoolDocument(kLetter, kLetter, std::make_unique<XMLWriter>(spool.get()));
  for (std::size_t k = 0; k < metas.size(); ++k) {
    if (k == 0) spool->RecordFirstPageStart();
    canvas.BeginCanvasPage();
    canvas.CreateFont("Arial", 12, 0);
    const std::string text = "Statement " + std::to_string(k + 1);
    canvas.DrawText(text.c_str(), std::int16_t(text.size()), Rect{72, 72, 400, 100}, kAlignLeft);
    const std::string meta = metas[k] + "eject:";
    canvas.SpoolWriter()->WriteText("x_meta", meta.data(), std::int32_t(meta.size()));
    canvas.EndCanvasPage();
    spool->RecordPageEnd();
  }
  canvas.EndCanvasOutput();
  spool->Flush();
  return spool;
}

class SpoolMailTest : public mail_test::MailServerTest {
 protected:
  void SetUp() override {
    MailServerTest::SetUp();
    StartServer("");
  }
  SpoolMailResult Mail(const std::vector<std::string>& metas) {
    Owned<CSpoolFile> spool = SpoolOfJobs(metas);
    EXPECT_EQ(spool->IndexSpoolPages(), noErr);
    SpoolMail mail;
    mail.subject = "Your statement";
    mail.text = "Statement attached.";
    const SpoolMailResult result = EmailSpoolPages(*spool, "Statements @ 1/2/26 10:00", kLetter, kLetter, 1.0f, mail);
    spool->Delete();
    return result;
  }

};

TEST_F(SpoolMailTest, EachJobGoesToItsOwnRecipientWithItsOwnPDF) {
  const SpoolMailResult result = Mail({"mailto:ann@c.example\njob:Statement ACME\n", "mailto:bob@d.example\n",
                                       "mailto:cy@e.example\njob:Statement CY\n"});
  EXPECT_EQ(result.sent, 3);
  ASSERT_EQ(server->Messages().size(), 3u);
  // A job without a name is named after the title, "Statements (n).pdf" while a file of
  // that name is kept in the temporary folder.
  const char* expected[][2] = {{"ann@c.example", "Statement ACME\\.pdf"},
                               {"bob@d.example", "Statements( \\([0-9]+\\))?\\.pdf"},
                               {"cy@e.example", "Statement CY\\.pdf"}};
  for (int n = 1; n <= 3; ++n) {
    const std::string description = DescribeMessage(server->MessagePath(n));
    EXPECT_NE(description.find(std::string("To: ") + expected[n - 1][0] + "\n"), std::string::npos) << description;
    EXPECT_TRUE(std::regex_search(description,
                                  std::regex(std::string("Attachment: ") + expected[n - 1][1] + " application/pdf")))
        << description;
    EXPECT_NE(description.find("Subject: Your statement"), std::string::npos);
  }
}

TEST_F(SpoolMailTest, AJobWithoutARecipientIsSkippedAndTheOthersGo) {
  const SpoolMailResult result = Mail({"mailto:ann@c.example\n", "job:No address\n", "mailto:cy@e.example\n"});
  EXPECT_EQ(result.sent, 2);
  EXPECT_EQ(result.unaddressed, 1);
  EXPECT_EQ(log.Count("[ERROR] the spool file didn't contain recipient information"), 1);
  EXPECT_EQ(server->Messages().size(), 2u);
}

TEST_F(SpoolMailTest, StopAfterAFailedJobSendsNoLaterJob) {
  const std::vector<std::string> jobs = {"mailto:refused@c.example\n", "mailto:bob@d.example\n",
                                         "mailto:cy@e.example\n"};
  TheHeadlessUIPort().QueueAnswer(2);  // Stop
  SpoolMailResult result = Mail(jobs);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(result.sent, 0);
  EXPECT_EQ(server->Messages().size(), 0u);
  result = Mail(jobs);  // Continue: the later jobs go
  EXPECT_FALSE(result.stopped);
  EXPECT_EQ(result.sent, 2);
  EXPECT_EQ(server->Messages().size(), 2u);
}

TEST(MailAttachmentNameTest, PreviewTitlesBecomeFileNames) {
  const struct {
    const char* title;
    const char* name;
  } cases[] = {
      {"Sales @ 1/2/26 10:00", "Sales"},
      {"@home", "@home"},
      {"a@b", "a@b"},
      {"Profit/Loss: Q1 [draft] ", "Profit-Loss- Q1 -draft-"},
      {"Caf\xC3\xA9", "Caf--"},
  };
  for (const auto& c : cases) EXPECT_EQ(MailAttachmentBaseName(c.title), c.name) << c.title;
}

}  // namespace

namespace {

class MailNameTableTest : public book_test::BookDocumentTest {};

// A job's texts see its transaction's fields and its name's.
TEST_F(MailNameTableTest, JobsExpandAgainstTheirTransactionOrName) {
  book_test::AddName("ACME", "Acme Limited", 20, false, 0, 0);
  book_test::AddTransaction("INV7", 202, {{"1000", 10}});
  Owned<CSelection> transactions(NewSelection(kTransactionTable));
  transactions->SelectAll();
  ASSERT_EQ(transactions->Count(), 1);
  transactions->LoadRecordAt(0, nullptr);
  const std::uint32_t sequence = transactions->CurrentSequenceNumber();
  {
    MailNameTable names(sequence, "");
    EXPECT_EQ(ExpandTemplateText("Invoice <<Transaction.OurRef>>", names.Table(), false), "Invoice INV7");
  }
  {
    MailNameTable names(0, "ACME");
    EXPECT_EQ(ExpandTemplateText("Statement for <<Name.Name>>", names.Table(), false), "Statement for Acme Limited");
  }
  MailNameTable none(0, "NOBODY");
  EXPECT_EQ(ExpandTemplateText("<<\"plain\">>", none.Table(), false), "plain");
}

}  // namespace
