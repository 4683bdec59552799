#include "platform/external_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/thread_annotations.h"

extern char** environ;

namespace {

// Closes both ends of a pipe that are still open.
struct Pipe {
  int fds[2] = {-1, -1};
  bool Open() { return ::pipe2(fds, O_CLOEXEC) == 0; }
  void Close(int end) {
    if (fds[end] >= 0) ::close(fds[end]);
    fds[end] = -1;
  }
  ~Pipe() {
    Close(0);
    Close(1);
  }
};

// argv as posix_spawn takes it: the texts' pointers, ended by a null one.
std::vector<char*> ArgumentVector(const std::vector<std::string>& argv) {
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  return arguments;
}

// Spawns argv with its input from input's read end and its output and errors into
// output's write end; the child's pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& folder, Pipe& input, Pipe& output) {
  std::vector<char*> arguments = ArgumentVector(argv);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, input.fds[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.fds[1], STDERR_FILENO);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // A process group of its own (Ctrl+C at the shell stops the script, not the program)
  // and the default signal dispositions and mask.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int error = posix_spawn(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? pid : -1;
}

}  // namespace

ProcessOutput RunProcessCaptureOutput(const std::vector<std::string>& argv, const std::string& folder,
                                      const std::function<void(pid_t)>& started) {
  ProcessOutput result;
  Pipe input, output;
  if (argv.empty() || !input.Open() || !output.Open()) return result;
  const pid_t pid = Spawn(argv, folder, input, output);
  input.Close(0);
  input.Close(1);  // the program reads an empty input
  output.Close(1);
  if (pid < 0) return result;
  result.started = true;
  if (started) started(pid);
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(output.fds[0], buffer, sizeof buffer);
    if (got > 0) {
      result.output.append(buffer, std::size_t(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  // The program may go on after closing its output; nothing waits for it here.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return result;
}

// ---- The runner ----

struct CExternalProcess::State {
  CMutex mutex;
  pid_t pid GUARDED_BY(mutex) = 0;        // while the program runs
  bool done GUARDED_BY(mutex) = false;    // ended, or given up
  bool killed GUARDED_BY(mutex) = false;  // given up by Kill
  ProcessOutput result GUARDED_BY(mutex);
};

CExternalProcess::CExternalProcess(std::vector<std::string> argv, std::string folder)
    : mState(std::make_shared<State>()), mArgv(std::move(argv)), mFolder(std::move(folder)) {}

CExternalProcess::~CExternalProcess() {
  if (mStarted && !Done()) Kill();
}

bool CExternalProcess::Start() {
  if (!mStarted) {
    mStarted = true;
    // The worker holds the shared state, so it may outlive the runner.
    std::thread([state = mState, argv = mArgv, folder = mFolder] {
      ProcessOutput result = RunProcessCaptureOutput(argv, folder, [&state](pid_t pid) {
        const CMutexLock lock(state->mutex);
        state->pid = pid;
        if (state->killed) ::kill(-pid, SIGKILL);
      });
      const CMutexLock lock(state->mutex);
      state->pid = 0;
      if (!state->killed) state->result = std::move(result);
      state->done = true;
    }).detach();
  }
  return Done();
}

bool CExternalProcess::Done() const {
  const CMutexLock lock(mState->mutex);
  return mState->done;
}

ProcessOutput CExternalProcess::Result() const {
  const CMutexLock lock(mState->mutex);
  return mState->done ? mState->result : ProcessOutput{};
}

bool CExternalProcess::Kill() {
  const CMutexLock lock(mState->mutex);
  const bool running = mState->pid > 0;
  if (running) ::kill(-mState->pid, SIGKILL);
  if (!mState->done) mState->killed = mStarted;
  mState->result = ProcessOutput{};
  if (mStarted) mState->done = true;
  return running;
}

// ---- Launching ----

namespace {

// Reaps a started child in the background.
void Reap(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

bool LaunchProgram(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> arguments = ArgumentVector(argv);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // No terminal input, and a session of its own: the program outlives a shell that ends.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const bool searched = argv[0].find('/') == std::string::npos;
  const int error = searched ? posix_spawnp(&pid, arguments[0], &actions, &attributes, arguments.data(), environ)
                             : posix_spawn(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return false;
  Reap(pid);
  return true;
}

bool OpenWithDesktop(const std::string& pathOrLink) {
  if (pathOrLink.empty()) return false;
  // A leading '-' would read as an option of xdg-open.
  return LaunchProgram({"xdg-open", pathOrLink[0] == '-' ? "./" + pathOrLink : pathOrLink});
}
