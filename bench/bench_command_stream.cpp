// The command-line shell against SQLite: commands per second of "version" and of the
// expression "=2+3*4", in-process (a CShellApp reading its command stream from a file, and
// the evaluate handler's core alone) beside SQLite evaluating "select 2+3*4" in-process,
// and through a pipe to the built program in interactive mode beside the sqlite3 shell
// fed the same number of "select 2+3*4;" lines. A pipe run counts from the spawn to the
// last reply, so it includes each program's start-up and end. The shell flushes every
// reply (its clients wait for each one); the sqlite3 shell buffers its output when it is
// not a terminal. SQLite's one rate per setting is the peer of both commands. Ratios are
// printed after the runs (ours / peer; above 1 means the shell is faster).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/composition_root.h"
#include "bench/bench_support.h"
#include "shell/command_line_app.h"
#include "shell/launch_options.h"
#include "shell/evaluate_command.h"
#include "shell/program_version.h"
#include "shell/shell_test_util.h"

extern char** environ;

namespace {

using bench_support::Seconds;
using bench_support::Wrong;

const int kCommands = bench_support::WorkSize();

constexpr char kShell[] = "shell";
constexpr char kPeer[] = "SQLite";

// The program and the peer's shell compute the same expression.
constexpr char kExpressionLine[] = "=2+3*4";
constexpr char kExpressionValue[] = "14";
constexpr char kPeerLine[] = "select 2+3*4;";

// Commands per second by measure.
bench_support::RatioTable& Results() {
  static bench_support::RatioTable table(kShell, kPeer);
  return table;
}

// count copies of line, each ended by a newline.
std::string Repeated(const std::string& line, int count) {
  std::string text;
  text.reserve((line.size() + 1) * std::size_t(count));
  for (int i = 0; i < count; ++i) text.append(line).push_back('\n');
  return text;
}

// ---- In-process ----

// One windowless run of the shell over the commands as its input stream, replies into a
// file; false unless every command answered reply.
bool RunShellInProcess(const std::string& input, const std::string& reply) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  if (!in || !out || !err) return false;
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  LaunchOptions options;
  options.windowless = options.interactive = options.QuietFlag = true;
  {
    CShellApp app(options, in, out, err);
    app.IApplication();
    app.Startup();
    app.Run();
    app.Shutdown();
  }
  const std::string replies = shell_test::Contents(out);
  const bool clean = shell_test::Contents(err).empty();
  for (std::FILE* file : {in, out, err}) std::fclose(file);
  return clean && replies == Repeated(reply, kCommands);
}

void BM_ShellStream(benchmark::State& state, const std::string& line, const std::string& reply,
                    const std::string& measure) {
  const std::string input = Repeated(line, kCommands);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!RunShellInProcess(input, reply)) {
      Wrong(state, "a command did not answer as expected");
      break;
    }
    Results().NoteOurs(measure, kCommands / Seconds(start));
  }
  state.SetItemsProcessed(state.iterations() * kCommands);
}

void BM_EvaluateForReply(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int good = 0;
    for (int i = 0; i < kCommands; ++i) {
      const EvaluationReply reply = EvaluateForReply("2+3*4");
      good += reply.success && reply.text == kExpressionValue;
    }
    if (good != kCommands) Wrong(state, "an evaluation failed");
    Results().NoteOurs("2+3*4, evaluation alone", kCommands / Seconds(start));
  }
  state.SetItemsProcessed(state.iterations() * kCommands);
}

// SQLite's in-process counterpart: each statement prepared, stepped and its value read.
void BM_SQLiteExec(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) std::abort();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int good = 0;
    for (int i = 0; i < kCommands; ++i) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, kPeerLine, -1, &statement, nullptr) != SQLITE_OK) break;
      if (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        good += text && std::string(reinterpret_cast<const char*>(text)) == kExpressionValue;
      }
      sqlite3_finalize(statement);
    }
    if (good != kCommands) Wrong(state, "a statement failed");
    const double rate = kCommands / Seconds(start);
    for (const char* measure : {"version, in-process stream", "=2+3*4, in-process stream", "2+3*4, evaluation alone"}) {
      Results().NotePeer(measure, rate);
    }
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kCommands);
}

