// Opening a document against copying its file, and the program's start-up against Lua's.
// The document of N Name records is made once by the new-document sequence (names added in
// journalled transactions of 1,000, saved at close). Each run times, side by side:
// - `cp` of the document to a new file (the floor: every open reads the whole document and
//   checks it), then the open inside this process (the command-line open sequence: the
//   document held, session journal, general data, table objects, periods and tax table, the
//   Name count read, and a close that discards the session);
// - the whole program opening the document read-only and then for writing, quitting at
//   once (`brantovale -q [-o] -e '=CurrentPer' <document>`), against the same `cp`; the
//   writing one also against `dd conv=fsync`, a copy made durable, as the close of a
//   session that changed its document makes its working copy durable before it replaces
//   the document (a session that changed nothing, as these, leaves the document as it was
//   and, as it writes nothing, makes no working copy), and once more with the working copy
//   made at the open (BV_DEFERRED_WORKING_COPY=0), the general path;
// - the sample document (the build's "Duvi Widgets", about 0.7 MB) opened by the whole
//   program read-only and for writing, quitting at once, against `cp`;
// - a session that changes one record (a name imported) of the names document and of the
//   sample, from the program's start to its end, whose close makes the working copy durable
//   and puts it in the document's place, against `cp` then `sync` (cp and fsync) and
//   `dd conv=fsync`;
// - the program's start-up, `brantovale -e '=1+1'`, against `lua5.4 -e 'x=1+1'`, and the
//   shared libraries the loader maps for each before it runs (counters libs, peer_libs).
// Medians of the runs' wall-clock times are printed with ratio = ours / peer (below 1: ours
// is faster), beside the targets, and of their processor times (this process's and the
// programs' it ran) and page faults, which a loaded machine sways less. Everything is made
// in a private folder removed at the end.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>
#include <string>

#include "app/composition_root.h"
#include "bench/bench_shell.h"
#include "bench/bench_support.h"
#include "documents/document_open.h"
#include "documents/document_session.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "shell/command_line_app.h"
#include "shell/launch_options.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

using bench_support::Seconds;
using bench_support::Wrong;

const int kRecords = bench_support::WorkSize();
constexpr int kBatch = 1000;

// The private folder the document and its copies are made in.
using bench_support::CommandLineOpen;
using bench_support::Folder;

// Name i of the work, the same in both (built by appending: g++ 12 warns falsely on a
// literal + a temporary string).
std::string Numbered(const char* prefix, int number, const char* suffix = "") {
  std::string text(prefix);
  text.append(std::to_string(number)).append(suffix);
  return text;
}
std::string CodeOf(int i) { return Numbered("C", 100000 + i); }
std::string NameOf(int i) { return Numbered("Customer ", i, " Ltd"); }
std::string PhoneOf(int i) { return Numbered("09 555 ", 1000 + i % 9000); }

std::uint64_t FileBytes(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_size) : 0;
}

// ---- The document ----

void SetText(CRecord& record, std::int16_t field, const std::string& text) {
  Str255 bytes = {0};
  CToPStr(text.c_str(), bytes, 255);
  record.SetField(field, bytes);
}

std::int32_t NameCount() {
  CSelection* names = TableSelection(kNameTable);
  names->SelectAll();
  return names->Count();
}

// The document of kRecords names, made on first use; "" when it could not be made.
const std::string& DocumentPath() {
  static const std::string path = [] {
    const std::string made = Folder() + "/Names.brantovale";
    if (!NewDocument(made.c_str(), CommandLineOpen()).opened) return std::string();
    CRecord* name = TableRecord(kNameTable);
    for (int start = 0; start < kRecords; start += kBatch) {
      StSessionTransaction transaction(kTransAddRecord);
      for (int i = start; i < std::min(kRecords, start + kBatch); ++i) {
        name->Clear();
        SetText(*name, NameFields::Code, CodeOf(i));
        SetText(*name, NameFields::Name, NameOf(i));
        SetText(*name, NameFields::Phone, PhoneOf(i));
        if (name->Write() != noErr) return std::string();
      }
    }
    const bool complete = NameCount() == kRecords;
    if (!CloseDocument(true) || !complete) return std::string();
    return made;
  }();
  return path;
}

// One run's wall-clock and processor seconds and its page faults (this process's and its
// children's, so that a program run counts the program's).
struct Cost {
  double wall = 0, processor = 0, faults = 0;
};

