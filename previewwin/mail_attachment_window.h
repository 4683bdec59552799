// CMailForm: the "Mail Attachment" window (FORM 12000 "F_MAIL") in which the user addresses
// the e-mail of a preview when no mail script handler prepares it: the recipients, the
// subject, the message text (when mail goes through SMTP) and a line that says how the
// mail will leave. Subjects can be saved and picked again from the menu beside the
// subject (saved_texts.h). Addresses typed are completed from the names' addresses as they are
// typed; a comma or semicolon takes the suggestion. Send is enabled only with a subject and a recipient holding "@" when
// mail goes through SMTP. The window keeps its result in the process-wide mail values,
// which the next e-mail starts from. Main thread only.
#pragma once

#include <cstdint>

#include "output/spool_mail.h"
#include "ui/framework/form.h"

class CXEditText;

constexpr std::int16_t kMailAttachmentForm = 12000;

class CMailForm : public CForm {
 public:
  enum Item : std::int16_t {
    kTabs = 1, kSendToLabel, kSubject, kRecipients, kSubjectLabel, kSend, kCancel, kInsert, kNames, kContact,
    kBlurb, kMessage, kBlurb2, kExternal, kMessageLabel, kSizeMark, kContact1, kRoute, kPin, kPinMenu,
  };
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  // "," or ";" typed into the recipients takes the suggestion selected there first.
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void AdjustControls() override;
  void After() override;

 private:
  // The saved-subjects menu of the button beside the subject: saves the subject typed, or
  // puts a saved one into the field.
  void ChooseSavedSubject();

  SpoolMail* mMail = nullptr;
  bool mSmtp = false;
};

// The recipients, subject and bodies the last Mail Attachment window left (recipients
// "null" when none were given).
SpoolMail CurrentMailValues();
// Completes the word at the caret of an address field from the names' addresses (when the
// preference to complete them is on), selecting the part not typed.
void CompleteAddressAtCaret(CXEditText& field);
// Runs the window on mail; true (mail filled in and kept as the current values) when Send
// was pressed.
bool RunMailAttachmentWindow(SpoolMail& mail);
