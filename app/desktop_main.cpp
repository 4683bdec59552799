// The windowed program's entry (brantovale-desktop, which the command-line program becomes
// when a run asks for windows): reads the command line into the launch settings, then runs
// the windowed program when a display is there (handing its documents to a running instance
// of the same user when there is one) and the command-line shell otherwise, or when -i, -e,
// -E, -x or -h asked for it.
#include <cstdio>
#include <optional>

#include "app/composition_root.h"
#include "app/shell_run.h"
#include "app/windowed_run.h"
#include "sample/sample_resource.h"
#include "shell/program_version.h"
#include "standard_plugins/standard_plugins_resource.h"

int main(int argc, char** argv) {
  LaunchOptions options;
  if (const std::optional<int> status = ReadCommandLine(argc, argv, options)) return *status;
  InstallProgramServices();
  // The sample document the build made; the sample's maker shares the services above, not it.
  RegisterSampleDocumentResource();
  RegisterStandardPluginsResource();
  ApplyLaunchOptions(options);
  if (!options.windowless) {
    WindowLayerHandle layer = OpenWindowLayer(true);
    if (WindowLayerDisplay(*layer)) return RunWindowedProgram(*layer, options);
    // No display: the command-line shell on standard input and output.
    std::fprintf(stderr, "%s: no X display; the command-line shell runs (help lists its commands)\n",
                 ProgramVersionText());
    options.windowless = options.interactive = true;
  }
  return RunShellToEnd(options);
}
