// The default global value source: the folder answers, which need no document.
#include "script/global_value_source.h"

#include <filesystem>
#include <system_error>

#include "foundation/app_flags.h"
#include "foundation/process_state.h"
#include "storage/file_spec.h"
#include "storage/special_folders.h"

namespace {

CGlobalValueSource gDefaultSource;
CGlobalValueSource* gSource = nullptr;
const ProcessStateReset kResetValueSource([] { gSource = nullptr; });

std::string ExistingMagicFolder(int kind) {
  CFileSpec folder;
  if (!folder.SpecifyInMagicFolderC(kind, "", kMagicMustExist)) return {};
  if (!folder.Exists(kFolderKind)) return {};
  return folder.GetPathString();
}

}  // namespace

std::string CGlobalValueSource::ApplicationPath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path().string();
}

std::string CGlobalValueSource::CustomPlugInsPath() { return ExistingMagicFolder(kMagicCustomPlugIns); }

std::string CGlobalValueSource::StandardPlugInsPath() { return ExistingMagicFolder(kMagicStandardPlugIns); }

std::string CGlobalValueSource::AutomationFilesFolder() {
  const std::string folder = ProgramDataFolder() + "Automation Files/";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return folder;
}

CGlobalValueSource& GlobalValueSource() { return gSource ? *gSource : gDefaultSource; }

void SetGlobalValueSource(CGlobalValueSource* source) { gSource = source; }
