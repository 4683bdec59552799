// Test support: runs an independent tool (python3, md5sum, iconv, node, ...) with a fixed
// argument vector, no shell, and returns its output.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

// How many times longer the tests wait for a program or a tool than they would in an
// ordinary build: a program built with the sanitizers runs several times slower, and the
// waits are there to end a hang, not to time the program. BV_TEST_WAIT_FACTOR (a whole
// number from 1) sets it; otherwise it is 5 in a sanitized build and 1 elsewhere.
inline int TestWaitFactor() {
  if (const char* set = std::getenv("BV_TEST_WAIT_FACTOR"))
    if (const int factor = std::atoi(set); factor >= 1) return factor;
#if defined(__SANITIZE_ADDRESS__)
  return 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return 5;
#endif
#endif
  return 1;
}

// A wait of the tests, stretched by TestWaitFactor.
inline std::chrono::seconds TestWait(std::chrono::seconds wait) { return wait * TestWaitFactor(); }

// A tool that has not ended after this long is stopped and counts as failed: a hung
// screenshot or peer fails its test instead of holding the whole run up.
constexpr std::chrono::seconds kOracleTimeLimit{90};

// The standard output of argv, or nothing when the program cannot be started, fails or runs
// past kOracleTimeLimit (stretched by TestWaitFactor).
inline std::optional<std::string> RunOracle(const std::vector<std::string>& argv) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string output;
  char chunk[65536];
  bool stopped = false;
  const auto deadline = std::chrono::steady_clock::now() + TestWait(kOracleTimeLimit);
  while (spawned == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready = {out[0], POLLIN, 0};
    const int polled = left.count() <= 0 ? 0 : poll(&ready, 1, int(std::min<long long>(left.count(), 1000)));
    if (polled < 0 && errno == EINTR) continue;
    if (polled == 0) {
      if (std::chrono::steady_clock::now() < deadline) continue;
      kill(pid, SIGKILL);
      stopped = true;
      break;
    }
    const ssize_t got = read(out[0], chunk, sizeof chunk);
    if (got <= 0) break;
    output.append(chunk, std::size_t(got));
  }
  close(out[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || stopped || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

// Writes bytes to a new file in the test's private temporary folder and returns its path.
inline std::string WriteOracleInput(const std::string& name, const std::string& bytes) {
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// True when an executable of that name is on the PATH.
inline bool HaveTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = std::min(folders.find(':', start), folders.size());
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}
