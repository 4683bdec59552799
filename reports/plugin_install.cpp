/*
 * Decides where a plug-in file belongs and copies it there with the user's consent. The file's
 * extension gives a type code, and a fixed table maps that code to one of the custom folders; a
 * type without a row is not installed. Installing asks first, makes the folders, reads the source
 * whole and then replaces the destination through a partial file. Refusals go through one helper
 * that logs, alerts and yields the false that the installer returns. The test for standard
 * plug-ins is separate and works on folder names alone, walking up from the file.
 */
#include "reports/plugin_install.h"

#include <strings.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/log.h"
#include "platform/ui_port.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"

namespace {

namespace fs = std::filesystem;

struct InstallRow {
  FourCharCode type;
  PlugInFolder folder;
};
constexpr InstallRow kInstallRows[] = {
    {MakeFourCharCode("CREP"), PlugInFolder::CustomReports}, {MakeFourCharCode("SREP"), PlugInFolder::CustomReports},
    {MakeFourCharCode("RCHN"), PlugInFolder::CustomReports}, {MakeFourCharCode("REPT"), PlugInFolder::CustomForms},
    {MakeFourCharCode("ASST"), PlugInFolder::CustomForms},   {MakeFourCharCode("INVC"), PlugInFolder::CustomForms},
    {MakeFourCharCode("JOB_"), PlugInFolder::CustomForms},   {MakeFourCharCode("PROD"), PlugInFolder::CustomForms},
    {MakeFourCharCode("REMT"), PlugInFolder::CustomForms},   {MakeFourCharCode("STMT"), PlugInFolder::CustomForms},
    {MakeFourCharCode("IMPO"), PlugInFolder::CustomImportMaps},
};

// Null means the type has no custom folder, which both callers treat as an ordinary answer and not
// as an error.
const InstallRow* RowOf(FourCharCode type) {
  for (const InstallRow& row : kInstallRows)
    if (row.type == type) return &row;
  return nullptr;
}

// The dot is dropped before the lookup, so "Sales.crep" is looked up as "crep"; a name without an
// extension, or ending in a bare dot, gives 0, which has no row.
FourCharCode TypeOfPath(const std::string& path) {
  const std::string extension = fs::path(path).extension().string();
  return extension.size() > 1 ? FileTypeFromExtension(extension.substr(1)) : 0;
}

// Only b is normalised here, so a must arrive normalised. An empty b, a folder without a path,
// matches nothing.
bool SameFolder(const fs::path& a, const std::string& b) {
  return !b.empty() && strcasecmp(a.string().c_str(), fs::path(b).lexically_normal().string().c_str()) == 0;
}

bool Refuse(const char* what, const std::string& path) {
  LogMessage("[ERROR] %s: %s", what, path.c_str());
  DoAlert("The file could not be installed.", what, 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return false;
}

}  // namespace

bool IsInStandardPluginsFolder(const std::string& path) {
  std::error_code error;
  if (path.empty() || !fs::exists(path, error)) return false;
  const std::string navigator = PlugInFolderSpec(PlugInFolder::StandardNavigator).GetPathString();
  const std::string standard = PlugInFolderSpec(PlugInFolder::StandardRoot).GetPathString();
  // Climbs from the nearest folder towards the root. The Navigator folder lies below the standard
  // one and is met first, so Navigator/Page.html ends with false before the standard folder could
  // answer true.
  for (fs::path folder = fs::path(path).lexically_normal().parent_path(); !folder.empty() && folder != folder.root_path();
       folder = folder.parent_path()) {
    if (SameFolder(folder, navigator)) return false;
    if (SameFolder(folder, standard)) return true;
  }
  return false;
}

std::string PluginInstallFolder(FourCharCode type) {
  const InstallRow* row = RowOf(type);
  return row ? PlugInFolderSpec(row->folder).GetPathString() : std::string();
}

bool InstallPlugin(const std::string& path) {
  const InstallRow* row = RowOf(TypeOfPath(path));
  if (!row) return true;
  std::error_code error;
  const std::string target = PlugInFolderSpec(row->folder).GetPathString();
  if (!target.empty() && fs::is_directory(target, error) &&
      SameFolder(fs::path(path).lexically_normal().parent_path(), target))
    return true;
  // Declining is not a failure: the result stays true, as it does for a file that needs no
  // installing.
  if (DoAlert("Install this file?", "The file will be copied to the Brantovale Custom Plugins folder", 1, nullptr,
              "Install", "Don't Install", nullptr, 0) != 1)
    return true;
  if (!EnsureCustomPluginsFolder()) return Refuse("There is no custom plug-ins folder", path);
  // The path is asked for again because the custom folders may have come into being only in the
  // step before.
  const std::string folder = PlugInFolderSpec(row->folder).GetPathString();
  if (folder.empty() || !fs::is_directory(folder, error)) return Refuse("The plug-ins folder could not be made", path);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A source that could not be opened leaves the stream failed and stops here, before anything is
  // created in the plug-ins folder.
  if (!in.good() && !in.eof()) return Refuse("The file could not be read", path);
  const fs::path destination = fs::path(folder) / fs::path(path).filename();
  if (fs::exists(destination, error) &&
      DoAlert("Replace existing file?", "There is already a file with the same name. Do you want to replace it?", 1,
              nullptr, "Replace", "Cancel", nullptr, 0) != 1)
    return true;
  // Written beside the destination and renamed over it: a failed copy leaves the old file.
  const fs::path partial = destination.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << bytes.str();
    out.close();
    // Closing flushes the stream, so testing it afterwards also catches a write that fails only at
    // that point.
    if (!out) {
      fs::remove(partial, error);
      return Refuse("The file could not be written", destination.string());
    }
  }
  fs::rename(partial, destination, error);
  if (error) {
    fs::remove(partial, error);
    return Refuse("The file could not be written", destination.string());
  }
  return true;
}
