// Program entry: reads the command line into the launch settings, then runs the windowed
// program when a display is there (handing its documents to a running instance of the same
// user when there is one) and the command-line shell otherwise, or when -i, -e, -E, -x or
// -h asked for it.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <exception>
#include <string>

#include "app/composition_root.h"
#include "app/instance_channel.h"
#include "app/application_chores.h"
#include "app/main_frame.h"
#include "app/quoms_app.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "storage/file_types.h"
#include "storage/special_folders.h"
#include "app/document_commands.h"
#include "documents/document_open.h"
#include "documents/sample_document.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "sample/sample_resource.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/script_name_tables.h"
#include "script/parser.h"
#include "scriptide/packages/script_loader.h"
#include "storage/plugin_folders.h"
#include "server/server_client_state.h"
#include "shell/command_line_app.h"
#include "shell/launch_options.h"
#include "shell/program_version.h"
#include "standard_plugins/standard_plugins_resource.h"

namespace {

constexpr int kUsageStatus = 2;
constexpr std::size_t kStreamBufferSize = 512;

// Standard input and output line-buffered in 512-byte buffers.
void SetUpStandardStreams() {
  static char inBuffer[kStreamBufferSize];
  static char outBuffer[kStreamBufferSize];
  std::setvbuf(stdin, inBuffer, _IOLBF, sizeof inBuffer);
  std::setvbuf(stdout, outBuffer, _IOLBF, sizeof outBuffer);
}

int RunShell(const LaunchOptions& options) {
  SetHeadlessFlag(true);
  SetQuietFlag(options.QuietFlag);
  // -Z: the document's "_SERVER_" scripts only; -z: all of them.
  SetHeadlessDocumentScripts(options.ServerScriptsFlag    ? HeadlessDocumentScripts::kServerOnly
                             : options.HeadlessScriptsFlag ? HeadlessDocumentScripts::kAll
                                                           : HeadlessDocumentScripts::kNone);
  if (!options.logFileName.empty()) SetLogNameOption(options.logFileName.c_str());
  OpenLogFile();
  SetUpStandardStreams();
  CShellApp app(options, stdin, stdout, stderr);
  app.IApplication();
  app.Startup();
  app.Run();
  app.Shutdown();
  return app.ExitStatus();
}

// The shell's run is over: its documents closed, the preferences saved, the log written.
// What is left are the program's static objects, whose destructors would only give memory
// back, paging their code in to do it (a sixth of a short run's page faults): the process
// ends with its buffered output written and the chores registered for a quick exit done
// (temporary files that were mailed), as ExitToShell ends it. A sanitizer build ends
// through exit, so that the leak check runs.
[[noreturn]] void EndShellRun(int status) {
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  std::exit(status);
#else
  std::quick_exit(status);
#endif
}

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

int RunWindowed(CWindowLayer& layer, const LaunchOptions& options) {
  LoadProgramPreferences();
  // The expression language's global names (its operator words among them), as the shell
  // makes them: reports and searches run from the menus need them.
  if (!gParser) MakeParser();
  // The plug-in folders, then the Autoload folder's "Preload_" packages, each in a host of
  // its own, as the command-line program loads them.
  SetUpPlugInFolders();
  InitScriptNameTables();
  LoadAutoloadScripts();
  const std::string dataFolder = ProgramDataFolderSpec().GetPathString();
  const std::string socketPath = InstanceSocketPath(dataFolder);
  if (HandedToRunningInstance(options, socketPath)) return 0;
  InstallEndOfSessionSignals();
  CMainFrame frame(layer);
  CQuomsApp& app = frame.Application();
  auto channel = std::make_unique<CInstanceChannel>();
  if (channel->Listen(socketPath)) app.TakeInstanceChannel(std::move(channel));
  app.autosaveFolder = dataFolder;
  // -W: the sample's copy in the data folder opens in the windowed program too.
  if (options.sampleDocument) {
    OpenSampleDocument({}, [](const std::string& path) {
      OpenDocumentOptions open;
      open.frontEnd = DocumentFrontEnd::kWindowed;
      return OpenDocument(path.c_str(), open).opened && StartDocumentScripts();
    });
    app.UpdateMainWindowTitle();
  }
  // Documents named on the command line open on the first rounds of the loop.
  for (const std::string& argument : StartupArguments({options.FileArguments.begin(), options.FileArguments.end()})) PostOpenDocumentChore(argument);
  const int status = frame.Run();
  if (LocalDocumentIsOpen()) CloseDocument(true);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  InstallProgramServices();
  // The sample document the build made; the sample's maker shares the services above, not it.
  RegisterSampleDocumentResource();
  RegisterStandardPluginsResource();
  LaunchOptions options;
  std::string error;
  if (!ParseCommandLine(argc, argv, options, error)) {
    std::fprintf(stderr, "brantovale: %s\n", error.c_str());
    return kUsageStatus;
  }
  gServerClient.noManualConnection = options.noManualConnect;
  gServerClient.fetchPlugins = options.fetchServerPlugins;
  if (options.printVersion) {
    std::printf("%s\r\n", ProgramVersionNumber());
    return 0;
  }
  if (!options.windowless) {
    WindowLayerHandle layer = OpenWindowLayer(true);
    if (WindowLayerDisplay(*layer)) return RunWindowed(*layer, options);
    // No display: the command-line shell on standard input and output.
    std::fprintf(stderr, "%s: no X display; the command-line shell runs (help lists its commands)\n",
                 ProgramVersionText());
    options.windowless = options.interactive = true;
  }
  // A failure that escapes the run ends it with status 1 (some exceptions carry no text).
  try {
    EndShellRun(RunShell(options));
  } catch (const std::exception& failure) {
    const char* reason = failure.what();
    LogMessage("[FAIL] %s", reason ? reason : "");
  } catch (...) {
    LogMessage("[FAIL] unexpected failure");
  }
  return 1;
}
