// Program entry: reads the command line into the options record and runs the
// command-line shell on it.
#include <cstdio>
#include <exception>
#include <string>

#include "app/composition_root.h"
#include "app/main_frame.h"
#include "documents/document_open.h"
#include "documents/sample_document.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "sample/sample_resource.h"
#include "script/compiler/document_scripts.h"
#include "shell/command_line_app.h"
#include "shell/command_line_options.h"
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

int RunShell(const CommandLineOptions& options) {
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

}  // namespace

int main(int argc, char** argv) {
  InstallProgramServices();
  // The sample document the build made; the sample's maker shares the services above, not it.
  RegisterSampleDocumentResource();
  RegisterStandardPluginsResource();
  CommandLineOptions options;
  std::string error;
  if (!ParseCommandLine(argc, argv, options, error)) {
    std::fprintf(stderr, "brantovale: %s\n", error.c_str());
    return kUsageStatus;
  }
  if (options.printVersion) {
    std::printf("%s\r\n", ProgramVersionNumber());
    return 0;
  }
  if (!options.windowless) {
    WindowLayerHandle layer = OpenWindowLayer(true);
    if (!WindowLayerDisplay(*layer)) {
      std::fprintf(stderr, "%s: no X display to open the windowed application on; run with -i, -e or -E "
                           "(see brantovale -i, then help)\n", ProgramVersionText());
      return kUsageStatus;
    }
    CMainFrame frame(*layer);
    // -W: the sample's copy in the data folder opens in the windowed program too.
    if (options.sampleDocument) {
      OpenSampleDocument({}, [](const std::string& path) {
        OpenDocumentOptions open;
        open.frontEnd = DocumentFrontEnd::kWindowed;
        return OpenDocument(path.c_str(), open).opened;
      });
    }
    const int status = frame.Run();
    if (LocalDocumentIsOpen()) CloseDocument(true);
    return status;
  }
  // A failure that escapes the run ends it with status 1 (some exceptions carry no text).
  try {
    return RunShell(options);
  } catch (const std::exception& failure) {
    const char* reason = failure.what();
    LogMessage("[FAIL] %s", reason ? reason : "");
  } catch (...) {
    LogMessage("[FAIL] unexpected failure");
  }
  return 1;
}
