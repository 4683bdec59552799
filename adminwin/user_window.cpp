#include "adminwin/user_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include <openssl/crypto.h>

#include "accounting/ledger_posting_records.h"
#include "adminwin/cloud_access.h"
#include "adminwin/password_window.h"
#include "adminwin/privileges_pane.h"
#include "adminwin/user_preferences.h"
#include "controls/popup.h"
#include "dialogs/record_fields.h"
#include "documents/document_login.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/password_utils.h"
#include "foundation/pstring.h"
#include "dialogs/list_pane.h"
#include "platform/ui_port.h"
#include "platform/window/controls.h"
#include "records/field_numbers.h"
#include "records/login.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/chart_code_window.h"
#include "server/server_client_state.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/popup_menu.h"
#include "ui/framework/window_factory.h"

namespace {

using posting_records::ShortText;

constexpr std::int32_t kNameLimit = 31, kInitialsLimit = 3, kPasswordLimit = 15, kEmailLimit = 63,
                       kCategoryLimit = 31;
constexpr std::int16_t kIndividualPrivileges = 1;  // the role popup's first entry
constexpr std::int16_t kFirstRoleEntry = 3;        // after the separator
constexpr std::uint16_t kReplyToOffFlag = 0x0004;
constexpr std::int32_t kIdleRequest = 999;
const char kRolePassword[] = "*";

std::uint16_t Flags(CRecord& login) { return std::uint16_t(RawValue<std::int16_t>(login, LoginFields::Flags)); }
void SetFlags(CRecord& login, std::uint16_t flags) {
  const auto value = std::int16_t(flags);
  login.SetField(LoginFields::Flags, &value);
}
void SetText(CRecord& login, std::int16_t field, const std::string& text) {
  Str255 bytes = {0};
  StringToPStr(CutUTF8(text, 255), bytes);
  login.SetField(field, bytes);
}

std::int32_t Sequence(CRecord& login) { return RawValue<std::int32_t>(login, LoginFields::SequenceNumber); }

void Wipe(std::string& text) {
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

// Every log-in record in turn, read into the record.
template <typename Visit>
void ForEachLogin(CRecord& login, Visit visit) {
  CSelection* all = login.Selection();
  all->SelectAll();
  for (std::int32_t i = 0; i < all->Count(); ++i)
    if (login.LoadAt(i)) visit(login);
}

// The role number of Initials " NN", or -1.
int RoleNumber(const std::string& initials) {
  if (initials.size() != 3 || initials[0] != ' ' || !std::isdigit(static_cast<unsigned char>(initials[1])) ||
      !std::isdigit(static_cast<unsigned char>(initials[2])))
    return -1;
  return (initials[1] - '0') * 10 + (initials[2] - '0');
}

// The window's height becomes the marker's top (the small and large layouts).
void TakeSizeOf(CForm& form, std::int16_t guide) {
  const CPane* pane = form.GetPane(guide);
  if (form.window && pane) form.window->SetBounds(pane->hEncl + pane->width, pane->vEncl);
}

}  // namespace

std::string NextRoleInitials() {
  OwnedRecord login = NewRecordOnSelection(kLoginTable);
  int highest = -1;
  ForEachLogin(*login, [&](CRecord& record) {
    if (Flags(record) & kLoginRoleFlag) highest = std::max(highest, RoleNumber(ShortText(record, LoginFields::Initials)));
  });
  if (highest >= 99) return {};
  char text[4];
  std::snprintf(text, sizeof text, " %02d", highest + 1);
  return text;
}

std::string LoginClash(std::int32_t sequence, const std::string& name, const std::string& initials, bool role) {
  if (name.empty() || (initials.empty() && !role)) return "User name and initials must be supplied";
  OwnedRecord login = NewRecordOnSelection(kLoginTable);
  std::string clash;
  ForEachLogin(*login, [&](CRecord& other) {
    if (!clash.empty() || Sequence(other) == sequence) return;
    const std::string otherName = ShortText(other, LoginFields::Name);
    const std::string otherInitials = ShortText(other, LoginFields::Initials);
    if (SameIgnoringCase(name, otherName) || (!initials.empty() && SameIgnoringCase(initials, otherInitials)) ||
        (name.size() <= 3 && SameIgnoringCase(name, otherInitials))) {
      clash = "User Name and initials must be unique";
    } else if (!role && SameIgnoringCase(initials, otherName)) {
      clash = "Initials must be unique";
    }
  });
  return clash;
}

std::vector<std::string> SpreadRolePrivileges(const std::string& roleInitials, const std::string& privileges) {
  std::vector<std::string> kept;
  OwnedRecord login = NewRecordOnSelection(kLoginTable);
  CSelection* all = login->Selection();
  all->SelectAll();
  for (std::int32_t i = 0; i < all->Count(); ++i) {
    all->SetCursor(i);
    if (login->ReadCurrent() != noErr || ShortText(*login, LoginFields::Role) != roleInitials) continue;
    if (!login->LoadWithLock()) {
      LogMessage("[ERROR] failed to update privs for user");
      kept.push_back(ShortText(*login, LoginFields::Name));
      continue;
    }
    StSessionTransaction write(kTransModifyRecord);
    SetText(*login, LoginFields::Privileges, privileges);
    login->Write();
    all->UnlockCurrentRecord();
  }
  return kept;
}

CRecord* CUserForm::MakeRecord() { return NewRecordForTable(kLoginTable); }

std::int16_t CUserForm::Table() const { return kLoginTable; }

CPane* CUserForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_PRIVILEGES) return CRForm::InstallListPane(spec, item);
  mPane = new CPrivilegesPane;
  mPane->Install(window, this, mPrivileges, spec.bounds, scale, item);
  return mPane;
}

