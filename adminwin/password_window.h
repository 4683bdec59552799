// CSetPwd: the "Change Password" window (FORM 4092) in which a user's new password is typed
// twice; "Change" is enabled only while both fields agree, and "Show Typing" shows what is
// typed. Clearing a password that was set asks first. The caller hashes what it gets back
// and wipes it. Modal, main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kSetPasswordForm = 4092;

// What the window changes: in, whether a password is set now; out, the new password as
// typed (empty: none).
struct SetPasswordRequest {
  bool hadPassword = false;
  std::string password;
  // The "Add to Vault" box is offered (the cloud account's password); whether it was ticked.
  bool offerVault = false, addToVault = false;
};

class CSetPwd : public CForm {
 public:
  enum Item : std::int16_t {
    kNewLabel = 1, kNew, kVerifyLabel, kVerify, kShowTyping, kCancel, kChange, kPrompt, kKeychain, kMinimum
  };
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  // Change is offered only while the two fields match (both empty included).
  void AdjustControls() override;
  void After() override;

 private:
  SetPasswordRequest* mRequest = nullptr;
};

// Adds and removes window styles of a text field (ES_PASSWORD, ES_MULTILINE ...).
void ChangeFieldStyle(CForm& form, std::int16_t item, std::uint32_t add, std::uint32_t remove);
// Shows or hides what a password field holds (bullets while hidden).
void ShowFieldTyping(CForm& form, std::int16_t item, bool shown);

// Runs the window for the user named: ^0 reads "Set password for <name>:". True for
// "Change", the request then holding the new password.
bool RunSetPassword(const std::string& userName, SetPasswordRequest& request);
