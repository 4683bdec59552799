// The Mail Attachment window on the headless host: with mail not set up to go through SMTP
// it says so, hides the message and sends with an empty subject; Send keeps the typed
// recipients (and the subject while its pin is in) as the mail values the next e-mail
// starts from; Cancel changes nothing. Where each name can have a message of its own, the
// Separate Emails tab addresses every name at its chosen contact.
#include "dialogs/mail_attachment_window.h"

#include <gtest/gtest.h>

#include "controls/edit_text.h"
#include "controls/form_items.h"
#include "controls/icon_pane.h"
#include "controls/popup.h"
#include "controls/tab_control.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "dialogs/list_test_books.h"
#include "dialogs/rec_list.h"
#include "output/mail_values.h"
#include "output/name_email_addresses.h"
#include "output/saved_texts.h"
#include "records/selection.h"
#include "ui/framework/pane.h"
#include "ui/framework/framework_test_fixture.h"

class MailAttachmentWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    InstallMailAttachmentWindow(&RunMailForm);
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

namespace {

CTabControl& Tabs(CMailForm& form) { return dynamic_cast<CTabControl&>(*form.GetPane(CMailForm::kTabs)); }
CXIconPane& Pin(CMailForm& form) { return dynamic_cast<CXIconPane&>(*form.GetPane(CMailForm::kPin)); }

}  // namespace

