// What the benches of the shell and the document lifecycle share: the work size, a private
// set of data, settings and temporary folders for the run, the table of best rates per
// measure that ends in the ratio to the peer, and the flag of a run whose work came out
// wrong (the bench then ends with status 1, so its short run in the test suite fails).
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>  // mkdtemp, setenv
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench_support {

// A positive count from the environment variable name, or fallback.
inline int CountFromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int count = text ? std::atoi(text) : 0;
  return count > 0 ? count : fallback;
}

// BV_BENCH_RECORDS makes a short run (the test suite uses one as a smoke test).
inline int WorkSize() {
  const char* text = std::getenv("BV_BENCH_RECORDS");
  const int count = text ? std::atoi(text) : 0;
  return count >= 1000 ? count : 100000;
}

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Points XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, HOME and TMPDIR at folders of a
// new private root (for this process and the programs it starts) and removes it all at
// the end. Made first thing in main.
class PrivateFolders {
 public:
  PrivateFolders() {
    mRoot = (std::filesystem::temp_directory_path() / "bv-bench-XXXXXX").string();
    if (!mkdtemp(mRoot.data())) std::abort();
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME", "TMPDIR"}) {
      const std::string path = mRoot + "/" + name;
      std::filesystem::create_directories(path);
      setenv(name, path.c_str(), 1);
    }
  }
  ~PrivateFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(mRoot, ignored);
  }
  PrivateFolders(const PrivateFolders&) = delete;
  PrivateFolders& operator=(const PrivateFolders&) = delete;

  const std::string& Root() const { return mRoot; }

 private:
  std::string mRoot;
};

// The private root of this run, for the files a bench makes (set from PrivateFolders in main).
inline std::string& Folder() {
  static std::string folder;
  return folder;
}

// The program beside the bench's build folder (build/bench/<bench> -> build/app/brantovale).
inline std::string ProgramPath() {
  std::error_code ignored;
  return (std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().parent_path() / "app" /
          "brantovale")
      .string();
}

// Starts arguments (found on PATH, no shell) with the file actions given, which it then
// destroys: the process id, or 0 when it could not start.
inline pid_t Spawn(std::vector<std::string>& arguments, posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const bool started = posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(actions);
  return started ? pid : 0;
}

// Waits for the process: true when it ended with status 0.
inline bool EndedWell(pid_t pid) {
  int status = 0;
  return pid != 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs arguments with standard input read from in, standard output written to out (made
// or emptied) and standard error on /dev/null, and waits for it: true on status 0.
inline bool RunTool(std::vector<std::string> arguments, const std::string& in = "/dev/null",
                    const std::string& out = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  return EndedWell(Spawn(arguments, &actions));
}

// The median of values (the mean of the middle two of an even count); 0 for none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The first number `tool -f journal bal account` prints (a balance report of one account,
// thousands separators and a currency sign left out), written through out; NaN when the
// tool failed.
inline double ToolBalance(const char* tool, const std::string& journal, const char* account, const std::string& out) {
  if (!RunTool({tool, "-f", journal, "bal", account}, "/dev/null", out)) return std::numeric_limits<double>::quiet_NaN();
  std::FILE* file = std::fopen(out.c_str(), "r");
  if (!file) return std::numeric_limits<double>::quiet_NaN();
  std::string digits;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    if (c == ',' || c == '$') continue;
    if (c == ' ' || c == '\n') {
      if (!digits.empty()) break;
      continue;
    }
    digits += char(c);
  }
  std::fclose(file);
  return std::atof(digits.c_str());
}

// The best (highest) value of each measure for ours and for the peer.
class RatioTable {
 public:
  RatioTable(const char* ours, const char* peer) : mOurs(ours), mPeer(peer) {}

  void NoteOurs(const std::string& measure, double value) { Keep(mValues[measure].first, value); }
  void NotePeer(const std::string& measure, double value) { Keep(mValues[measure].second, value); }

  // One line per measure that both have: the two values and ours / peer.
  void Print(const char* caption) const {
    std::printf("\n%-30s %14s %14s %8s   (%s)\n", "measure", mOurs, mPeer, "ratio", caption);
    for (const auto& [measure, values] : mValues) {
      if (values.first == 0 || values.second == 0) continue;
      std::printf("%-30s %14.1f %14.1f %8.2f\n", measure.c_str(), values.first, values.second,
                  values.first / values.second);
    }
  }

 private:
  static void Keep(double& slot, double value) {
    if (value > slot) slot = value;
  }

  const char* mOurs;
  const char* mPeer;
  std::map<std::string, std::pair<double, double>> mValues;
};

// Set by Wrong: the status main returns.
inline bool& WrongRun() {
  static bool wrong = false;
  return wrong;
}
// Ends a benchmark whose work came out wrong (a tool that is missing is a skip instead).
inline void Wrong(benchmark::State& state, const char* message) {
  WrongRun() = true;
  state.SkipWithError(message);
}

// The whole run: the benchmarks of argv, then the ratio table. 1 when a run came out wrong.
template <class Run>
int RunBenchmarks(int argc, char** argv, const RatioTable& table, const char* caption, Run run) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  run();
  benchmark::Shutdown();
  table.Print(caption);
  return WrongRun() ? 1 : 0;
}

}  // namespace bench_support
