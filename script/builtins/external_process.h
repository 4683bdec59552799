// The subprocess runner of the external-program built-ins (External, SCP, Gestalt): starts a
// program by argument vector with posix_spawn, never through a shell, and captures what it
// writes to standard output and standard error, in the order written, until it closes
// them. Standard input is an empty pipe. The program runs in a process group of its own in
// the given folder; once its output ends it is left to finish on its own (reaped in the
// background). Any thread.
#pragma once

#include <string>
#include <vector>

struct ProcessOutput {
  bool started = false;  // the program could be started
  std::string output;    // its standard output and standard error together
};

// Runs argv[0] (a path; not searched for) with argv as its arguments in folder and waits
// until its output closes. A program that cannot be started answers started false and no
// output.
ProcessOutput RunProcessCaptureOutput(const std::vector<std::string>& argv, const std::string& folder = "/");