void CUserForm::Setup(void*) {
  okItem = B_OK;
  prevItem = B_PREV;
  nextItem = B_NEXT;
  LimitField(*this, E_NAME, kNameLimit, 0);
  LimitField(*this, E_INITIALS, kInitialsLimit, 0);
  LimitField(*this, E_PASS, kPasswordLimit, 0);
  LimitField(*this, E_PASS2, kPasswordLimit, 0);
  LimitField(*this, E_EMAIL, kEmailLimit, 0);
  LimitField(*this, E_CATEGORY, kCategoryLimit, 0);
  for (std::int16_t field : {E_NAME, E_INITIALS, E_PASS, E_PASS2, E_EMAIL, E_CATEGORY})
    ChangeFieldStyle(*this, field, 0, ES_MULTILINE | ES_WANTRETURN);
  if (!IsServerClient()) HideItem(B_USERPREFS);
  // Log-ins through the cloud service are offered on a document opened through it.
  if (CloudAccessOffered()) {
    ShowItem(C_BVNOW);
    ShowItem(L_BVNOW);
  } else {
    HideItem(C_BVNOW);
    HideItem(L_BVNOW);
  }
  // The roles, by name.
  auto* roles = dynamic_cast<CPopup*>(GetPane(M_ROLE));
  if (!roles) return;
  OwnedRecord login = NewRecordOnSelection(kLoginTable);
  std::vector<std::string> names;
  ForEachLogin(*login, [&](CRecord& record) {
    if (Flags(record) & kLoginRoleFlag) names.push_back(ShortText(record, LoginFields::Name));
  });
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) roles->AppendLiteralItem(name);
}

bool CUserForm::HasPassword() {
  return !ShortText(*record, LoginFields::Password).empty() && !(Flags(*record) & kLoginRoleFlag);
}

