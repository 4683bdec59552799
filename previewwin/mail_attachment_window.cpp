/*
 * Runs a modal form over a SpoolMail the caller owns. Setup copies the mail into the fields,
 * ItemHit and DoKeyDown change them while the user types, and After writes them back into the same
 * object. RunMailAttachmentWindow then keeps a copy in sMail, which CurrentMailValues hands out.
 * Whether mail goes by SMTP is asked once in Setup, so the hidden fields, the state of Send and
 * the text written back agree with each other.
 */
#include "previewwin/mail_attachment_window.h"

#include "controls/edit_text.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "foundation/process_state.h"
#include "output/mail_sending.h"
#include "output/name_email_addresses.h"
#include "output/saved_texts.h"
#include "script/global_value_source.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/popup_menu.h"

namespace {

SpoolMail sMail;
// The reset puts back a default SpoolMail, so nothing of the last window is left in the
// process-wide value.
const ProcessStateReset kResetMail([] { sMail = SpoolMail{}; });

// AdjustControls and After read the recipients with the same limit, so Send is judged on the text
// that is written back.
constexpr std::size_t kMostRecipients = 1999, kMostMessage = 20000;

// The preference that completes addresses as they are typed.
bool CompletingAddresses() {
  // An unknown preference key or a missing gGlobal counts as the preference being off.
  const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode("auCe"));
  return info && gGlobal && gGlobal->Preferences()[info->offset] != 0;
}

}  // namespace

void CompleteAddressAtCaret(CXEditText& field) {
  if (!CompletingAddresses() || !field.IsTypingField()) return;
  const std::string text = field.GetText();
  if (text.empty()) return;
  std::int32_t selStart = 0, selEnd = 0;
  field.GetSelection(selStart, selEnd);
  const WordCompletion completion = CompleteWord(text, static_cast<std::size_t>(selStart), NameEmailAddresses());
  if (!completion.found) return;
  // Counted from the caret read before the selection is moved. The word must not start after the
  // caret, because the subtraction is unsigned.
  const std::size_t typed = static_cast<std::size_t>(selStart) - completion.start;
  // The part not typed stays selected, so that typing on overwrites it.
  field.SetSelection(static_cast<std::int32_t>(completion.start), static_cast<std::int32_t>(completion.end));
  field.InsertText(completion.completion);
  field.editFlags |= kEditModified;
  field.SetSelection(static_cast<std::int32_t>(completion.start + typed),
                     static_cast<std::int32_t>(completion.start + completion.completion.size()));
}

SpoolMail CurrentMailValues() { return sMail; }

// Keeps the pointer, not a copy, so the mail must outlive the form. With a null parameter the
// fields are not filled and After writes nothing back.
void CMailForm::Setup(void* parameter) {
  mMail = static_cast<SpoolMail*>(parameter);
  mSmtp = MailGoesBySmtp();
  // Mail from a preview goes to the addresses typed: one batch, no list of names.
  SetTextString(kTabs, "Address Email...");
  for (Item item : {kInsert, kNames, kContact, kBlurb, kBlurb2, kExternal, kSizeMark, kContact1, kPin})
    HideItem(item);
  if (mMail) {
    SetTextString(kSubject, mMail->subject);
    // The word "null" stands for no recipients in a SpoolMail. It is shown as an empty field, and
    // After turns an empty field back into it.
    SetTextString(kRecipients, mMail->recipients == "null" ? std::string() : mMail->recipients);
    SetTextString(kMessage, mMail->text);
  }
  // Commas and semicolons reach the window, which accepts a suggestion before them.
  if (auto* recipients = dynamic_cast<CXEditText*>(GetPane(kRecipients))) recipients->passThroughKeys = ",;";
  if (!mSmtp) {
    HideItem(kMessage);
    HideItem(kMessageLabel);
  }
  SetTextString(kRoute, MailRouteDescription());
  AdjustControls();
}

// Completion runs before AdjustControls, so an "@" that comes with a suggestion already counts for
// Send.
void CMailForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == kRecipients)
    if (auto* recipients = dynamic_cast<CXEditText*>(GetPane(kRecipients))) CompleteAddressAtCaret(*recipients);
  if (item == kPinMenu) ChooseSavedSubject();
  if (item == kSubject || item == kRecipients) AdjustControls();
}

void CMailForm::ChooseSavedSubject() {
  constexpr std::int16_t kWriteAccess = 32;
  const std::vector<std::string> texts = SavedTexts(kSavedMailSubject);
  const bool mayChange = !readOnly && GlobalValueSource().IsDocumentOpen() && CheckPrivilege(kWriteAccess, true);
  const std::string subject = GetTextString(kSubject);
  const Hmenu menu = NewPopupMenu(0);
  // The saved subjects are edited in their list window, which this program does not have.
  AppendMenuItemsFromString(menu, SavedTextsMenuItems(kSavedMailSubject, subject.empty(), mayChange, false, texts));
  const std::int16_t chosen = PopUpMenuSelect(menu, GetPanePopupPoint(GetPane(kPinMenu)), 0);
  DisposeMenu(menu);
  if (chosen == 1 && mayChange && !subject.empty()) {
    SaveText(kSavedMailSubject, subject);
  } else if (chosen >= 4 && static_cast<std::size_t>(chosen - 4) < texts.size()) {
    SetTextString(kSubject, texts[static_cast<std::size_t>(chosen - 4)]);
    // Passes the new subject through the same path as a typed one, so that Send is adjusted.
    ItemHit(kSubject);
  }
}

// Handles only a comma or semicolon typed while the recipients field has the typing; Setup lists
// both as pass-through keys so that they get here.
void CMailForm::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  auto* recipients = dynamic_cast<CXEditText*>(GetPane(kRecipients));
  if (!recipients || (character != ',' && character != ';') || !recipients->IsTypingField())
    return CForm::DoKeyDown(character, event);
  std::int32_t start = 0, end = 0;
  recipients->GetSelection(start, end);
  std::string typed(1, static_cast<char>(character));
  if (start < end) {
    // A suggestion is selected: it is taken, and the separator follows it with a blank.
    recipients->SetSelection(end, end);
    typed += ' ';
  }
  recipients->InsertText(typed);
  recipients->editFlags |= kEditModified;
  AdjustControls();
}

void CMailForm::AdjustControls() {
  CForm::AdjustControls();
  // Without SMTP Send is open at once. With it, the test looks only for an "@" somewhere in the
  // recipients, not for a well-formed address.
  const bool ready = !mSmtp || (!GetTextString(kSubject).empty() &&
                                GetTextString(kRecipients, kMostRecipients).find('@') != std::string::npos);
  if (ready) EnableItem(kSend);
  else DisableItem(kSend);
}

void CMailForm::After() {
  if (mMail) {
    mMail->subject = GetTextString(kSubject);
    const std::string recipients = GetTextString(kRecipients, kMostRecipients);
    mMail->recipients = recipients.empty() ? "null" : recipients;
    // Without SMTP the message field is hidden, so the text is stored empty. The HTML body is
    // emptied in both cases, leaving the typed text as the only body.
    mMail->text = mSmtp ? GetTextString(kMessage, kMostMessage) : std::string();
    mMail->html.clear();
  }
  CForm::After();
}

// After has already filled mail when the form returns true, so the copy into sMail holds the new
// values. On false the earlier sMail stays.
bool RunMailAttachmentWindow(SpoolMail& mail) {
  if (!RunModalForm(new CMailForm, kMailAttachmentForm, &mail, nullptr)) return false;
  sMail = mail;
  return true;
}
