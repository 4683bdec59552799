// "convertpkg" src=<.bvblob or .bvpkg file> dst=<folder>: the package rewritten by the plug-in
// subsystem as a package folder signed with its signer's key ("bad src path", "incorrect
// file type", or the writer's failure; nothing is replied on success).
#include <filesystem>

#include "foundation/associative_list.h"
#include "scriptide/packages/package_conversion.h"
#include "shell/command_line_app.h"
#include "storage/file_types.h"

bool CShellApp::CommandConvertPkg(const AssociativeList& parameters) {
  const std::string src = parameters.Lookup("src");
  std::error_code error;
  if (src.empty() || !std::filesystem::is_regular_file(src, error)) {
    Reply(false, "bad src path", "");
    return true;
  }
  const std::string extension = std::filesystem::path(src).extension().string();
  const FourCharCode type = extension.empty() ? 0 : FileTypeFromExtension(extension.substr(1));
  if (type != MakeFourCharCode("ZOra") && type != MakeFourCharCode("Sbpk")) {
    Reply(false, "incorrect file type", "");
    return true;
  }
  const std::string failure = ConvertPackageToFolder(src, parameters.Lookup("dst"));
  if (!failure.empty()) Reply(false, failure, "");
  return true;
}
