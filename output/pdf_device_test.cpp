// The PDF device's per-recipient mode against a loopback SMTP server: one PDF and message
// per record with separate e-mails, one for the whole job without, nothing for a record
// whose recipient is "null", and "Stop" after a failed message ending the job.
#include "output/pdf_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/mail_test_util.h"
#include "output/spool_file.h"
#include "platform/testing/run_tool.h"
#include "platform/ui_port.h"

namespace {

using smtp_test::DescribeMessage;

// One full-page form per record; record n is addressed to recipients[n - 1] and titled
// "Statement n".
class AddressedRecords : public MFormPrinter {
 public:
  explicit AddressedRecords(std::vector<std::string> recipients) : mRecipients(std::move(recipients)) {
    formWidth = 500;
    formHeight = 700;
  }
  bool MoreToPrint() override { return needsFirstRecord ? !mRecipients.empty() : mRecord <= Count(); }
  void NextRecord() override { ++mRecord; }
  void StartRecord() override {
    copiesLeft = 1;
    if (mRecord <= Count()) recipient = mRecipients[std::size_t(mRecord - 1)];
  }
  void AfterRecord() override {}
  void PrintCell(MCanvas& canvas) override {
    canvas.CreateFont("Arial", 12, 0);
    const std::string text = "Statement " + std::to_string(mRecord);
    canvas.DrawText(text.c_str(), std::int16_t(text.size()), Rect{4, 4, 400, 24}, kAlignLeft);
    --copiesLeft;
  }
  std::string GetTitle() override { return "Statement " + std::to_string(mRecord); }

 private:
  int Count() const { return int(mRecipients.size()); }
  std::vector<std::string> mRecipients;
  int mRecord = 0;
};

class RecipientPdfTest : public mail_test::MailServerTest {
 protected:
  void SetUp() override {
    MailServerTest::SetUp();
    StartServer("");
  }
  // Runs the device over records addressed so; its result.
  bool Run(CXPDFer& device, const std::vector<std::string>& recipients) {
    AddressedRecords form(recipients);
    device.AttachFormPrinter(&form);
    device.perRecipient = true;
    device.subjectTemplate = "Your statement";
    device.textBody = "Statement attached.";
    return device.RunJob(false, "Statements");
  }
};

TEST_F(RecipientPdfTest, SeparateEmailsGiveEachRecordItsOwnPDFAndMessage) {
  CXPDFer device;
  device.separateEmailsPerRecord = true;
  ASSERT_TRUE(Run(device, {"ann@c.example", "null", "cy@e.example"}));
  EXPECT_EQ(device.messagesSent, 2);
  ASSERT_EQ(server->Messages().size(), 2u);
  // Named after the record's title ("Statement 1 (n).pdf" while an earlier one is kept).
  const char* expected[][2] = {{"ann@c.example", "Statement 1"}, {"cy@e.example", "Statement 3"}};
  for (int n = 1; n <= 2; ++n) {
    const std::string description = DescribeMessage(server->MessagePath(n));
    EXPECT_NE(description.find(std::string("To: ") + expected[n - 1][0] + "\n"), std::string::npos) << description;
    EXPECT_NE(description.find(std::string("Attachment: ") + expected[n - 1][1]), std::string::npos) << description;
    EXPECT_NE(description.find(".pdf application/pdf"), std::string::npos) << description;
    EXPECT_NE(description.find("Subject: Your statement\n"), std::string::npos) << description;
  }
}

TEST_F(RecipientPdfTest, WithoutSeparateEmailsTheJobIsOneMessage) {
  CXPDFer device;
  AddressedRecords form({"ann@c.example", "ann@c.example"});
  form.recipient = "ann@c.example";
  device.AttachFormPrinter(&form);
  device.perRecipient = true;
  ASSERT_TRUE(device.RunJob(false, "Statements"));
  ASSERT_EQ(server->Messages().size(), 1u);
  const std::string description = DescribeMessage(server->MessagePath(1));
  EXPECT_NE(description.find("Attachment: Statements"), std::string::npos) << description;
  EXPECT_NE(description.find(".pdf application/pdf"), std::string::npos) << description;
}

TEST_F(RecipientPdfTest, StopAfterAFailedMessageEndsTheJob) {
  CXPDFer device;
  device.separateEmailsPerRecord = true;
  TheHeadlessUIPort().QueueAnswer(2);  // Stop
  EXPECT_FALSE(Run(device, {"refused@c.example", "bob@d.example", "cy@e.example"}));
  EXPECT_TRUE(device.aborted);
  EXPECT_EQ(device.messagesSent, 0);
  EXPECT_TRUE(server->Messages().empty());
  EXPECT_EQ(server->CountEvents("connect"), 1);
}

}  // namespace