TEST_F(MailAttachmentWindowTest, SendKeepsTheAddressesAndCancelChangesNothing) {
  mail.subject = "Statements";
  EXPECT_TRUE(Run(
      [](CMailForm& form) {
        EXPECT_EQ(Tabs(form).ChoiceCount(), 1);
        EXPECT_EQ(Tabs(form).GetTabText(1), "Address Email...");
        EXPECT_EQ(form.GetTextString(CMailForm::kSubject), "Statements");
        EXPECT_EQ(form.GetTextString(CMailForm::kRecipients), "") << "\"null\" shows as no recipients";
        EXPECT_NE(form.GetTextString(CMailForm::kRoute).find("not set up"), std::string::npos);
        EXPECT_FALSE(form.GetPane(CMailForm::kMessage)->shown) << "no message without SMTP";
        EXPECT_FALSE(form.GetPane(CMailForm::kNames)->shown) << "no names without a document";
        form.SetTextString(CMailForm::kSubject, "");
        form.ItemHit(CMailForm::kSubject);
        EXPECT_TRUE(form.GetPane(CMailForm::kSend)->active) << "without SMTP Send needs no subject";
        form.SetTextString(CMailForm::kRecipients, "ann@example.com, bo@example.com");
        form.SetTextString(CMailForm::kSubject, "March statements");
        form.ItemHit(CMailForm::kSubject);
        // The pin, out and usable once the subject is edited, pushed in.
        EXPECT_EQ(Pin(form).state, 0);
        EXPECT_TRUE(Pin(form).Enabled());
        Pin(form).SetValue(1);
        form.HitDefaultButton();
      },
      VK_SHIFT));
  EXPECT_EQ(mail.recipients, "ann@example.com, bo@example.com");
  EXPECT_EQ(mail.subject, "March statements");
  EXPECT_EQ(CurrentMailValues().subject, "March statements");
  EXPECT_FALSE(mail.separate);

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

// The pin shows whether the last subject is kept and is disabled until the subject is
// edited; an edited subject sent with the pin out is not kept for the next mail.
TEST_F(MailAttachmentWindowTest, ASubjectSentWithThePinOutIsNotKept) {
  SetRememberMailSubject(true);
  mail.subject = "Kept";
  EXPECT_TRUE(Run(
      [](CMailForm& form) {
        EXPECT_TRUE(form.GetPane(CMailForm::kPin)->shown);
        EXPECT_EQ(Pin(form).state, 1);
        EXPECT_FALSE(Pin(form).Enabled());
        form.HitDefaultButton();
      },
      VK_SHIFT));
  EXPECT_EQ(CurrentMailValues().subject, "Kept") << "sent unedited with the pin in";
  EXPECT_TRUE(Run(
      [](CMailForm& form) {
        form.SetTextString(CMailForm::kSubject, "Once only");
        form.ItemHit(CMailForm::kSubject);
        EXPECT_EQ(Pin(form).state, 0) << "editing pushes the pin out";
        form.HitDefaultButton();
      },
      VK_SHIFT));
  EXPECT_EQ(mail.subject, "Once only") << "this mail still has its subject";
  EXPECT_EQ(CurrentMailValues().subject, "");
  EXPECT_FALSE(RememberMailSubject());
}

// On the sample: the names' addresses are collected, each followed by a carriage return,
// and the recipients field completes the word typed from them; a comma takes the
// suggestion and goes after it with a blank.
class MailAddressCompletionTest : public MailAttachmentWindowTest {
 protected:
  void SetUp() override {
    books.SetUp();
    if (HasFatalFailure()) return;
    MailAttachmentWindowTest::SetUp();
  }
  void TearDown() override {
    MailAttachmentWindowTest::TearDown();
    books.TearDown();
  }
  list_test::SampleBooks books;
};

TEST_F(MailAddressCompletionTest, TheRecipientsCompleteFromTheNamesAddresses) {
  const std::string& addresses = NameEmailAddresses();
  EXPECT_NE(addresses.find("meera@alpinehardware.example\rtom@baysidebuilders.example\r"), std::string::npos)
      << addresses;
  ASSERT_FALSE(addresses.empty());
  EXPECT_EQ(addresses.back(), '\r');
  const PrefKeyInfo* completing = FindPrefKey(MakeFourCharCode("auCe"));
  ASSERT_NE(completing, nullptr);
  gGlobal->Preferences()[completing->offset] = 1;
  EXPECT_TRUE(Run(
      [](CMailForm& form) {
        auto* field = dynamic_cast<CXEditText*>(form.GetPane(CMailForm::kRecipients));
        ASSERT_NE(field, nullptr);
        form.SelectItem(CMailForm::kRecipients);
        field->SetText("ann@example.com, TO");
        field->SetSelection(19, 19);
        form.ItemHit(CMailForm::kRecipients);
        EXPECT_EQ(field->GetText(), "ann@example.com, tom@baysidebuilders.example");
        std::int32_t start = 0, end = 0;
        field->GetSelection(start, end);
        EXPECT_EQ(start, 19) << "what was not typed stays selected";
        EXPECT_EQ(end, 44);
        form.DoKeyDown(',', CMachineEvent{});
        EXPECT_EQ(field->GetText(), "ann@example.com, tom@baysidebuilders.example, ");
        form.HitDefaultButton();
      },
      VK_SHIFT));
  EXPECT_EQ(mail.recipients, "ann@example.com, tom@baysidebuilders.example, ");
}

// The menu beside the subject saves the subject typed as a Message record of kind -3 and
// puts a saved subject back into the field; with an empty subject Save is disabled.
TEST_F(MailAddressCompletionTest, SubjectsAreSavedAndPickedAgainFromTheMenu) {
  EXPECT_EQ(SavedTextsMenuItems(kSavedMailSubject, true, true, false, {"A;b", "(c"}),
            "(Save This Subject;(Edit Saved Subjects...;(-;A,b; (c");
  EXPECT_EQ(SavedTextsMenuItems(kSavedFormMessage, false, false, true, {}),
            "(Save This Message;Edit Saved Messages...;(-");
  EXPECT_FALSE(Run(
      [&](CMailForm& form) {
        EXPECT_TRUE(form.GetPane(CMailForm::kPinMenu)->shown);
        form.SetTextString(CMailForm::kSubject, "March statements");
        host.Key(VK_DOWN, 0, 10);
        host.Key(VK_RETURN, '\r', 10);
        form.ItemHit(CMailForm::kPinMenu);  // Save This Subject
        EXPECT_EQ(SavedTexts(kSavedMailSubject), std::vector<std::string>{"March statements"});
        EXPECT_TRUE(SavedTexts(kSavedFormMessage).empty()) << "a subject is no form message";
        form.SetTextString(CMailForm::kSubject, "");
        host.Key(VK_DOWN, 0, 10);  // Edit Saved Subjects..., then past the separator the saved subject
        host.Key(VK_DOWN, 0, 10);
        host.Key(VK_RETURN, '\r', 10);
        form.ItemHit(CMailForm::kPinMenu);
        EXPECT_EQ(form.GetTextString(CMailForm::kSubject), "March statements");
        form.CancelAndClose();
      },
      VK_SHIFT));
}

TEST(MailContactChoiceTest, PopupEntriesAndAddressChoicesMatch) {
  struct Case {
    std::uint32_t choice;
    std::int16_t entry;
  } cases[] = {{0x10000, 1}, {0x20000, 2}, {1, 4}, {1u << 15, 19}, {0x8 | 0x4, 6}, {0, 1}};
  for (const Case& c : cases) EXPECT_EQ(ContactEntryForChoice(c.choice), c.entry) << std::hex << c.choice;
  for (std::int16_t entry : {1, 2, 4, 9, 19}) EXPECT_EQ(ContactEntryForChoice(ChoiceForContactEntry(entry)), entry);
  EXPECT_EQ(ChoiceForContactEntry(3), 0x10000u) << "the separator picks no role";
}

namespace {

// Highlights the rows of the names list whose code (the first column) is one of codes.
void HighlightNames(CMailForm& form, const std::vector<std::string>& codes) {
  CRecordList& list = *form.NamesList()->list;
  bool first = true;
  for (std::int32_t row = 0; row < list.Rows(); ++row)
    for (const std::string& code : codes)
      if (list.GetText(row, 0) == code) {
        list.selection.SelectRow(row, !first, first);
        first = false;
      }
  form.ItemHit(CMailForm::kNames);
}

}  // namespace

// The names list beside the recipients: Insert puts the highlighted names' addresses under
// the chosen contact at the caret, ", " between; a contact without an address adds nothing;
// the choice is kept in the document and both popups show it when the window opens again.
TEST_F(MailAddressCompletionTest, InsertAddsTheHighlightedNamesAddressesForTheChosenContact) {
  EXPECT_TRUE(Run(
      [](CMailForm& form) {
        ASSERT_NE(form.NamesList(), nullptr);
        EXPECT_TRUE(form.GetPane(CMailForm::kNames)->shown);
        EXPECT_TRUE(form.GetPane(CMailForm::kInsert)->shown);
        EXPECT_FALSE(form.GetPane(CMailForm::kContact)->shown) << "the per-name tab is not offered";
        EXPECT_FALSE(form.GetPane(CMailForm::kInsert)->active) << "no name highlighted";
        auto& contact = dynamic_cast<CPopup&>(*form.GetPane(CMailForm::kContact1));
        EXPECT_EQ(contact.GetItemText(4), "Payables") << "the document's roles follow the separator";
        EXPECT_EQ(form.GetPopupItem(CMailForm::kContact1), 1);
        HighlightNames(form, {"ALPINE", "BAYSIDE"});
        EXPECT_TRUE(form.GetPane(CMailForm::kInsert)->active);
        form.ItemHit(CMailForm::kInsert);
        EXPECT_EQ(form.GetTextString(CMailForm::kRecipients),
                  "Meera Patel <meera@alpinehardware.example>, Tom Reid <tom@baysidebuilders.example>");
        form.SetPopupItem(CMailForm::kContact1, 2);
        form.ItemHit(CMailForm::kContact1);
        EXPECT_EQ(form.GetPopupItem(CMailForm::kContact), 2) << "the other popup follows";
        form.ItemHit(CMailForm::kInsert);
        EXPECT_EQ(form.GetTextString(CMailForm::kRecipients),
                  "Meera Patel <meera@alpinehardware.example>, Tom Reid <tom@baysidebuilders.example>")
            << "no second contact has an address";
        form.HitDefaultButton();
      },
      VK_SHIFT));
  EXPECT_EQ(gGlobal->Long(kLongPreferredContactRole), 0x20000);
  EXPECT_FALSE(Run(
      [](CMailForm& form) {
        EXPECT_EQ(form.GetPopupItem(CMailForm::kContact1), 2);
        EXPECT_EQ(form.GetPopupItem(CMailForm::kContact), 2);
        form.CancelAndClose();
      },
      VK_SHIFT));
}

// With a message per name possible the two tabs are offered and the preference chooses the
// one shown first. Separate Emails hides the recipients, shows the contact each name's
// message goes to and the names the caller narrowed to, and sends with no recipients of
// its own; Send Batch brings all names back. The tab chosen becomes the preference.
TEST_F(MailAddressCompletionTest, SeparateEmailsAddressEachNameAtItsContact) {
  gMailFormSeparateAddresses = true;
  mail.separatePossible = true;
  mail.narrowNames = [](CSelection& names) {
    const std::int32_t first = names.SlotAtIndex(1), second = names.SlotAtIndex(2);
    names.Clear();
    names.AddRecordBySlot(first);
    names.AddRecordBySlot(second);
  };
  mail.recipients = "old@example.com";
  std::int32_t allNames = 0;
  EXPECT_TRUE(Run(
      [&](CMailForm& form) {
        ASSERT_NE(form.NamesList(), nullptr);
        EXPECT_EQ(Tabs(form).ChoiceCount(), 2);
        EXPECT_EQ(Tabs(form).GetTabText(1), "Send Batch");
        EXPECT_EQ(Tabs(form).GetValue(), 2) << "the preference chose Separate Emails";
        for (auto item : {CMailForm::kContact, CMailForm::kBlurb}) EXPECT_TRUE(form.GetPane(item)->shown) << item;
        for (auto item : {CMailForm::kRecipients, CMailForm::kInsert, CMailForm::kContact1})
          EXPECT_FALSE(form.GetPane(item)->shown) << item;
        EXPECT_EQ(form.NamesList()->list->Rows(), 2) << "only the names being sent to";
        Tabs(form).SetValue(1);
        form.ItemHit(CMailForm::kTabs);
        EXPECT_TRUE(form.GetPane(CMailForm::kRecipients)->shown);
        EXPECT_FALSE(form.GetPane(CMailForm::kContact)->shown);
        allNames = form.NamesList()->list->Rows();
        Tabs(form).SetValue(2);
        form.ItemHit(CMailForm::kTabs);
        form.SetTextString(CMailForm::kSubject, "Your invoice");
        form.HitDefaultButton();
      },
      VK_SHIFT));
  EXPECT_GT(allNames, 2);
  EXPECT_TRUE(mail.separate);
  EXPECT_EQ(mail.recipients, "null") << "each name's own address is used";
  EXPECT_TRUE(gMailFormSeparateAddresses);

  mail.recipients = "ann@example.com";
  EXPECT_TRUE(Run(
      [](CMailForm& form) {
        Tabs(form).SetValue(1);
        form.ItemHit(CMailForm::kTabs);
        form.HitDefaultButton();
      },
      VK_SHIFT));
  EXPECT_FALSE(mail.separate);
  EXPECT_EQ(mail.recipients, "ann@example.com");
  EXPECT_FALSE(gMailFormSeparateAddresses) << "the batch tab turns the preference off";

  // Without a message per name, one tab; the preference is neither used nor changed.
  gMailFormSeparateAddresses = true;
  mail.separatePossible = false;
  EXPECT_TRUE(Run(
      [](CMailForm& form) {
        EXPECT_EQ(Tabs(form).ChoiceCount(), 1);
        EXPECT_TRUE(form.GetPane(CMailForm::kRecipients)->shown);
        EXPECT_FALSE(form.GetPane(CMailForm::kContact)->shown);
        form.HitDefaultButton();
      },
      VK_SHIFT));
  EXPECT_FALSE(mail.separate);
  EXPECT_TRUE(gMailFormSeparateAddresses);
}
