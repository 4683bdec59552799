/*
 * Decides whether a document can be signed by running checks in order and stopping at the first
 * that fails. Users and privilege come first, then the custom folder, then unsaved changes, and
 * last where the file lies. Only a file already inside the folder yields true.
 */
#include "documents/signing_readiness.h"

#include <filesystem>

#include "documents/global.h"
#include "documents/privileges.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "storage/file_spec.h"

namespace {

void Tell(const char* message, const char* detail) {
  DoAlert(message, detail, 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

}  // namespace

bool ReadyForSigning(const SigningTexts& texts, const std::string& path, bool modified,
                     const std::function<bool()>& save, const std::function<void()>& saveAs) {
  if (!gGlobal || !gGlobal->Boolean(kBooleanMultiUserPasswords)) {
    Tell("User access control required",
         "You need to set up users using Users & Security before you can sign forms and reports for specific users");
    return false;
  }
  if (!CheckPrivilege(kSigningPrivilege, false)) return false;
  const CFileSpec folder = PlugInFolderSpec(texts.folder);
  std::error_code ignored;
  // With the error code passed, a folder that cannot be examined counts as missing instead of
  // throwing.
  if (folder.GetPathString().empty() || !std::filesystem::is_directory(folder.GetPathString(), ignored)) {
    Tell(texts.noFolder, texts.saveInFolder);
    return false;
  }
  // An untitled document skips this question, having no file to save in place; the offer below
  // covers it.
  if (!path.empty() && modified) {
    if (DoAlert("Do you want to save the changes now?", texts.mustSave, 0, nullptr, "Save", "Cancel", nullptr, 0) != 1 ||
        !save())
      return false;
  }
  CFileSpec file;
  if (!path.empty() && file.SetPath(path.c_str()) && file.IsInsideFolder(folder)) return true;
  // Untitled, or saved elsewhere: it is signed once saved into the custom folder.
  if (DoAlert(path.empty() ? texts.saveNow : texts.saveInto, texts.saveInFolder, 0, nullptr, "Save As",
              texts.dontSaveAs, nullptr, 0) == 1 &&
      EnsureCustomPluginsFolder())
    saveAs();
  // False even after saveAs has run, so signing has to be asked for again.
  return false;
}
