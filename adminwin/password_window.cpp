/*
 * Runs the form in which a new password is typed twice and hands the result back through the
 * caller's SetPasswordRequest. Before fits the form to the request, ItemHit cuts overlong text and
 * has AdjustControls decide whether Change is enabled, and After fills in the request. The request
 * is borrowed by pointer, so it must outlive the form's run.
 */
#include "adminwin/password_window.h"

#include <openssl/crypto.h>

#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/control.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::size_t kPasswordLimit = 15, kStoredLimit = 29, kCloudPasswordMinimum = 9;

// The overwrite comes before clear(), which sets the size to 0 and would leave nothing to cover.
// OPENSSL_cleanse is used because a plain memset of a dying buffer may be optimised away.
void Wipe(std::string& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

}  // namespace

void ChangeFieldStyle(CForm& form, std::int16_t item, std::uint32_t add, std::uint32_t remove) {
  auto* field = dynamic_cast<CControl*>(form.GetPane(item));
  if (!field || !field->hwnd || !gWindowSystem) return;
  // Removal comes first, so a bit named in both masks ends up set.
  gWindowSystem->SetStyle(field->hwnd, (gWindowSystem->GetStyle(field->hwnd) & ~remove) | add);
  field->Refresh();
}

void ShowFieldTyping(CForm& form, std::int16_t item, bool shown) {
  shown ? ChangeFieldStyle(form, item, 0, ES_PASSWORD) : ChangeFieldStyle(form, item, ES_PASSWORD, 0);
}

bool CSetPwd::Before(void* parameter) {
  mRequest = static_cast<SetPasswordRequest*>(parameter);
  // One line each: Return changes the password.
  for (std::int16_t field : {kNew, kVerify}) ChangeFieldStyle(*this, field, 0, ES_MULTILINE | ES_WANTRETURN);
  // The cloud account's window: "Add to Vault" ticked, nine characters at least.
  if (mRequest && mRequest->offerVault) {
    ForceButtonName(kKeychain, "Add to Vault");
    SetChecked(kKeychain, true);
  } else {
    HideItem(kKeychain);
    HideItem(kMinimum);
  }
  return CForm::Before(parameter);
}

void CSetPwd::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == kShowTyping) {
    ShowFieldTyping(*this, kNew, IsSet(kShowTyping));
    ShowFieldTyping(*this, kVerify, IsSet(kShowTyping));
  }
  for (std::int16_t field : {kNew, kVerify}) {
    std::string text = GetTextString(field);
    // Limits count bytes, not characters: eight two-byte letters are 16 bytes and exceed 15.
    const std::size_t limit = mRequest && mRequest->offerVault ? kStoredLimit : kPasswordLimit;
    if (text.size() > limit) SetTextString(field, CutUTF8(text, limit));
    Wipe(text);
  }
  AdjustControls();
}

void CSetPwd::AdjustControls() {
  CForm::AdjustControls();
  std::string typed = GetTextString(kNew), again = GetTextString(kVerify);
  // Without the vault offer two empty fields match, so Change stays enabled and can remove a
  // password.
  const bool longEnough = !(mRequest && mRequest->offerVault) || typed.size() >= kCloudPasswordMinimum;
  if (typed == again && longEnough) EnableItem(kChange);
  else DisableItem(kChange);
  Wipe(typed);
  Wipe(again);
}

void CSetPwd::After() {
  std::string typed = CutUTF8(GetTextString(kNew), kStoredLimit);
  // Any answer but Remove leaves before the request is touched and before the base class's After.
  if (mRequest && typed.empty() && mRequest->hadPassword &&
      DoAlert("This will remove the password. Do you want to do that?", "", 0, nullptr, "Remove", "Cancel", nullptr,
              0) != 1) {
    valid = false;
    return;
  }
  if (mRequest) {
    // Wiped before the assignment, which could otherwise free the old buffer with its text intact.
    Wipe(mRequest->password);
    mRequest->password = typed;
    mRequest->addToVault = mRequest->offerVault && IsSet(kKeychain);
  }
  Wipe(typed);
  CForm::After();
}

bool RunSetPassword(const std::string& userName, SetPasswordRequest& request) {
  if (!gWindowSystem) return false;
  Str255 prompt = {0};
  StringToPStr(CutUTF8("Set password for " + userName + ":", 255), prompt);
  ParamText(prompt, nullptr, nullptr, nullptr);
  return RunModalForm(new CSetPwd, kSetPasswordForm, &request, nullptr);
}
