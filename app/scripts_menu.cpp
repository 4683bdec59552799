#include "app/scripts_menu.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/document_commands.h"
#include "documents/privileges.h"
#include "foundation/pstring.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/external_process.h"
#include "platform/window/menus.h"
#include "reports/run/report_run.h"
#include "script/builtins/document_builtins.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/standalone_script.h"
#include "scriptide/packages/code_signature.h"
#include "scriptide/packages/package_file.h"
#include "scriptide/packages/script_loader.h"
#include "scriptide/plugins/plugin_menus.h"
#include "storage/file_system.h"
#include "storage/plugin_folders.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_layer.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int16_t kCommandMenu = 21;
constexpr std::int32_t kLastScriptCommand = 3259;

const CFileSys* sBuiltFor = nullptr;
std::size_t sScriptCommandsShown = 0;  // the script commands of the last build
int sOwnItems = -1;  // the Command menu's own items, counted at the first build
std::vector<std::int32_t> sCommands;
std::vector<std::pair<std::int32_t, std::string>> sTitles;
const ProcessStateReset kReset([] {
  sBuiltFor = nullptr;
  sScriptCommandsShown = 0;
  sOwnItems = -1;
  sCommands.clear();
  sTitles.clear();
});

// The file of that name in the folder or one of its folders; "" when none.
std::string FindIn(const CFileSpec& folder, const std::string& name) {
  std::error_code error;
  const fs::path root = folder.GetPathString();
  if (root.empty() || !fs::is_directory(root, error)) return {};
  if (fs::is_regular_file(root / name, error)) return (root / name).string();
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (it.depth() > 1) continue;
    if (it->is_regular_file(error) && it->path().filename() == name) return it->path().string();
  }
  return {};
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

const std::vector<std::int32_t>& UpdateScriptsMenu() {
  if (!gBartender || (gFileSys == sBuiltFor && ScriptMenuCommands().size() == sScriptCommandsShown)) return sCommands;
  sBuiltFor = gFileSys;
  sScriptCommandsShown = ScriptMenuCommands().size();
  sCommands.clear();
  sTitles.clear();
  if (sOwnItems < 0) sOwnItems = gMenus ? gMenus->GetMenuItemCount(gBartender->MenuOf(kCommandMenu)) : 0;
  gBartender->TruncateMenuByNumber(kCommandMenu, sOwnItems);
  if (!gFileSys) return sCommands;
  PlugInMenu menu;
  BuildExternalsMenu(menu);
  for (const PlugInMenuItem& item : menu.items) {
    gBartender->InsertMenuCommand(kCommandMenu, 9999, item.command, item.separator ? "(-" : item.title);
    if (item.separator) continue;
    sCommands.push_back(item.command);
    sTitles.emplace_back(item.command, item.title);
  }
  // The commands scripts installed, after a separator of their own.
  for (const ScriptMenuCommand& installed : ScriptMenuCommands()) {
    if (&installed == &ScriptMenuCommands().front()) gBartender->InsertMenuCommand(kCommandMenu, 9999, 0, "(-");
    gBartender->InsertMenuCommand(kCommandMenu, 9999, installed.command, installed.text);
    sCommands.push_back(installed.command);
    sTitles.emplace_back(installed.command, installed.text);
  }
  return sCommands;
}

bool IsScriptsMenuCommand(std::int32_t command) {
  return command >= kFirstExternalsCommand && command <= kLastScriptCommand;
}

bool RunScriptsMenuCommand(std::int32_t command) {
  for (const auto& [listed, title] : sTitles)
    if (listed == command) return RunPlugInFile(title, command <= kLastExternalsCommand);
  LogMessage("[ERROR] the Command menu has no script for command %d", int(command));
  return false;
}

bool RunPlugInFile(const std::string& name, bool custom) {
  // A command a script installed runs its handler, in the script that installed it.
  if (NativeHelperScript* host = HeadHost()) {
    for (const ScriptMenuCommand& installed : ScriptMenuCommands()) {
      if (installed.text != name) continue;
      Str255 key;
      StringToPStr(installed.handler, key);
      host->InvokeHandler(key, {});
      return true;
    }
  }
  std::string path = FindIn(PlugInFolderSpec(custom ? PlugInFolder::CustomScripts : PlugInFolder::StandardScripts), name);
  // Both folders' files share the menu's numbers: the other folder is looked in too.
  if (path.empty())
    path = FindIn(PlugInFolderSpec(custom ? PlugInFolder::StandardScripts : PlugInFolder::CustomScripts), name);
  if (path.empty()) {
    LogMessage("[ERROR] no plug-in file \"%s\"", name.c_str());
    return false;
  }
  CFileSpec spec;
  spec.SetPath(path.c_str());
  const FourCharCode type = spec.GetFileType();
  if (type == MakeFourCharCode("BVsl") || type == MakeFourCharCode("TEXT")) {
    if (!CheckPrivilege(kScriptingPrivilege, false)) return false;
    std::deque<std::string> arguments;
    return RunStandaloneScript(spec.GetNameString(), ReadWhole(path), arguments, path);
  }
  if (type == MakeFourCharCode("CREP")) return RunReportFile(path, nullptr, nullptr);
  if (type == kBlobFileType || type == kPackageFileType) {
    // A package runs once: its scripts load (their Load handlers run) in a host of their
    // own on the chain, which goes again afterwards.
    if (!CheckPrivilege(kScriptingPrivilege, false)) return false;
    auto* host = new NativeHelperScript;
    host->mDomain = kLaunchLoadDomain;
    host->mName = spec.GetNameString();
    AppendHost(host);
    const TrustedSigners trusted = TrustedSignerList();
    const bool loaded = LoadExternalScriptOrPackage(host, path, false, false, &trusted, nullptr);
    host->UnloadScripts();
    UnlinkHost(host);
    delete host;
    return loaded;
  }
  // A deployment file is opened as File > Open opens it (install into the document or an
  // editor); any other file by the desktop's application for it.
  if (type == MakeFourCharCode("BVxx")) return OpenDocumentCommand(path);
  return OpenWithDesktop(path);
}