// ---- Through a pipe ----

// Runs argv (found on PATH, no shell) with input written to its standard input from a
// second thread while its standard output is read here into output. False when it could
// not start or did not end with status 0. Standard error goes to /dev/null.
bool RunThroughPipe(std::vector<std::string> arguments, const std::string& input, std::string& output) {
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const pid_t pid = bench_support::Spawn(arguments, &actions);
  close(in[0]);
  close(out[1]);
  if (pid == 0) {
    close(in[1]);
    close(out[0]);
    return false;
  }
  std::thread writer([fd = in[1], &input] {
    std::size_t written = 0;
    while (written < input.size()) {
      const ssize_t n = write(fd, input.data() + written, input.size() - written);
      if (n <= 0) break;
      written += std::size_t(n);
    }
    close(fd);
  });
  output.clear();
  char chunk[65536];
  ssize_t n;
  while ((n = read(out[0], chunk, sizeof chunk)) > 0) output.append(chunk, std::size_t(n));
  close(out[0]);
  writer.join();
  return bench_support::EndedWell(pid);
}

bool HaveSQLiteShell() {
  std::string output;
  return RunThroughPipe({"sqlite3", "-version"}, "", output) && !output.empty();
}

void BM_ProgramPipe(benchmark::State& state, const std::string& line, const std::string& reply,
                    const std::string& measure) {
  const std::string program = bench_support::ProgramPath();
  if (!std::filesystem::exists(program)) {
    state.SkipWithError(("the program is not built: " + program).c_str());
    return;
  }
  const std::string input = Repeated(line, kCommands);
  const std::string expected = Repeated(reply, kCommands);
  for (auto _ : state) {
    std::string output;
    const auto start = std::chrono::steady_clock::now();
    if (!RunThroughPipe({program, "-q", "-i"}, input, output) || output != expected) {
      Wrong(state, "the program did not answer every command");
      break;
    }
    Results().NoteOurs(measure, kCommands / Seconds(start));
  }
  state.SetItemsProcessed(state.iterations() * kCommands);
}

void BM_SQLiteShellPipe(benchmark::State& state) {
  if (!HaveSQLiteShell()) {
    state.SkipWithError("sqlite3 is not installed");
    return;
  }
  const std::string input = Repeated(kPeerLine, kCommands);
  const std::string expected = Repeated(kExpressionValue, kCommands);
  for (auto _ : state) {
    std::string output;
    const auto start = std::chrono::steady_clock::now();
    if (!RunThroughPipe({"sqlite3", ":memory:"}, input, output) || output != expected) {
      Wrong(state, "the sqlite3 shell did not answer every line");
      break;
    }
    const double rate = kCommands / Seconds(start);
    Results().NotePeer("version, through a pipe", rate);
    Results().NotePeer("=2+3*4, through a pipe", rate);
  }
  state.SetItemsProcessed(state.iterations() * kCommands);
}

BENCHMARK_CAPTURE(BM_ShellStream, version, "version", ProgramVersionNumber(), "version, in-process stream")
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_ShellStream, expression, kExpressionLine, kExpressionValue, "=2+3*4, in-process stream")
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EvaluateForReply)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SQLiteExec)->Unit(benchmark::kMillisecond)->Iterations(3);
// The pipe runs mostly wait on the child: wall-clock time.
BENCHMARK_CAPTURE(BM_ProgramPipe, version, "version", ProgramVersionNumber(), "version, through a pipe")
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_ProgramPipe, expression, kExpressionLine, kExpressionValue, "=2+3*4, through a pipe")
    ->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SQLiteShellPipe)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench_support::PrivateFolders folders;
  // A child that ends early makes the writer's next write fail instead of ending the bench.
  signal(SIGPIPE, SIG_IGN);
  InstallProgramServices();
  return bench_support::RunBenchmarks(argc, argv, Results(), "commands per second",
                                      [] { benchmark::RunSpecifiedBenchmarks(); });
}