bool CUserForm::Before(void* parameter) {
  ReadRecord();
  auto* login = static_cast<CLogin*>(record);
  mMaster = login->IsMaster();
  mPrivileges.Load(ShortText(*login, LoginFields::Privileges), mMaster);
  if (mPane) mPane->Reload();
  SetTextString(E_INITIALS, ShortText(*login, LoginFields::Initials));
  SetTextString(E_NAME, ShortText(*login, LoginFields::Name));
  SetTextString(E_EMAIL, ShortText(*login, LoginFields::Email));
  SetTextString(E_CATEGORY, ShortText(*login, LoginFields::Category));
  SetTextString(E_PASS, "");
  SetTextString(E_PASS2, "");
  SetChecked(C_REPLYTO, !(Flags(*login) & kReplyToOffFlag));
  const bool password = HasPassword();
  for (std::int16_t item : {T_PASS, E_PASS, T_PASS2, E_PASS2, C_SHOWTYPING}) password ? HideItem(item) : ShowItem(item);
  password ? ShowItem(B_CHANGEPASS) : HideItem(B_CHANGEPASS);
  SetChecked(C_WRITE, mMaster || login->HoldsPrivilege(kWriteAccessPrivilege));
  // A cloud user's name, initials and e-mail are the service's: they stay as they are.
  const bool cloudUser = CloudAccessOffered() && (Flags(*login) & kLoginCloudUserFlag);
  SetChecked(C_BVNOW, cloudUser);
  readOnly ? DisableItem(C_BVNOW) : EnableItem(C_BVNOW);
  if (cloudUser) {
    for (std::int16_t item : {E_EMAIL, E_INITIALS, E_NAME}) DisableItem(item);
    HideItem(B_CHANGEPASS);
  }
  if (mMaster) {
    HideItem(L_PRIVILEGES);
    DisableItem(C_WRITE);
    ShowItem(T_MASTER);
    DisableItem(M_TYPE);
    DisableItem(M_LEVEL);
    HideItem(M_ROLE);
  } else {
    ShowItem(L_PRIVILEGES);
    EnableItem(C_WRITE);
    HideItem(T_MASTER);
    EnableItem(M_TYPE);
    EnableItem(M_LEVEL);
    ShowItem(M_ROLE);
  }
  const std::int16_t level = RawValue<std::int16_t>(*login, LoginFields::SecurityLevel);
  SetPopupItem(M_LEVEL, std::int16_t(mMaster ? 6 : (level >= 0 && level <= 5 ? level + 1 : 1)));
  SetPopupItem(M_TYPE, login->IsRole() ? kRole : kUserLogin);
  ShowTypeLayout();
  std::int16_t role = kIndividualPrivileges;
  if (const std::string roleInitials = ShortText(*login, LoginFields::Role); !roleInitials.empty()) {
    OwnedRecord roles = NewRecordOnSelection(kLoginTable);
    std::string roleName;
    ForEachLogin(*roles, [&](CRecord& other) {
      if (roleName.empty() && ShortText(other, LoginFields::Initials) == roleInitials)
        roleName = ShortText(other, LoginFields::Name);
    });
    if (auto* popup = dynamic_cast<CPopup*>(GetPane(M_ROLE)); popup && !roleName.empty())
      role = std::max<std::int16_t>(kIndividualPrivileges, popup->FindItem(roleName));
  }
  SetPopupItem(M_ROLE, role);
  ShowPrivilegeChoice();
  if (mPrivileges.UpdateHeadings() && mPane) mPane->Refresh();
  return CRForm::Before(parameter);
}

void CUserForm::ShowPrivilegeChoice() {
  const bool individual = GetPopupItem(M_ROLE) <= kIndividualPrivileges;
  if (mMaster) {
    TakeSizeOf(*this, X_BIG);
    return;
  }
  if (individual && !mRoleLayout) {
    ShowItem(L_PRIVILEGES);
    TakeSizeOf(*this, X_BIG);
  } else {
    HideItem(L_PRIVILEGES);
    TakeSizeOf(*this, mRoleLayout ? X_BIG : X_SMALL);
  }
}

void CUserForm::ShowTypeLayout() {
  const bool role = IsRoleType();
  // What a role does not have: a password, initials, an e-mail, a category, a role, a level
  // and write access of its own.
  const bool password = HasPassword();
  std::vector<std::int16_t> userItems = {C_WRITE, T_INITIALS, E_INITIALS, B_USERPREFS, T_EMAIL, E_EMAIL,
                                         E_CATEGORY, T_CATEGORY, M_ROLE, M_LEVEL, C_REPLYTO};
  for (std::int16_t item : password ? std::vector<std::int16_t>{B_CHANGEPASS}
                                    : std::vector<std::int16_t>{T_PASS, E_PASS, T_PASS2, E_PASS2, C_SHOWTYPING})
    userItems.push_back(item);
  if (role && !mRoleLayout) {
    for (std::int16_t item : userItems) HideItem(item);
    SetTextString(T_NAME, "Role Name:");
    mRoleLayout = true;
    if (GetPopupItem(M_ROLE) != kIndividualPrivileges) SetPopupItem(M_ROLE, kIndividualPrivileges);
  } else if (!role && mRoleLayout) {
    for (std::int16_t item : userItems) ShowItem(item);
    if (!IsServerClient()) HideItem(B_USERPREFS);
    SetTextString(T_NAME, "User Name:");
    SetTextString(E_INITIALS, "");
    mRoleLayout = false;
    // A user cannot take a role of its own name.
    if (auto* popup = dynamic_cast<CPopup*>(GetPane(M_ROLE))) {
      const std::int16_t own = popup->FindItem(GetTextString(E_NAME));
      if (own >= kFirstRoleEntry) popup->DeleteItem(own);
    }
  }
  if (mRoleLayout) ShowItem(L_PRIVILEGES);
  ShowPrivilegeChoice();
}

