#include "app/backup_user_commands.h"

#include <cstring>
#include <filesystem>

#include "adminwin/users_window.h"
#include "app/command_dispatch.h"
#include "app/document_commands.h"
#include "app/quoms_app.h"
#include "documents/document_backup.h"
#include "documents/document_hooks.h"
#include "documents/document_login.h"
#include "documents/privileges.h"
#include "foundation/int_set.h"
#include "foundation/exceptions.h"
#include "records/data/tables/privilege_numbers.h"
#include "storage/file_spec.h"
#include "storage/special_folders.h"
#include "foundation/log.h"
#include "foundation/password_utils.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "server/client_connection.h"
#include "server/connect_to_server.h"
#include "server/server_backup.h"
#include "server/server_client_state.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "server/user_settings.h"
#include "ui/framework/application.h"

namespace {

std::string Text(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  record.GetFieldText(field, text);
  return PStrToString(text);
}

void SetText(CRecord& record, std::int16_t field, const std::string& text) {
  Str255 bytes = {0};
  StringToPStr(text, bytes);
  record.SetField(field, bytes);
}

// The user's own log-in record, read locked for writing; null when none matches.
OwnedRecord OwnLoginRecord() {
  const std::string user = PStrToString(gUserName);
  if (user.empty()) return nullptr;
  OwnedRecord login = NewRecordOnSelection(kLoginTable);
  CSelection* all = login->Selection();
  all->SelectAll();
  // The record named as the user first; only then one whose initials are the name.
  for (std::int16_t field : {LoginFields::Name, LoginFields::Initials}) {
    for (std::int32_t i = 0; i < all->Count(); ++i) {
      all->SetCursor(i);
      if (login->ReadCurrent() != noErr || Text(*login, field) != user) continue;
      if (!login->LoadWithLock()) continue;
      return login;
    }
  }
  return nullptr;
}

bool AskPassword(const std::string& title, const std::string& prompt, std::string& password) {
  PasswordRequest request;
  request.title = title;
  request.prompt = prompt;
  request.label = "Password:";
  request.maximum = 255;
  PasswordAnswer answer;
  if (!CurrentUIPort().AskPassword(request, answer)) return false;
  password = answer.password;
  return true;
}

bool ChangeOwnPassword() {
  OwnedRecord login = OwnLoginRecord();
  if (!login) return false;
  const std::string name = Text(*login, LoginFields::Name);
  std::string current, fresh;
  const std::string stored = Text(*login, LoginFields::Password);
  bool changed = false;
  if (AskPassword("Change Password", "Current password for " + name + ":", current)) {
    if (!stored.empty() && !LoginPasswordMatches(stored, current)) {
      DoAlert("Wrong password", "The password was not changed.", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    } else if (AskPassword("Change Password", "Set password for " + name + ":", fresh)) {
      SetText(*login, LoginFields::Password, fresh.empty() ? std::string() : HashPasswordMD5Hex(fresh));
      changed = login->Write() == noErr;
    }
  }
  login->Selection()->UnlockCurrentRecord();
  return changed;
}

// The server makes the backup of its document, committing what is not saved; it is
// downloaded into the file the Save dialog names.
bool BackupServerDocumentCommand(std::string* written) {
  if (DoAlert("This will commit unsaved changes (preventing rollback). Save now?", "", 0, nullptr, "Save", "Cancel",
              nullptr, 0) != 1) {
    return false;
  }
  const std::string path = AskNewFilePath("Save Backup As", MakeBackupName(GetDocumentDisplayName(true), false));
  if (path.empty()) return false;
  if (!BackupServerDocument(path, false, false)) return false;
  if (written) *written = path;
  return true;
}

}  // namespace

std::string ShortenedDisplayName(const std::string& name) {
  if (name.size() <= 36) return name;
  return name.substr(0, 23) + "-" + name.substr(name.size() - 12);
}

bool BackupCommand(const std::function<bool()>& guard, std::string* written) {
  const bool server = DocumentHooks().IsServerClient();
  if (!DocumentIsOpen() && !(server && CheckPrivilege(kRemoteSavePrivilege, true))) {
    DoAlert("Not on server", "You have to be on the server computer to do a backup", 0, nullptr, kDefaultButtons,
            nullptr, nullptr, 0);
    return false;
  }
  if (!guard()) return false;
  if (!DocumentIsOpen()) return BackupServerDocumentCommand(written);
  if (DocumentIsModified()) {
    if (DoAlert("There are unsaved changes that need to be saved before a backup can be done. Save now?", "", 0,
                nullptr, "Save", "Cancel", nullptr, 0) != 1) {
      return false;
    }
    DispatchAppCommand(kSaveDocumentCommand);
    if (!DocumentIsOpen()) return false;
  }
  // The backup's file, named in the Save dialog, proposed beside the document.
  const std::string folder = std::filesystem::path(DocumentFileSpec.GetPathString()).parent_path().string();
  const std::string path =
      AskNewFilePath("Save Backup As", (std::filesystem::path(folder) / MakeBackupName({}, false)).string());
  if (path.empty()) return false;
  CFileSpec destination;
  if (!destination.SetPath(path.c_str())) return false;
  if (!BackupDocument(&destination, BackupContents{}, nullptr)) return false;
  if (written) *written = path;
  return true;
}

EUsersOutcome UsersAndSecurityCommand() {
  if (CheckPrivilege(kAdministratorPrivilege, true)) {
    const UsersWindowOutcome done = RunUsersAndSecurityWindow();
    if (!done.shown) return EUsersOutcome::kNothing;
    // Protection just switched on with nobody logged in: the log-in comes at once, and a
    // refused one closes the document.
    if (done.protectionTurnedOn && gUserName[0] == 0) {
      try {
        LoginToDocument();
      } catch (const Exception&) {
        CloseDocumentCommand();
      }
    }
    return EUsersOutcome::kUsersWindowShown;
  }
  return ChangeOwnPassword() ? EUsersOutcome::kPasswordChanged : EUsersOutcome::kNothing;
}

void FillSwitchUserRequest(ServerOperation& request, const LoginWindowResult& login, bool readOnly) {
  request.AddParamHexText("user", login.userName);
  request.AddParamHexText("password", login.password.empty() ? std::string() : HashPasswordMD5Hex(login.password));
  request.AddParamString("platform", "windows");
  request.AddParamInt("read_only", readOnly ? 1 : 0);
  request.AddParamString("version", kClientVersion);
  request.AddParamString("#build", kClientBuild);
  request.AddParamInt("#protocol_version", kClientProtocolVersion);
  request.AddParamInt("#vh_connection", 1);
  request.AddParamHexText("#instance", gServerInstanceTag);
  request.AddParamHexText("host", HostIdentity());
}

namespace {

// Switch User on a server document: the user's settings go back to the server, the log-in
// window names the new user, the server logs them in (op 72) and their privileges and
// settings replace the old user's. False, the old user kept, for Cancel or a refusal.
bool SwitchServerUser() {
  SaveUserGlobalsToServer();
  LoginWindowResult login;
  login.userName = PStrToString(gUserName);
  if (!RunLoginWindow(GetDocumentDisplayName(false), login)) return false;
  ServerOperation request(kServerOpLoginAgain);
  FillSwitchUserRequest(request, login, DocumentHooks().IsReadOnly());
  try {
    request.DoRequest();
  } catch (const Exception&) {
    CloseDocumentCommand();
    return false;
  }
  if (request.GetResponseLong("connection") == 0) {
    DoAlert("User switch denied", CutUTF8(request.GetResponseHexString("reason"), 255).c_str(), 0, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  TakeSwitchedUser(request);
  // Every table may show differently to the new user.
  Str255 everyTable;
  StringToPStr(std::string(31, '1'), everyTable);
  RefreshChangedTables(everyTable);
  LoadUserGlobalsFromServer();
  return true;
}

}  // namespace

bool SwitchUserCommand() {
  DocumentHooks().UserLoggingOut();
  if (auto* app = dynamic_cast<CQuomsApp*>(gApplication); app && !app->ConfirmCloseAllWindows(false)) return false;
  // What a switch that does not happen must give back: the log-in sets the level to "no
  // log-in" (nothing filtered) before it asks, so a cancelled or refused switch would
  // otherwise leave the old user seeing every account.
  Str255 oldName, oldInitials;
  std::memcpy(oldName, gUserName, sizeof oldName);
  std::memcpy(oldInitials, gUserInitials, sizeof oldInitials);
  const std::int16_t oldLevel = CurrentSecurityLevel;
  std::string oldPrivileges;
  if (CurrentPrivileges) CurrentPrivileges->ToText(oldPrivileges);
  const auto keepOldUser = [&] {
    std::memcpy(gUserName, oldName, sizeof oldName);
    std::memcpy(gUserInitials, oldInitials, sizeof oldInitials);
    SetCurrentSecurityLevel(oldLevel);
    if (CurrentPrivileges) SetCurrentPrivileges(oldPrivileges);
    return false;
  };
  if (DocumentHooks().IsServerClient()) return SwitchServerUser() || keepOldUser();
  try {
    LoginToDocument();
    return true;
  } catch (const Exception&) {
    if (oldName[0] != 0) return keepOldUser();
    CloseDocumentCommand();
    return false;
  }
}
