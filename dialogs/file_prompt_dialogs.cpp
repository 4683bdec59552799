/*
 * Runs the framework's save, open and folder dialogs on plain path strings and carries the answer
 * back into the caller's CFileSpec. Once installed, the save and open functions serve the storage
 * layer's prompts. A true answer needs both a choice in the dialog and a path that SetPath
 * accepts.
 */
#include "dialogs/file_prompt_dialogs.h"

#include <string>

#include "foundation/app_flags.h"
#include "storage/file_spec.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/file_dialogs.h"

namespace {

std::string PathOf(const CFileSpec& spec) { return spec.IsEmpty() ? std::string() : spec.GetPathString(); }

}  // namespace

bool AskSaveFile(CFileSpec& spec, ConstStr255Param prompt, ConstStr255Param defaultName, const FourCharCode* types,
                 int count) {
  std::string path = PathOf(spec);
  if (count > 0 && types[0] == kFolderKind && !HeadlessFlag) spec.valid = false;  // as the folder chooser leaves it
  return AskSavePath(path, prompt, defaultName, types, count) && spec.SetPath(path.c_str());
}

bool AskOpenFile(CFileSpec& spec, ConstStr255Param prompt, const FourCharCode* types, int count) {
  std::string path;
  if (AskOpenPath(path, prompt, types, count)) return spec.SetPath(path.c_str());
  spec.valid = false;
  return false;
}

bool AskFolderDialog(CFileSpec& spec, ConstStr255Param prompt) {
  std::string folder = PathOf(spec);
  // The start folder is read before valid is cleared, so the chooser still gets it while a cancel
  // leaves the spec marked not valid.
  spec.valid = false;
  return AskFolderPath(folder, prompt) && spec.SetPath(folder.c_str());
}

void InstallFileDialogs() {
  static const TextFileDialogs dialogs{&AskSaveFile, &AskOpenFile};
  SetTextFileDialogs(&dialogs);
}