void CUserForm::AdjustControls() {
  const bool role = IsRoleType();
  valid = !GetTextString(E_NAME).empty() && (role || !GetTextString(E_INITIALS).empty());
  if (!role && GetPane(E_PASS) && GetPane(E_PASS)->IsVisible()) {
    std::string typed = GetTextString(E_PASS), again = GetTextString(E_PASS2);
    valid = valid && typed == again;
    Wipe(typed);
    Wipe(again);
  }
  UpdateNavButtons(B_PREV, B_NEXT, B_OK);
}

bool CUserForm::CheckUnique() {
  const bool role = IsRoleType();
  const std::string initials = role ? ShortText(*record, LoginFields::Initials) : GetTextString(E_INITIALS);
  const std::string clash =
      LoginClash(record->isNew ? 0 : Sequence(*record), GetTextString(E_NAME), initials, role);
  if (clash.empty()) return true;
  DoAlert(clash.c_str(), "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return false;
}

void CUserForm::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  if (HandleNavigation(*this, item, B_OK, B_PREV, B_NEXT)) return;
  if (item != B_CANCEL) modified = true;
  AdjustControls();
  if (!GetTextString(E_EMAIL).empty() && !IsRoleType()) EnableItem(C_REPLYTO);
  else DisableItem(C_REPLYTO);
  switch (item) {
    case C_SHOWTYPING:
      ShowFieldTyping(*this, E_PASS, IsSet(C_SHOWTYPING));
      ShowFieldTyping(*this, E_PASS2, IsSet(C_SHOWTYPING));
      break;
    case B_CHANGEPASS: ChangePassword(); break;
    case C_BVNOW: IsSet(C_BVNOW) ? GiveCloudAccess() : WithdrawCloudAccess(); break;
    case B_USERPREFS: UserPreferencesMenu(); break;
    case M_ROLE: ShowPrivilegeChoice(); break;
    case M_TYPE: ShowTypeLayout(); AdjustControls(); break;
    case L_PRIVILEGES:
      if (mPane) mPane->Refresh();
      break;
    default: break;
  }
}

void CUserForm::ChangePassword() {
  SetPasswordRequest request;
  request.hadPassword = HasPassword();
  if (!RunSetPassword(GetTextString(E_NAME), request)) return;
  SetText(*record, LoginFields::Password, request.password.empty() ? std::string() : HashPasswordMD5Hex(request.password));
  if (PStrToString(gUserName) == ShortText(*record, LoginFields::Name)) KeepCurrentUserPassword(request.password);
  if (mMaster)
    gGlobal->SetText("password_hash", request.password.empty() ? std::string() : DocumentPasswordDigest(request.password));
  Wipe(request.password);
  modified = true;
}

