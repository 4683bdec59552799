// The command-line program's entry: reads the command line into the launch settings and runs
// the command-line shell on standard input and output, the engine's services alone installed.
// A run that asks for windows (no -i, -e, -E, -x or -h) becomes the windowed program
// (brantovale-desktop, beside this one) before anything else; when that cannot run, the
// interactive shell runs as it does without a display.
#include <optional>
#include <string>
#include <vector>

#include "app/desktop_program.h"
#include "app/shell_run.h"
#include "app/shell_services.h"
#include "sample/sample_resource.h"
#include "standard_plugins/standard_plugins_resource.h"

int main(int argc, char** argv) {
  // The arguments as given, for the windowed program: reading them blanks a -u password in
  // argv, which the windowed program reads (and blanks) again itself.
  const std::vector<std::string> arguments(argv, argv + argc);
  LaunchOptions options;
  if (const std::optional<int> status = ReadCommandLine(argc, argv, options)) return *status;
  if (!options.windowless) {
    StartDesktopProgram(arguments);
    options.windowless = options.interactive = true;
  }
  InstallShellServices();
  // The sample document the build made; the sample's maker shares the services above, not it.
  RegisterSampleDocumentResource();
  RegisterStandardPluginsResource();
  ApplyLaunchOptions(options);
  return RunShellToEnd(options);
}
