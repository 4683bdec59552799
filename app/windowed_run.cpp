#include "app/windowed_run.h"

#include <strings.h>

#include <memory>
#include <string>

#include "app/application_chores.h"
#include "app/document_commands.h"
#include "app/home_window.h"
#include "app/instance_channel.h"
#include "app/main_frame.h"
#include "app/quoms_app.h"
#include "app/software_update.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/sample_document.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "platform/speech.h"
#include "platform/window/window_layer.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/script_name_tables.h"
#include "script/parser.h"
#include "scriptide/packages/script_loader.h"
#include "server/server_client_state.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"
#include "storage/special_folders.h"

namespace {

// The preference that lets several windowed instances run side by side.
constexpr std::size_t kMultiLaunchPreference = 980;

bool IsDocumentOrLink(const std::string& argument) {
  if (strncasecmp(argument.c_str(), "brantovale://", 13) == 0) return true;
  const std::size_t dot = argument.rfind('.');
  return dot != std::string::npos && FileTypeFromExtension(argument.substr(dot + 1)) == 'BVD8';
}

// Hands the arguments to a running instance when this one should not start its own
// windows: with several instances allowed only files other than documents and links go
// (and only when there are some); otherwise everything does.
bool HandedToRunningInstance(const LaunchOptions& options, const std::string& socketPath) {
  if (options.softwareUpdateRun || socketPath.empty()) return false;
  if (options.multiLaunch || PreferencesOf(*gGlobal).Byte(kMultiLaunchPreference) != 0) {
    if (options.FileArguments.empty()) return false;
    for (const std::string& argument : options.FileArguments)
      if (IsDocumentOrLink(argument)) return false;
  }
  return ForwardToRunningInstance(socketPath, options.FileArguments);
}

}  // namespace

int RunWindowedProgram(CWindowLayer& layer, const LaunchOptions& options) {
  LoadProgramPreferences();
  // A host without the desktop's sound speaks through its own engine while it runs.
  struct SpeechEngineBack {
    SpeechEngine* engine;
    ~SpeechEngineBack() { SetSpeechEngine(engine); }
  } speechBack{CurrentSpeechEngine()};
  if (SpeechEngine* own = layer.Host().Speech()) SetSpeechEngine(own);
  // The log file of the run, which Help > Support Info shows (as the shell keeps one).
  OpenLogFile();
  // The expression language's global names (its operator words among them), as the shell
  // makes them: reports and searches run from the menus need them.
  if (!gParser) MakeParser();
  // The plug-in folders, then the Autoload folder's "Preload_" packages, each in a host of
  // its own, as the command-line program loads them.
  SetUpPlugInFolders();
  InitScriptNameTables();
  LoadAutoloadScripts();
  // They go with the run, however it ends.
  struct AutoloadScriptsBack {
    ~AutoloadScriptsBack() { UnloadAutoloadScripts(); }
  } autoloadBack;
  const std::string dataFolder = ProgramDataFolderSpec().GetPathString();
  const std::string socketPath = InstanceSocketPath(dataFolder);
  if (HandedToRunningInstance(options, socketPath)) return 0;
  InstallEndOfSessionSignals();
  CMainFrame frame(layer);
  CQuomsApp& app = frame.Application();
  // A close box pressed as the frame first showed has quit already: the frame is gone and
  // nothing more opens on it.
  if (!app.running) return 0;
  auto channel = std::make_unique<CInstanceChannel>();
  if (channel->Listen(socketPath)) app.TakeInstanceChannel(std::move(channel));
  app.autosaveFolder = dataFolder;
  // -W: the sample's copy in the data folder opens in the windowed program too.
  if (options.sampleDocument) {
    OpenSampleDocument({}, [](const std::string& path) {
      OpenDocumentOptions open;
      open.frontEnd = DocumentFrontEnd::kWindowed;
      return OpenDocument(path.c_str(), open).opened && FinishDocumentOpen();
    });
    app.UpdateMainWindowTitle();
    if (!app.running) return 0;  // the close box pressed while the sample opened
  }
  // The home window: the sample's open has shown its Navigator; without a document the
  // Welcome window shows until a document of the command line opens.
  if (!AnyDocumentOpen()) ShowWelcomeWindow();
  // Documents named on the command line open on the first rounds of the loop.
  for (const std::string& argument : StartupArguments({options.FileArguments.begin(), options.FileArguments.end()})) PostOpenDocumentChore(argument);
  // A software update check that is due fetches the update feed beside the loop.
  StartAutomaticUpdateCheck();
  const int status = frame.Run();
  if (LocalDocumentIsOpen()) CloseDocument(true);
  return status;
}
