/*
 * Runs the save, folder and open dialogs and turns their answers into paths. The three Ask
 * routines fill a FileDialogParams, go through RunDialog and hand the choice to the books'
 * ChosenFilePath, whose empty result counts as a refusal. File types become filters through the
 * books' type table, and SaveDialogPath uses the filter picked to settle the extension of a typed
 * name. NextDialogFolder is a starting folder for one dialog, shared by saving and opening.
 * Several files opened at once go to the installed queue instead of back to the caller.
 */
#include "ui/framework/file_dialogs.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/toolkit_books.h"

namespace {

// The longest folder path a choice may give (the path field's room less the separator
// and the end).
constexpr std::size_t kLongestFolderPath = 258;

constexpr FourCharCode kAnyFile = MakeFourCharCode("crap");
constexpr FourCharCode kFolderChoice = MakeFourCharCode("fold");  // a save that asks for a folder

std::optional<OfferedFileType> RowOf(FourCharCode type) { return ToolkitBooks().FileTypeOffered(type); }

bool Offerable(const std::optional<OfferedFileType>& row) {
  return row && !row->description.empty() && !row->extension.empty();
}

FourCharCode TypeOfExtension(const std::string& extension) { return ToolkitBooks().FileTypeOfExtension(extension); }

std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('/');
  // A dot in a folder's name does not count, nor does a final dot: "a.b/c" and "name." have no
  // extension, while "x.tar.gz" has "gz".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == name.size()) return {};
  return name.substr(dot + 1);
}

// A default name cleaned of the characters a file name should not hold.
std::string CleanName(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"/\\|[]#").find(c) != std::string_view::npos)
      c = ' ';
  return name;
}

// A dialog up this long gives a server connection no traffic for too long.
constexpr std::uint32_t kLongDialogTicks = 14399;

OpenFileQueue sOpenFileQueue = nullptr;

std::optional<std::string> RunDialog(FileDialogParams& params) {
  // Without a screen, window system or controls the answer is the same as a cancelled dialog.
  if (HeadlessFlag || !gWindowSystem || !gControls) return std::nullopt;
  const std::uint32_t started = Ticks();
  std::optional<std::string> chosen = RunFileDialog(*gWindowSystem, *gControls, GetDialogParentWindow(), params);
  // Measured once the dialog has closed, so this only leaves a trace in the log; the choice is
  // returned either way.
  if (Ticks() - started > kLongDialogTicks && ToolkitBooks().ServerDocumentOpen())
    LogMessage(params.chooseFolder ? "[ERROR] SHBrowseForFolder took more than 4 minutes to execute; we may suffer "
                                     "disconnection due to lack of network idle"
                                   : "[ERROR] GetOpenFileName took more than 4 minutes to execute; we may suffer "
                                     "disconnection due to lack of network idle");
  return chosen;
}

// Takes NextDialogFolder as the dialog's starting folder when its folder exists.
bool TakeNextDialogFolder(FileDialogParams& params) {
  if (NextDialogFolder.empty()) return false;
  std::filesystem::path folder(NextDialogFolder);
  // A path with an extension is taken for a file, and its folder is used: "/data/in/list.txt"
  // starts the dialog in "/data/in".
  if (!ExtensionOf(folder.string()).empty()) folder = folder.parent_path();
  std::error_code error;
  // The error_code forms report failure instead of throwing. A folder that is missing leaves
  // NextDialogFolder set.
  if (!std::filesystem::is_directory(folder, error)) return false;
  params.folder = folder.string();
  // This changes the working directory of the whole process, so relative paths resolve against the
  // new folder from here on.
  std::filesystem::current_path(folder, error);
  NextDialogFolder.clear();
  return true;
}

// Several files may be chosen at once unless an offered type (other than 'TQDH') is unknown
// or not one of those opened several at a time.
bool AllowsSeveral(const FourCharCode* types, int count) {
  for (int i = 0; i < count; ++i) {
    if (types[i] == MakeFourCharCode("TQDH")) continue;
    const std::optional<OfferedFileType> row = RowOf(types[i]);
    if (!row || !row->severalAtOnce) return false;
  }
  return true;
}

