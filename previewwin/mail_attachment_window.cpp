#include "previewwin/mail_attachment_window.h"

#include "foundation/process_state.h"
#include "output/mail_sending.h"
#include "ui/framework/modal_forms.h"

namespace {

SpoolMail sMail;
const ProcessStateReset kResetMail([] { sMail = SpoolMail{}; });

constexpr std::size_t kMostRecipients = 1999, kMostMessage = 20000;

}  // namespace

SpoolMail CurrentMailValues() { return sMail; }

void CMailForm::Setup(void* parameter) {
  mMail = static_cast<SpoolMail*>(parameter);
  mSmtp = MailGoesBySmtp();
  // Mail from a preview goes to the addresses typed: one batch, no list of names.
  SetTextString(kTabs, "Address Email...");
  for (Item item : {kInsert, kNames, kContact, kBlurb, kBlurb2, kExternal, kSizeMark, kContact1, kPin, kPinMenu})
    HideItem(item);
  if (mMail) {
    SetTextString(kSubject, mMail->subject);
    SetTextString(kRecipients, mMail->recipients == "null" ? std::string() : mMail->recipients);
    SetTextString(kMessage, mMail->text);
  }
  if (!mSmtp) {
    HideItem(kMessage);
    HideItem(kMessageLabel);
  }
  SetTextString(kRoute, MailRouteDescription());
  AdjustControls();
}

void CMailForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == kSubject || item == kRecipients) AdjustControls();
}

void CMailForm::AdjustControls() {
  CForm::AdjustControls();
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
    mMail->text = mSmtp ? GetTextString(kMessage, kMostMessage) : std::string();
    mMail->html.clear();
  }
  CForm::After();
}

bool RunMailAttachmentWindow(SpoolMail& mail) {
  if (!RunModalForm(new CMailForm, kMailAttachmentForm, &mail, nullptr)) return false;
  sMail = mail;
  return true;
}
