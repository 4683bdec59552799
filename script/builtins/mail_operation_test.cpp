// The script function Mail: what it hands the installed sender, and what it sends nothing
// for.
#include "script/builtins/mail_operation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/builtins/builtin_test_util.h"
#include "storage/file_test_util.h"

namespace {

// Capture is a plain function pointer and can hold no state, so what it received and what it
// should answer live in globals that SetUp resets before each test.
std::vector<MailRequest> gSent;
bool gAnswer = true;

bool Capture(const MailRequest& request) {
  gSent.push_back(request);
  return gAnswer;
}

class MailBuiltinTest : public builtin_test::BuiltinTest {
 protected:
  void SetUp() override {
    builtin_test::BuiltinTest::SetUp();
    gSent.clear();
    gAnswer = true;
    SetMailOperation(&Capture);
  }
  void TearDown() override {
    // Taking Capture out again keeps later tests in the same process from recording into gSent.
    SetMailOperation(nullptr);
    builtin_test::BuiltinTest::TearDown();
  }
  LogRecorder mLog;
};

TEST_F(MailBuiltinTest, TheMessageGoesToTheSenderAndItsAnswerIsTheResult) {
  EXPECT_EQ(Number("Mail(\"ann@c.example\", \"Sales\", \"The report.\", \"Sales.pdf\", \"/tmp/x.pdf\")"), 1);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0].to, "ann@c.example");
  EXPECT_EQ(gSent[0].subject, "Sales");
  EXPECT_EQ(gSent[0].text, "The report.");
  EXPECT_EQ(gSent[0].attachmentName, "Sales.pdf");
  EXPECT_EQ(gSent[0].attachmentPath, "/tmp/x.pdf");
  // A refusing sender still receives the message, so the result becomes 0 while gSent grows to
  // two.
  gAnswer = false;
  EXPECT_EQ(Number("Mail(\"ann@c.example\", \"Sales\", \"Text only\")"), 0);
  ASSERT_EQ(gSent.size(), 2u);
  EXPECT_EQ(gSent[1].attachmentPath, "");
}

TEST_F(MailBuiltinTest, NothingIsSentForAnErrorTextOrWithoutASender) {
  // The attachment path holds an error text, as a failed report would return it; the call gives 0
  // and logs the failure without reaching Capture.
  EXPECT_EQ(Number("Mail(\"ann@c.example\", \"Sales\", \"x\", \"Sales.pdf\", \"[ERROR] report not found\")"), 0);
  EXPECT_TRUE(gSent.empty());
  bool alerted = false;
  for (const std::string& line : mLog.lines())
    alerted = alerted || line.find("Error attempting to send email with attachment from script") != std::string::npos;
  EXPECT_TRUE(alerted);
  EXPECT_EQ(Error("Mail(\"ann@c.example\", \"Sales\")"), 6);
  // With no sender installed the call still raises no script error; it simply answers 0.
  SetMailOperation(nullptr);
  EXPECT_EQ(Number("Mail(\"ann@c.example\", \"Sales\", \"x\")"), 0);
  EXPECT_TRUE(gSent.empty());
}

}  // namespace