// The runs of a measure, ours and its peer's.
struct Timings {
  const char* peer;
  double target;  // the most ours / peer may be (0: the measure is not a goal)
  std::vector<Cost> ours, theirs;
};
std::map<std::string, Timings>& Measures() {
  static std::map<std::string, Timings> measures;
  return measures;
}

double Median(const std::vector<Cost>& runs, double Cost::*part) {
  std::vector<double> values;
  for (const Cost& run : runs) values.push_back(run.*part);
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The processor seconds and page faults of this process and of its waited-for children.
Cost Used() {
  Cost used;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage {};
    getrusage(who, &usage);
    used.processor += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    used.faults += double(usage.ru_minflt + usage.ru_majflt);
  }
  return used;
}

// Times one run of work; false when it failed.
template <class Work>
bool Timed(std::vector<Cost>& into, Work work) {
  const Cost before = Used();
  const auto start = std::chrono::steady_clock::now();
  const bool done = work();
  const double wall = Seconds(start);
  const Cost after = Used();
  into.push_back({wall, after.processor - before.processor, after.faults - before.faults});
  return done;
}

// Runs make (the copy's path given) and removes the copy it made.
template <class Make>
bool CopyMadeBy(Make make) {
  const std::string copy = Folder() + "/copy.brantovale";
  const bool made = make(copy);
  std::remove(copy.c_str());
  return made;
}

bool CopyOf(const std::string& path) {
  return CopyMadeBy([&](const std::string& copy) { return bench_support::RunTool({"cp", path, copy}); });
}

// A copy made by `cp` and then synced to the device by `sync`, two processes: the peer
// "cp + fsync" as the goal's own figures measure it.
bool CopiedThenSynced(const std::string& path) {
  return CopyMadeBy([&](const std::string& copy) {
    return bench_support::RunTool({"cp", path, copy}) && bench_support::RunTool({"sync", copy});
  });
}

// A copy synced to the device before dd ends.
bool DurableCopyOf(const std::string& path) {
  return CopyMadeBy([&](const std::string& copy) {
    return bench_support::RunTool({"dd", "if=" + path, "of=" + copy, "bs=1M", "conv=fsync", "status=none"});
  });
}

bool OpenInProcess(const std::string& path) {
  if (!OpenDocument(path.c_str(), CommandLineOpen()).opened) return false;
  const bool complete = NameCount() == kRecords;
  return CloseDocument(false) && complete;
}

void BM_OpenInProcess(benchmark::State& state) {
  const std::string& path = DocumentPath();
  if (path.empty()) return Wrong(state, "the document could not be made");
  Timings& timings = Measures()["open in one process"];
  timings.peer = "cp";
  timings.target = 0;  // not a goal: the program's start and end are left out
  for (auto _ : state) {
    if (!Timed(timings.theirs, [&] { return CopyOf(path); })) return Wrong(state, "cp failed");
    if (!Timed(timings.ours, [&] { return OpenInProcess(path); })) return Wrong(state, "the open failed");
  }
  state.counters["cpu_ms"] = Median(timings.ours, &Cost::processor) * 1e3;
  state.counters["cp_cpu_ms"] = Median(timings.theirs, &Cost::processor) * 1e3;
}

