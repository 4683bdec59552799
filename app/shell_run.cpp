#include "app/shell_run.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "script/compiler/document_scripts.h"
#include "server/server_client_state.h"
#include "shell/command_line_app.h"
#include "shell/document_commands.h"
#include "shell/program_version.h"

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

std::optional<int> ReadCommandLine(int argc, char** argv, LaunchOptions& options) {
  std::string error;
  if (!ParseCommandLine(argc, argv, options, error)) {
    std::fprintf(stderr, "brantovale: %s\n", error.c_str());
    return kUsageStatus;
  }
  if (options.printHelp) {
    std::fputs(ManualPageText().c_str(), stdout);
    return 0;
  }
  if (options.printVersion) {
    std::printf("%s\r\n", ProgramVersionNumber());
    return 0;
  }
  return std::nullopt;
}

void ApplyLaunchOptions(const LaunchOptions& options) {
  SetServerStartOptions(options.noManualConnect, options.fetchServerPlugins);
  if (!options.logFileName.empty()) SetLogNameOption(options.logFileName.c_str());
}

int RunShellToEnd(const LaunchOptions& options) {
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
