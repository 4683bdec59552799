// What the benches that work on documents inside the command-line program share: the run
// in private folders, with the program's services installed and its windowless
// application set up (preferences, number formatter, parser) around the benchmarks.
#pragma once

#include <cstdio>
#include <string>

#include "app/composition_root.h"
#include "documents/document_open.h"
#include "bench/bench_support.h"
#include "shell/command_line_app.h"
#include "shell/launch_options.h"

namespace bench_support {

// Opening options of the command-line program, for documents the benches open and make.
inline OpenDocumentOptions CommandLineOpen() {
  OpenDocumentOptions options;
  options.frontEnd = DocumentFrontEnd::kCommandLine;
  return options;
}

// Runs the benchmarks of argv inside the set-up, with folder set to the private root, then
// `after` while the application still exists; the status RunBenchmarks gives.
template <class After>
int RunInWindowlessShell(int argc, char** argv, std::string& folder, const RatioTable& table, const char* caption,
                         After after) {
  PrivateFolders folders;
  folder = folders.Root();
  InstallProgramServices();
  LaunchOptions options;
  options.windowless = options.QuietFlag = true;
  CShellApp app(options, stdin, stdout, stderr);
  app.IApplication();
  const int status = RunBenchmarks(argc, argv, table, caption, [] { benchmark::RunSpecifiedBenchmarks(); });
  after();
  return status;
}

}  // namespace bench_support
