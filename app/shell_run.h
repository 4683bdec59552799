// What both of the program's images do with their command line: read it into the launch
// settings (answering a usage error, --help and --version), and run the command-line shell
// on standard input and output to the end of the process. The command-line program runs the
// shell and hands a run that asks for windows to the windowed program (desktop_program.h);
// the windowed program runs the shell when no display is there.
#pragma once

#include <optional>

#include "shell/launch_options.h"

// Reads the command line into options. The exit status when the run is already over: a
// usage error (written to standard error), or the manual page or version written.
std::optional<int> ReadCommandLine(int argc, char** argv, LaunchOptions& options);

// The launch settings that hold for a run of either kind: the server connection's and the
// log file's name.
void ApplyLaunchOptions(const LaunchOptions& options);

// Runs the shell and ends the process with its status, its output written. A failure that
// escapes the run is logged and answers 1, the status main returns.
int RunShellToEnd(const LaunchOptions& options);