void CUserForm::GiveCloudAccess() {
  const auto refuse = [this] {
    SetChecked(C_BVNOW, false);
    EnableItem(E_EMAIL);
  };
  if (IsRoleType()) return refuse();
  SetText(*record, LoginFields::Initials, GetTextString(E_INITIALS));
  SetText(*record, LoginFields::Name, GetTextString(E_NAME));
  if (!CheckUnique()) return refuse();
  const std::string email = GetTextString(E_EMAIL);
  if (!IsValidEmailAddress(email)) {
    ShowCoachTip("You must provide a valid, real, email address (this will be the user's Brantovale Now account name)", 0);
    return refuse();
  }
  bool taken = false;
  const std::int32_t own = record->isNew ? 0 : Sequence(*record);
  OwnedRecord others = NewRecordOnSelection(kLoginTable);
  ForEachLogin(*others, [&](CRecord& other) {
    taken = taken || (Sequence(other) != own && ShortText(other, LoginFields::Email) == email);
  });
  if (taken) {
    DoAlert("Another user already has this email address", "Please ensure that Brantovale Now logins are unique", 0,
            nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return refuse();
  }
  std::string user, password;
  if (!GetCloudCredentials(user, password)) return refuse();
  const std::string name = GetTextString(E_NAME);
  bool given = false;
  if (name == PStrToString(gUserName)) {
    given = CloudAddActiveLogin(user, password, CurrentCloudPlace(), name, CurrentUserPassword());
  } else {
    // An invited user logs in through the service with the password it mails them.
    std::string temporary = TemporaryCloudPassword();
    given = !temporary.empty() && CloudAddInactiveLogin(user, password, CurrentCloudPlace(), email, name, temporary);
    if (given) SetText(*record, LoginFields::Password, HashPasswordMD5Hex(temporary));
    Wipe(temporary);
  }
  Wipe(password);
  if (!given) return refuse();
  DisableItem(E_EMAIL);
  if (name == PStrToString(gUserName)) return;
  for (std::int16_t item : {T_PASS, E_PASS, T_PASS2, E_PASS2, C_SHOWTYPING, B_CHANGEPASS}) HideItem(item);
  DisableItem(E_INITIALS);
  DisableItem(E_NAME);
  DoAlert("This user may now log in via the Brantovale Now login screen after they activate their login from the email "
          "sent to them.",
          "Please note that they can no longer log in locally using their old password. They must use Brantovale Now "
          "login.",
          1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  AdjustControls();
  ClickItem(B_OK, false);
}

void CUserForm::WithdrawCloudAccess() {
  const std::string name = GetTextString(E_NAME);
  if (name == PStrToString(gUserName)) {
    DoAlert("Cannot remove Brantovale Now access for yourself while you are logged in", "You would not be able to reconnect",
            0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    SetChecked(C_BVNOW, true);
    return;
  }
  std::string user, password;
  const bool removed = DoAlert("Really remove user's login entry from the Brantovale Now gateway?",
                               "If you re-enable access they will need to re-activate their login", 0, nullptr, "Remove",
                               "Don't remove", nullptr, 0) == 1 &&
                       GetCloudCredentials(user, password) &&
                       CloudRemoveLogin(user, password, CurrentCloudPlace(), GetTextString(E_EMAIL), name);
  Wipe(password);
  if (!removed) {
    SetChecked(C_BVNOW, true);
    return;
  }
  ShowItem(B_CHANGEPASS);
  EnableItem(B_CHANGEPASS);
  DisableItem(B_CANCEL);
  for (std::int16_t item : {E_EMAIL, E_INITIALS, E_NAME}) EnableItem(item);
}

void CUserForm::UserPreferencesMenu() {
  const Hmenu menu = NewPopupMenu(0);
  AppendMenuItems(menu, UserPreferencesMenuItems(ListClipboard()), true);
  const auto choice = static_cast<EUserPreferencesChoice>(PopUpMenuSelect(menu, GetPanePopupPoint(GetPane(B_USERPREFS)), 0));
  DisposeMenu(menu);
  const std::string initials = ShortText(*record, LoginFields::Initials);
  switch (choice) {
    case EUserPreferencesChoice::kClear: ClearUserPreferences(initials); break;
    case EUserPreferencesChoice::kCopy: CopyUserPreferences(initials, ListClipboard()); break;
    case EUserPreferencesChoice::kPaste: PasteUserPreferences(initials, ListClipboard()); break;
    default: break;
  }
}

void CUserForm::After() {
  if (readOnly) {
    if (!HeadlessFlag) DoAlert("Read only mode: no changes made", "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    modified = false;
    CForm::After();
    return;
  }
  if (!CheckUnique()) {
    valid = false;
    return;
  }
  CRecord& login = *record;
  const bool role = IsRoleType();
  std::string initials = GetTextString(E_INITIALS);
  if (role) {
    initials = ShortText(login, LoginFields::Initials);
    if (initials.empty() || initials[0] != ' ') initials = NextRoleInitials();
    if (initials.empty()) {
      DoAlert("No more roles can be made", "A document holds at most 100 roles.", 0, nullptr, kDefaultButtons, nullptr,
              nullptr, 0);
      valid = false;
      return;
    }
  }
  const std::string oldName = ShortText(login, LoginFields::Name);
  const bool added = login.isNew;
  StSessionTransaction transaction(added ? kTransAddRecord : kTransModifyRecord);
  const std::string name = GetTextString(E_NAME);
  SetText(login, LoginFields::Initials, initials);
  SetText(login, LoginFields::Name, name);
  SetText(login, LoginFields::Email, role ? std::string() : GetTextString(E_EMAIL));
  SetText(login, LoginFields::Category, GetTextString(E_CATEGORY));
  if (!role && ShortText(login, LoginFields::Password).empty()) {
    std::string typed = GetTextString(E_PASS);
    if (!typed.empty()) {
      SetText(login, LoginFields::Password, HashPasswordMD5Hex(typed));
      if (mMaster) gGlobal->SetText("password_hash", DocumentPasswordDigest(typed));
      // The current user's (or the first user's) password as typed is kept for the run.
      const std::string current = PStrToString(gUserName);
      if (current.empty() || current == oldName) KeepCurrentUserPassword(typed);
    }
    Wipe(typed);
    SetTextString(E_PASS, "");
    SetTextString(E_PASS2, "");
  }
  std::uint16_t flags = Flags(login);
  flags = IsSet(C_REPLYTO) ? flags & ~kReplyToOffFlag : flags | kReplyToOffFlag;
  flags = role ? flags | kLoginRoleFlag : flags & ~kLoginRoleFlag;
  if (role) SetText(login, LoginFields::Password, kRolePassword);
  if (CloudAccessOffered()) flags = IsSet(C_BVNOW) ? flags | kLoginCloudUserFlag : flags & ~kLoginCloudUserFlag;
  SetFlags(login, flags);
  const auto level = std::int16_t(mMaster ? 5 : std::max<std::int16_t>(0, GetPopupItem(M_LEVEL) - 1));
  login.SetField(LoginFields::SecurityLevel, &level);
  // The privileges: ticked one by one, or a role's with this user's own write access.
  if (!mMaster) {
    const std::int16_t chosen = role ? kIndividualPrivileges : GetPopupItem(M_ROLE);
    std::string privileges = mPrivileges.PrivilegeText(IsSet(C_WRITE));
    std::string roleInitials;
    if (chosen >= kFirstRoleEntry) {
      const std::string roleName = GetPopupText(M_ROLE);
      OwnedRecord roles = NewRecordOnSelection(kLoginTable);
      ForEachLogin(*roles, [&](CRecord& other) {
        if (!roleInitials.empty() || !(Flags(other) & kLoginRoleFlag) || ShortText(other, LoginFields::Name) != roleName)
          return;
        roleInitials = ShortText(other, LoginFields::Initials);
        CPrivilegeChecklist held;
        held.Load(ShortText(other, LoginFields::Privileges), false);
        privileges = held.PrivilegeText(IsSet(C_WRITE));
      });
    }
    SetText(login, LoginFields::Privileges, privileges);
    SetText(login, LoginFields::Role, roleInitials);
  }
  login.Write();
  if (mMaster) gGlobal->WriteArea(kGeneralBlockArea);  // the document password follows the master's
  recordWritten = true;
  if (role) {
    const std::vector<std::string> kept = SpreadRolePrivileges(initials, ShortText(login, LoginFields::Privileges));
    if (!kept.empty()) {
      std::string names;
      for (const std::string& user : kept) names += (names.empty() ? "" : ", ") + user;
      DoAlert("Some users of the role kept their old privileges", CutUTF8(names, 255).c_str(), 0, nullptr,
              kDefaultButtons, nullptr, nullptr, 0);
    }
  }
  modified = false;
  CForm::After();
  SendDoneCommand();
  if (!role) UpdateCurrentUser(oldName);
}

void CUserForm::UpdateCurrentUser(const std::string& oldName) {
  if (IsServerClient()) {
    try {
      ServerOperation changed(kServerOpNamedCommand);
      changed.AddParamString("what", "privileges_changed");
      changed.DoRequest();
      ServerOperation idle(kIdleRequest);
      idle.DoRequest();
    } catch (const Exception&) {
    }
    return;
  }
  const std::string current = PStrToString(gUserName);
  if (!current.empty() && current != oldName && current != ShortText(*record, LoginFields::Name)) return;
  MakeCurrentUser(ShortText(*record, LoginFields::Name), ShortText(*record, LoginFields::Initials),
                  mMaster ? std::string(kAllPrivilegesText) : ShortText(*record, LoginFields::Privileges),
                  mMaster ? kMasterSecurityLevel : RawValue<std::int16_t>(*record, LoginFields::SecurityLevel));
}

void InstallUserWindowType() {
  RegisterWindowType(kUserWindowType, []() -> CBureaucrat* { return new CUserForm; });
}
