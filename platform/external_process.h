// External processes: every program the system runs is started here, by argument vector
// with posix_spawn, never through a shell. RunProcessCaptureOutput runs one to the end of
// its output (standard output and standard error in one stream, standard input an empty
// pipe) on the calling thread; CExternalProcess does the same on a worker thread so that its
// owner can poll, give up and kill a program that hangs (the whole process group). The
// program runs in a process group of its own, with default signal dispositions.
// Used by the script built-ins External, SCP and Gestalt, and by the launcher.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ProcessOutput {
  bool started = false;  // the program could be started
  std::string output;    // its standard output and standard error together
};

// Runs argv[0] (a path; not searched for) with argv as its arguments in folder and waits
// until its output closes. A program that cannot be started answers started false and no
// output. started, when given, is called with the child's id as soon as it runs.
ProcessOutput RunProcessCaptureOutput(const std::vector<std::string>& argv, const std::string& folder = "/",
                                      const std::function<void(pid_t)>& started = {});

// A program run on a worker thread. Owned by one thread, which may destroy it at any time:
// the worker keeps the state it shares with its owner alive by itself, so a runner that is
// killed or destroyed while its program runs never touches freed memory.
class CExternalProcess {
 public:
  CExternalProcess(std::vector<std::string> argv, std::string folder = "/");
  // A running program is killed; the worker finishes on its own.
  ~CExternalProcess();
  CExternalProcess(const CExternalProcess&) = delete;
  CExternalProcess& operator=(const CExternalProcess&) = delete;

  // Starts the worker the first time; every call answers whether the program has ended
  // and its output is complete.
  bool Start();
  bool Done() const;
  // The output once Done (empty before, and after Kill).
  ProcessOutput Result() const;
  // Ends the program (SIGKILL to its process group) and gives it up: Done becomes true
  // with no output. False when there was no running program to end (not started, or
  // ended already); a program still being started is killed as soon as it runs.
  bool Kill();

 private:
  struct State;
  std::shared_ptr<State> mState;
  std::vector<std::string> mArgv;
  std::string mFolder;
  bool mStarted = false;
};

// Starts a program without waiting for it (argv[0] a path, or a name looked for on PATH
// when it has no '/'); the child is reaped in the background. False when it could not be
// started.
bool LaunchProgram(const std::vector<std::string>& argv);

// Hands a file or a link to the desktop's default handler: "xdg-open" with the path as
// its one argument, no shell, not waited for. False when xdg-open could not be started.
bool OpenWithDesktop(const std::string& pathOrLink);
