// Program entry: reads the command line into the launch settings, then runs the windowed
// program when a display is there (handing its documents to a running instance of the same
// user when there is one) and the command-line shell otherwise, or when -i, -e, -E, -x or
// -h asked for it.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "app/composition_root.h"
#include "app/windowed_run.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "sample/sample_resource.h"
#include "script/compiler/document_scripts.h"
#include "shell/command_line_app.h"
#include "shell/document_commands.h"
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
  OpenLogFile();
  SetUpStandardStreams();
  CShellApp app(options, stdin, stdout, stderr);
  app.IApplication();
  app.Startup();
  app.EndProcessWithLoop();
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
  ApplyLaunchOptions(options);
  if (options.printHelp) {
    std::fputs(ManualPageText().c_str(), stdout);
    return 0;
  }
  if (options.printVersion) {
    std::printf("%s\r\n", ProgramVersionNumber());
    return 0;
  }
  if (!options.windowless) {
    WindowLayerHandle layer = OpenWindowLayer(true);
    if (WindowLayerDisplay(*layer)) return RunWindowedProgram(*layer, options);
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
