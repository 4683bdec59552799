// A standalone script file run from the command line: compiled into a table of its own
// below the global script tables, given its arguments as the array __args (texts under the
// keys 0, 1, ...), and started by running its Load handler. The command-line shell calls it
// for a ".rororudu" or text file named on the command line.
#pragma once

#include <deque>
#include <string>

// Runs the script text under name; arguments are taken off the front of the list. False
// when the script does not compile (logged "[ERROR] script compilation failed: ..."); a
// run-time error of the Load handler is logged by the run time and still answers true.
// Handlers declared "elevated" run without elevation (logged): the file is of no trusted origin.
// path: the file the text was read from, which the script keeps (its errors and the
// debugger's Deactivate show it there).
bool RunStandaloneScript(const std::string& name, std::string text, std::deque<std::string>& arguments,
                         const std::string& path = {});

// How a script whose Load handler has returned waits for the asynchronous transfers still
// running: the command line waits for them (five minutes at most) before it unloads the
// script; the windowed program (keep) leaves the script loaded and goes on.
void KeepScriptsForTransfers(bool keep);
// The windowed program's idle pass: runs the completion handlers of the transfers that
// have ended, then, once no transfer runs, unloads the scripts kept for them. Main thread.
void RunTransferCompletions();