// The program opens the document (readOnly: -o) and quits.
void BM_ProgramOpenAndQuit(benchmark::State& state) {
  const std::string& path = DocumentPath();
  if (path.empty()) return Wrong(state, "the document could not be made");
  const bool readOnly = state.range(0) == 1;
  const bool copyAtOpen = state.range(0) == 2;
  Timings& timings = Measures()[readOnly     ? "program open read-only, quit"
                                : copyAtOpen ? "program open, copy at open"
                                             : "program open and quit"];
  timings.peer = "cp";
  timings.target = readOnly ? 1.1 : copyAtOpen ? 0 : 1.2;
  // The general path, the working copy made at the open, for comparison.
  struct StCopyAtOpen {
    explicit StCopyAtOpen(bool on) : on(on) {
      if (on) setenv("BV_DEFERRED_WORKING_COPY", "0", 1);
    }
    ~StCopyAtOpen() {
      if (on) unsetenv("BV_DEFERRED_WORKING_COPY");
    }
    bool on;
  } copyMode(copyAtOpen);
  std::vector<std::string> command = {bench_support::ProgramPath(), "-q", "-e", "=CurrentPer", path};
  if (readOnly) command.insert(command.begin() + 2, "-o");
  // The program ends with status 0 whether or not the open succeeded: once, its answer
  // must be the document's current period.
  const std::string reply = Folder() + "/reply.txt";
  std::string period;
  if (bench_support::RunTool(command, "/dev/null", reply)) std::getline(std::ifstream(reply), period);
  std::remove(reply.c_str());
  if (period.empty() || period == "0") return Wrong(state, "the program did not open the document");
  Timings* durable = nullptr;
  if (!readOnly && !copyAtOpen) {
    durable = &Measures()["program open and quit (durable)"];
    durable->peer = "dd fsync";
    durable->target = 0;  // not a goal: the writing open's cost of durability beside dd's
  }
  for (auto _ : state) {
    if (!Timed(timings.theirs, [&] { return CopyOf(path); })) return Wrong(state, "cp failed");
    if (durable && !Timed(durable->theirs, [&] { return DurableCopyOf(path); })) return Wrong(state, "dd failed");
    if (!Timed(timings.ours, [&] { return bench_support::RunTool(command); })) {
      return Wrong(state, "the program did not open the document");
    }
    if (durable) durable->ours.push_back(timings.ours.back());
  }
}

// The build's sample document, beside the program's folder.
std::string SamplePath() {
  return (std::filesystem::path(bench_support::ProgramPath()).parent_path().parent_path() / "sample" /
          "Duvi Widgets Zint.brantovale")
      .string();
}

// The document of the measure: the names document (0) or a copy of the sample (1), kept
// in the private folder; "" when it could not be had.
const std::string& MeasuredDocument(std::int64_t which) {
  static const std::string sample = [] {
    const std::string copy = Folder() + "/Sample.brantovale";
    std::error_code failed;
    std::filesystem::copy_file(SamplePath(), copy, std::filesystem::copy_options::overwrite_existing, failed);
    return failed ? std::string() : copy;
  }();
  return which == 1 ? sample : DocumentPath();
}

// The sample opened by the program (read-only: -o), quitting at once, against cp.
void BM_SampleOpenAndQuit(benchmark::State& state) {
  const std::string& path = MeasuredDocument(1);
  if (path.empty()) return Wrong(state, "the sample document is missing (build the sample first)");
  const bool readOnly = state.range(0) == 1;
  Timings& timings = Measures()[readOnly ? "sample open read-only, quit" : "sample open and quit"];
  timings.peer = "cp";
  timings.target = 1.2;
  std::vector<std::string> command = {bench_support::ProgramPath(), "-q", "-e", "=CurrentPer", path};
  if (readOnly) command.insert(command.begin() + 2, "-o");
  for (auto _ : state) {
    if (!Timed(timings.theirs, [&] { return CopyOf(path); })) return Wrong(state, "cp failed");
    if (!Timed(timings.ours, [&] { return bench_support::RunTool(command); })) {
      return Wrong(state, "the program did not open the sample");
    }
  }
}

// A session of the program that imports one name into the document (the names document or
// the sample) and quits, its close making the change durable, against a durable copy: `cp`
// then `sync` (the goal), and `dd conv=fsync`, one process that copies and syncs once (shown
// beside it, no goal: the session syncs its journal, its working copy and the folder, and
// replaces the document). Each run starts from the document as made (copied outside the
// timings).
void BM_OneChangeSession(benchmark::State& state) {
  const std::string& made = MeasuredDocument(state.range(0));
  if (made.empty()) return Wrong(state, "the document could not be had");
  const std::string measure = state.range(0) == 1 ? "sample session, one change" : "session, one change";
  Timings& timings = Measures()[measure];
  timings.peer = "cp, sync";
  timings.target = 1.5;
  Timings& againstDd = Measures()[measure + " (dd)"];
  againstDd.peer = "dd fsync";
  againstDd.target = 0;
  const std::string work = Folder() + "/Changed.brantovale";
  const std::string name = Folder() + "/one_name.txt";
  std::ofstream(name) << "Code\tName\nNEWONE\tOne New Customer Ltd\n";
  const std::string reply = Folder() + "/reply.txt";
  const std::vector<std::string> command = {bench_support::ProgramPath(), "-q", "-e",
                                            "import filename=\"Name\" file=\"" + name + "\"", work};
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(made, work, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    if (!Timed(timings.theirs, [&] { return CopiedThenSynced(made); })) return Wrong(state, "cp or sync failed");
    if (!Timed(againstDd.theirs, [&] { return DurableCopyOf(made); })) return Wrong(state, "dd failed");
    if (!Timed(timings.ours, [&] { return bench_support::RunTool(command, "/dev/null", reply); })) {
      return Wrong(state, "the program did not run the session");
    }
    againstDd.ours.push_back(timings.ours.back());
    std::string answer;
    std::getline(std::ifstream(reply), answer);
    if (answer.find("created: 1") == std::string::npos) return Wrong(state, "the session did not add the name");
  }
  std::remove(work.c_str());
  std::remove(reply.c_str());
}

