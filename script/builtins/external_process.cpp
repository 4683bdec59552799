#include "script/builtins/external_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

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

// Spawns argv with its input from input's read end and its output and errors into
// output's write end; the child's pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& folder, Pipe& input, Pipe& output) {
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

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

ProcessOutput RunProcessCaptureOutput(const std::vector<std::string>& argv, const std::string& folder) {
  ProcessOutput result;
  Pipe input, output;
  if (argv.empty() || !input.Open() || !output.Open()) return result;
  const pid_t pid = Spawn(argv, folder, input, output);
  input.Close(0);
  input.Close(1);  // the program reads an empty input
  output.Close(1);
  if (pid < 0) return result;
  result.started = true;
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
