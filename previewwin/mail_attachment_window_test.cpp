// The Mail Attachment window on the headless host: with mail not set up to go through SMTP
// it says so, hides the message and sends with an empty subject; Send keeps the typed
// recipients and subject as the mail values the next e-mail starts from; Cancel changes
// nothing.
#include "previewwin/mail_attachment_window.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "ui/framework/pane.h"
#include "ui/framework/framework_test_fixture.h"

class MailAttachmentWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
  }
  bool Run(const std::function<void(CMailForm&)>& act, int key) {
    acted = false;
    const bool sent = RunAnswering<CMailForm>(
        [&](CMailForm& form) {
          acted = true;
          act(form);
        },
        key, [&] { return RunMailAttachmentWindow(mail); });
    EXPECT_TRUE(acted) << "the window was not found open";
    return sent;
  }
  bool acted = false;
  SpoolMail mail;
};

TEST_F(MailAttachmentWindowTest, SendKeepsTheAddressesAndCancelChangesNothing) {
  mail.subject = "Statements";
  EXPECT_TRUE(Run(
      [](CMailForm& form) {
        EXPECT_EQ(form.GetTextString(CMailForm::kTabs), "Address Email...");
        EXPECT_EQ(form.GetTextString(CMailForm::kSubject), "Statements");
        EXPECT_EQ(form.GetTextString(CMailForm::kRecipients), "") << "\"null\" shows as no recipients";
        EXPECT_NE(form.GetTextString(CMailForm::kRoute).find("not set up"), std::string::npos);
        EXPECT_FALSE(form.GetPane(CMailForm::kMessage)->shown) << "no message without SMTP";
        EXPECT_FALSE(form.GetPane(CMailForm::kNames)->shown);
        form.SetTextString(CMailForm::kSubject, "");
        form.ItemHit(CMailForm::kSubject);
        EXPECT_TRUE(form.GetPane(CMailForm::kSend)->active) << "without SMTP Send needs no subject";
        form.SetTextString(CMailForm::kRecipients, "ann@example.com, bo@example.com");
        form.SetTextString(CMailForm::kSubject, "March statements");
        form.HitDefaultButton();
      },
      VK_SHIFT));
  EXPECT_EQ(mail.recipients, "ann@example.com, bo@example.com");
  EXPECT_EQ(mail.subject, "March statements");
  EXPECT_EQ(CurrentMailValues().subject, "March statements");

  SpoolMail other;
  other.subject = "Other";
  mail = other;
  EXPECT_FALSE(Run(
      [](CMailForm& form) {
        form.SetTextString(CMailForm::kSubject, "typed");
        form.CancelAndClose();
      },
      VK_SHIFT));
  EXPECT_EQ(mail.subject, "Other");
  EXPECT_EQ(CurrentMailValues().subject, "March statements");
}
