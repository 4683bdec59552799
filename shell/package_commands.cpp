#include "shell/package_commands.h"

#include <filesystem>

#include "foundation/associative_list.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "shell/command_line_app.h"
#include "foundation/message_texts.h"
#include "storage/file_types.h"

namespace {

ConvertPackageOperation gConvertPackage = nullptr;
StartupScriptsLoader gStartupScripts = nullptr;
const ProcessStateReset kResetPackageCommands([] {
  gConvertPackage = nullptr;
  gStartupScripts = nullptr;
});

}  // namespace

BV_STARTUP_CODE void SetConvertPackageOperation(ConvertPackageOperation operation) { gConvertPackage = operation; }
BV_STARTUP_CODE void SetStartupScriptsLoader(StartupScriptsLoader loader) { gStartupScripts = loader; }
void LoadStartupScripts() {
  if (gStartupScripts) gStartupScripts();
}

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
  if (!gConvertPackage) {
    Str255 text;
    GetAutomationErrorText(text, kNotImplementedError);
    Reply(false, PStrToString(text), "");
    return true;
  }
  const std::string failure = gConvertPackage(src, parameters.Lookup("dst"));
  if (!failure.empty()) Reply(false, failure, "");
  return true;
}
