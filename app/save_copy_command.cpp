/*
 * Takes the user from the choice of copy to a written file: one window fills in the kind, a second
 * asks for the path, and one of three writers runs. Leaving either step ends the command with
 * false before anything is written.
 */
#include "app/save_copy_command.h"

#include <filesystem>
#include <string>

#include "app/document_commands.h"
#include "dialogs/save_copy_window.h"
#include "documents/document_open.h"
#include "documents/save_copy.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/special_folders.h"

namespace {

constexpr FourCharCode kDocumentType = 'BVD8';

// The open document's file name without a known extension.
std::string DocumentName() {
  const std::string path = DocumentFileSpec.GetPathString();
  if (path.empty()) return "<no document is open>";
  // StripKnownExtension edits a Pascal string in place, hence the round trip through Str255.
  Str255 name = {};
  StringToPStr(std::filesystem::path(path).filename().string(), name);
  StripKnownExtension(name);
  return PStrToString(name);
}

// Compares the files themselves, not the spelling, so a link to the document matches too; a path
// that doesn't exist yet gives false.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

bool SaveACopyCommand() {
  if (!LocalDocumentIsOpen()) return false;
  SaveCopyChoice choice;
  choice.cloneAvailable = true;
  if (!RunSaveACopyWindow(choice)) return false;
  const bool clone = choice.kind == SaveCopyKind::kEmptyClone;
  // The suffix goes before the extension, which DocumentName took off.
  const std::string proposed =
      SuggestedCopyName(DocumentName(), clone ? " clone" : " copy") + "." + FileTypeExtension(kDocumentType);
  const std::string path = AskNewFilePath(clone ? "Please name the new document" : "Please name the new copy", proposed);
  if (path.empty()) return false;
  if (SameFile(path, DocumentFileSpec.GetPathString())) {
    RunAlertDialog("A copy cannot replace the open document.", "Please choose another name.", 0, nullptr,
                   kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  CFileSpec spec;
  spec.SetPath(path.c_str());
  if (clone) return SaveEmptyClone(spec, choice.balanceDate, DateToday()) && std::filesystem::exists(path);
  // Clones have returned above, so any kind but kByteCopy is compacted here.
  const OSErr error =
      choice.kind == SaveCopyKind::kByteCopy ? SaveCopyOfDocument(spec) : SaveCompactedCopy(spec);
  return error == noErr;
}