// The shared libraries the loader maps for a program before it runs (with
// LD_TRACE_LOADED_OBJECTS set it lists them and stops), the kernel's virtual one not counted;
// -1 when the list could not be had.
double SharedLibrariesAtStart(const std::string& program) {
  const std::string list = Folder() + "/libraries.txt";
  setenv("LD_TRACE_LOADED_OBJECTS", "1", 1);
  const bool listed = bench_support::RunTool({program}, "/dev/null", list);
  unsetenv("LD_TRACE_LOADED_OBJECTS");
  int count = 0;
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);) count += line.find("linux-vdso") == std::string::npos;
  std::remove(list.c_str());
  return listed ? count : -1;
}

void BM_StartUp(benchmark::State& state) {
  Timings& timings = Measures()["start-up, -e '=1+1'"];
  timings.peer = "lua5.4 -e";
  timings.target = 1.5;
  for (auto _ : state) {
    if (!Timed(timings.theirs, [] { return bench_support::RunTool({"lua5.4", "-e", "x=1+1"}); })) {
      state.SkipWithError("lua5.4 is not installed");
      return;
    }
    if (!Timed(timings.ours, [] { return bench_support::RunTool({bench_support::ProgramPath(), "-e", "=1+1"}); })) {
      return Wrong(state, "the program did not run");
    }
  }
  state.counters["libs"] = SharedLibrariesAtStart(bench_support::ProgramPath());
  state.counters["peer_libs"] = SharedLibrariesAtStart("lua5.4");
}

BENCHMARK(BM_OpenInProcess)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();
BENCHMARK(BM_ProgramOpenAndQuit)->Arg(1)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();
BENCHMARK(BM_SampleOpenAndQuit)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();
BENCHMARK(BM_OneChangeSession)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

void PrintMeasures() {
  std::printf("\n%d names, %.1f MB; medians of the runs (wall clock, processor time, page faults), "
              "ratio = ours / peer\n", kRecords, DocumentPath().empty() ? 0.0 : double(FileBytes(DocumentPath())) / 1e6);
  std::printf("%-32s %10s %10s %-10s %7s %7s %9s %9s %7s %8s %8s\n", "measure", "ours ms", "peer ms", "peer", "ratio",
              "target", "ours cpu", "peer cpu", "ratio", "ours pf", "peer pf");
  for (const auto& [measure, timings] : Measures()) {
    const double ours = Median(timings.ours, &Cost::wall), theirs = Median(timings.theirs, &Cost::wall);
    if (ours == 0 || theirs == 0) continue;
    const double oursCpu = Median(timings.ours, &Cost::processor), theirsCpu = Median(timings.theirs, &Cost::processor);
    const std::string target = timings.target > 0 ? std::to_string(timings.target).substr(0, 3) : "-";
    std::printf("%-32s %10.1f %10.1f %-10s %7.2f %7s %9.1f %9.1f %7.2f %8.0f %8.0f\n", measure.c_str(), ours * 1e3,
                theirs * 1e3, timings.peer, ours / theirs, target.c_str(), oursCpu * 1e3, theirsCpu * 1e3,
                theirsCpu > 0 ? oursCpu / theirsCpu : 0.0, Median(timings.ours, &Cost::faults),
                Median(timings.theirs, &Cost::faults));
  }
}

}  // namespace

int main(int argc, char** argv) {
  bench_support::PrivateFolders folders;
  Folder() = folders.Root();
  InstallProgramServices();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  {
    // The command-line program's set-up: preferences, number formatter, parser.
    LaunchOptions options;
    options.windowless = options.QuietFlag = true;
    CShellApp app(options, stdin, stdout, stderr);
    app.IApplication();
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  PrintMeasures();
  return bench_support::WrongRun() ? 1 : 0;
}