// Queues the files of a multiple choice: one document or backup at most.
void QueueChosenFiles(const std::vector<std::string>& files) {
  bool documentTaken = false;
  for (const std::string& file : files) {
    const std::optional<OfferedFileType> row = RowOf(TypeOfExtension(ExtensionOf(file)));
    if (row && row->oneAtATime) {
      // The first file of a one-at-a-time type is queued and each further one is skipped with a
      // beep; files of other types still go through.
      if (documentTaken) {
        SysBeep();
        continue;
      }
      documentTaken = true;
    }
    QueueFileToOpen(file);
  }
}

}  // namespace

std::string NextDialogFolder;

namespace {

const ProcessStateReset kResetNextDialogFolder([] { NextDialogFolder.clear(); });

}  // namespace

void SetOpenFileQueue(OpenFileQueue queue) { sOpenFileQueue = queue; }

void QueueFileToOpen(const FileToOpen& file) {
  // Until a queue is installed, files handed in here are dropped without a message.
  if (sOpenFileQueue) sOpenFileQueue(file);
}

void QueueFileToOpen(const std::string& path) { QueueFileToOpen(FileToOpen{path}); }

std::vector<FileFilter> BuildFileFilter(const FourCharCode* types, int count, const std::string& name) {
  std::vector<FileFilter> filters;
  // The group is offered only when no default name is given, as AskOpenPath does by passing an
  // empty one.
  if (count >= 2 && name.empty()) {
    // The readable group: the kinds of the types opened several at a time; with none, every type.
    std::uint32_t group = 0;
    // Collects the group bits of the types that open several at a time. If these give 1, a type
    // with groups 2 is left out of the readable pattern below but still gets a filter of its own.
    for (int i = 0; i < count; ++i)
      if (const std::optional<OfferedFileType> row = RowOf(types[i]); row && row->severalAtOnce) group |= row->groups;
    std::string patterns;
    for (int i = 0; i < count; ++i) {
      const std::optional<OfferedFileType> row = RowOf(types[i]);
      if (!Offerable(row)) continue;
      if ((row->groups & group) == 0 && group != 0) continue;
      // Builds one pattern list parted by semicolons, such as "*.abc;*.def".
      patterns += (patterns.empty() ? "*." : ";*.") + row->extension;
    }
    if (!patterns.empty()) filters.push_back({"All Readable Files", patterns});
  }
  for (int i = 0; i < count; ++i) {
    // The default name decides this filter: "data.csv" gives "csv file" with "*.csv", and a name
    // without an extension gives "*.*". Without a name the type is looked up in the table like the
    // others.
    if (types[i] == kAnyFile && !name.empty()) {
      const std::string extension = ExtensionOf(name);
      filters.push_back(extension.empty() ? FileFilter{"Any file", "*.*"}
                                          : FileFilter{extension + " file", "*." + extension});
      continue;
    }
    const std::optional<OfferedFileType> row = RowOf(types[i]);
    if (Offerable(row)) filters.push_back({row->description, "*." + row->extension});
  }
  return filters;
}

std::string SaveDialogPath(const std::string& typed, const FileFilter& chosen) {
  std::string path = typed;
  if (!path.empty() && path.back() == '.') path.pop_back();
  // A filter with several patterns lends its first one: "*.txt;*.csv" gives "txt".
  const std::string first = chosen.patterns.substr(0, chosen.patterns.find(';'));
  const std::string filterExtension = first.size() > 2 ? first.substr(2) : std::string();
  if (ExtensionOf(path).empty()) path += "." + (filterExtension.empty() ? std::string("*") : filterExtension);
  const FourCharCode type = filterExtension == "*" ? kAnyFile : TypeOfExtension(filterExtension);
  const std::string extension = ExtensionOf(path);
  std::string wanted;
  // Under "*.*" a typed extension stays, and only the "*" added above is replaced: "notes" becomes
  // "notes.*" and then "notes.txt".
  if (type == kAnyFile || filterExtension == "*") {
    if (extension == "*") wanted = "txt";
  } else if (type != 0) {
    const std::optional<OfferedFileType> row = RowOf(type);
    if (row) wanted = row->extension;
  }
  // A known type imposes its table's extension, so "report.csv" under "*.txt" becomes "report.txt"
  // when the table says txt. The cut removes the extension but keeps the dot. An unknown type
  // leaves the name as it is.
  if (!wanted.empty() && wanted != extension) path = path.substr(0, path.size() - extension.size()) + wanted;
  return path;
}

