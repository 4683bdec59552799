// CMailForm: the "Mail Attachment" window (FORM 12000 "F_MAIL") in which the user addresses
// the e-mail of a preview when no mail script handler prepares it: the recipients, the
// subject, the message text (when mail goes through SMTP) and a line that says how the
// mail will leave. When the caller can address each name on its own (SpoolMail's
// separatePossible), the tabs "Send Batch" and "Separate Emails" choose between the
// recipients typed and one message per name at the chosen contact; the choice is the
// document-wide preference. The push-pin beside the subject keeps the subject for the next
// mail. Beside the recipients sits the list of names: "<< Insert" (or a double
// click on a name) puts the highlighted names' addresses under the chosen contact (contact
// 1, contact 2 or a contact role, kept in the document as its preferred contact role) into
// the recipients. Subjects can be saved and picked again from the menu beside the subject,
// whose second entry edits them (saved_messages_list.h). Addresses typed are completed from
// the names' addresses as they are typed; a comma or semicolon takes the suggestion. Send
// is enabled only with a subject and a recipient holding "@" when mail goes through SMTP.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "output/spool_mail.h"
#include "records/owned_record.h"
#include "ui/framework/form.h"

class CRecList;
class CXEditText;

constexpr std::int16_t kMailAttachmentForm = 12000;
// The names list's column declaration (code, name, the preferred contact).
constexpr std::int16_t kMailNamesDeclaration = 803;

class CMailForm : public CForm {
 public:
  enum Item : std::int16_t {
    kTabs = 1, kSendToLabel, kSubject, kRecipients, kSubjectLabel, kSend, kCancel, kInsert, kNames, kContact,
    kBlurb, kMessage, kBlurb2, kExternal, kMessageLabel, kSizeMark, kContact1, kRoute, kPin, kPinMenu,
  };
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  // "," or ";" typed into the recipients takes the suggestion selected there first.
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void AdjustControls() override;
  void After() override;

  CRecList* NamesList() const { return mNames; }
  // Puts the addresses of the highlighted names under the address choice into the
  // recipients at the caret, ", " between; names without an address add nothing.
  void InsertHighlightedAddresses();

 private:
  // The saved-subjects menu of the button beside the subject: saves the subject typed,
  // opens the saved subjects' list, or puts a saved one into the field.
  void ChooseSavedSubject();
  // A contact popup chosen: both show it and the address choice follows it.
  void ChooseContact(std::int16_t popup);
  // Whether "Separate Emails" is offered and chosen.
  bool SeparateChosen();
  // Shows the chosen tab's items: the recipients and Insert for a batch, the contact that
  // each name's message goes to for separate e-mails (the names narrowed as the caller
  // says); the names list starts with no name highlighted.
  void ShowTab();

  SpoolMail* mMail = nullptr;
  bool mSmtp = false;
  bool mSeparatePossible = false;
  OwnedRecord mName;
  CRecList* mNames = nullptr;
};

// The entry of the contact popups for an address choice: 0x10000 entry 1, 0x20000 entry
// 2, else the lowest role bit n entry n + 4, none entry 1; and the choice of an entry.
std::int16_t ContactEntryForChoice(std::uint32_t choice);
std::uint32_t ChoiceForContactEntry(std::int16_t entry);
// Completes the word at the caret of an address field from the names' addresses (when the
// preference to complete them is on), selecting the part not typed.
void CompleteAddressAtCaret(CXEditText& field);
// Runs the window on mail; true (mail filled in) when Send was pressed. The composition
// root installs it as the preview's Mail Attachment window (output/mail_values.h).
bool RunMailForm(SpoolMail& mail);
