#include "adminwin/user_preferences.h"

#include <optional>

#include "documents/document_login.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "dialogs/blob_clipboard.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "records/sub_file.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "server/user_settings.h"

namespace {

constexpr const char* kClearNeedsVersion = "8.0.6b13";

bool IsCurrentUser(const std::string& initials) { return !initials.empty() && initials == UserSettingsKey(); }

// Sends op 82 for the user; true when the server answered "ok".
bool WriteSettingsBlob(const std::string& initials, const std::string& blob) {
  ServerOperation request(kServerOpWriteUserSettingsBlob);
  request.AddParamHexText("user", initials);
  request.AddParamHexText("blob_data", blob);
  try {
    request.DoRequest();
  } catch (const Exception&) {
    return false;
  }
  if (request.GetResponseLong("ok") == 0) return false;
  if (IsCurrentUser(initials)) LoadUserGlobalsFromServer();
  return true;
}

}  // namespace

std::string UserPreferencesMenuItems(MClipboard* clipboard) {
  std::string items = "Clear User Preferences;Copy User Preferences";
  if (clipboard && clipboard->GetData(kBlobClipFormat)) items += ";Paste User Preferences";
  return items;
}

bool ClearUserPreferences(const std::string& initials) {
  if (!gServerVersionAtLeast || !gServerVersionAtLeast(kClearNeedsVersion)) {
    DoAlert("Server needs to be v8.0.6 or later", "Please update the server", 0, nullptr, kDefaultButtons, nullptr,
            nullptr, 0);
    return false;
  }
  return WriteSettingsBlob(initials, {});
}

bool CopyUserPreferences(const std::string& initials, MClipboard* clipboard) {
  if (IsCurrentUser(initials)) SaveUserGlobalsToServer();
  ServerOperation request(kServerOpReadUserSettings);
  request.AddParamHexText("user", initials);
  bool fetched = false;
  try {
    request.DoRequest();
    fetched = request.GetResponseLong("ok") == 1;
  } catch (const Exception&) {
    fetched = false;
  }
  const std::string blob = fetched ? request.GetResponseHexString("blob_data") : std::string();
  if (!fetched || !clipboard) {
    LogMessage("[ERROR] user settings fetch failed");
    if (!HeadlessFlag) SysBeep();
    return false;
  }
  clipboard->Clear();
  return clipboard->SetData(kBlobClipFormat, blob);
}

bool PasteUserPreferences(const std::string& initials, MClipboard* clipboard) {
  const std::optional<std::string> blob = clipboard ? clipboard->GetData(kBlobClipFormat) : std::nullopt;
  if (!blob) return false;
  return WriteSettingsBlob(initials, *blob);
}