bool AskSavePath(std::string& path, ConstStr255Param prompt, ConstStr255Param defaultName, const FourCharCode* types,
                 int count) {
  if (HeadlessFlag) {
    LogMessage("[ERROR] Output name unspecified in CLI mode (AskSave). Cancelling file creation");
    return false;
  }
  // Clears the folder on every return below, cancelled dialogs and the folder choice included, so
  // an unused one does not steer a later dialog.
  struct ClearNextFolder {
    ~ClearNextFolder() { NextDialogFolder.clear(); }
  } clearNextFolder;
  if (count > 0 && types[0] == kFolderChoice) return AskFolderPath(path, prompt);
  const std::string name = CleanName(defaultName ? PStrToString(defaultName) : std::string());
  FileDialogParams params;
  params.title = prompt ? PStrToString(prompt) : std::string();
  params.save = true;
  params.filters = BuildFileFilter(types, count, name);
  const std::string extension = ExtensionOf(name);
  // The dialog shows the name without extension and dot, "report" for "report.txt"; SaveDialogPath
  // adds one back from the filter.
  params.fileName = extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
  // NextDialogFolder goes before the folder of the path passed in, which is used only when the
  // first is empty or does not exist.
  if (!TakeNextDialogFolder(params) && !path.empty())
    params.folder = std::filesystem::absolute(path).parent_path().string();
  for (;;) {
    const std::optional<std::string> chosen = RunDialog(params);
    if (!chosen) return false;
    const FileFilter filter =
        params.filters.empty() ? FileFilter{"Any file", "*.*"} : params.filters[std::size_t(params.filterIndex)];
    const std::string typed = SaveDialogPath(*chosen, filter);
    // The test uses the completed name, since the extension added may be what makes it meet an
    // existing file. Any answer but 1, Replace, opens the dialog again.
    if (access(typed.c_str(), F_OK) == 0) {
      const std::string question =
          "The file \"" + std::filesystem::path(typed).filename().string() + "\" already exisits.";
      if (DoAlert(question.c_str(), "Replace existing file?", 0, nullptr, "Replace", "Don't Replace", nullptr, 0) != 1)
        continue;
    }
    path = ToolkitBooks().ChosenFilePath(typed);
    return !path.empty();
  }
}

bool AskFolderPath(std::string& folder, ConstStr255Param prompt) {
  FileDialogParams params;
  params.title = prompt ? PStrToString(prompt) : std::string();
  params.chooseFolder = true;
  params.filters.clear();
  params.folder = folder;
  const std::optional<std::string> chosen = RunDialog(params);
  // A path longer than 258 bytes is refused like a cancelled dialog, and folder keeps its old
  // value.
  if (!chosen || chosen->size() > kLongestFolderPath) return false;
  folder = ToolkitBooks().ChosenFilePath(*chosen);
  return !folder.empty();
}

bool AskOpenPath(std::string& path, ConstStr255Param prompt, const FourCharCode* types, int count) {
  FileDialogParams params;
  params.title = prompt ? PStrToString(prompt) : std::string();
  params.filters = BuildFileFilter(types, count, "");
  params.multiple = AllowsSeveral(types, count);
  TakeNextDialogFolder(params);
  const std::optional<std::string> chosen = RunDialog(params);
  if (!chosen) return false;
  // False here does not mean cancelled: the files are already queued, and path is left alone so
  // that the caller does not open one of them as well.
  if (params.chosen.size() > 1) {
    QueueChosenFiles(params.chosen);
    return false;
  }
  path = ToolkitBooks().ChosenFilePath(*chosen);
  return !path.empty();
}
