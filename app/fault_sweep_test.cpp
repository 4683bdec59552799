// Faults at every write and sync of a fixed workload run through the command-line shell: a
// counting run numbers the calls; then, one run per call, that call fails with ENOSPC, then
// with EIO, then writes only half; in another sweep the process is killed at each write, and
// in a last one a call fails and the process is killed some calls later, as a crash after a
// failed write would end it.
// After every run the document opens, every record reads, every key finds its record, what a
// command reported done is there, what was in flight is whole or absent, the books balance,
// and a run that ended by itself left no working copy. BV_FAULT_SWEEP_STEP sets the distance
// between the points tried (every hundredth in make test, every one in make test-long); the
// counts are printed at the end.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/composition_root.h"
#include "documents/document_open.h"
#include "documents/document_test_util.h"
#include "foundation/app_flags.h"
#include "import/import_map.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "shell/command_line_app.h"
#include "shell/launch_options.h"
#include "storage/autosave.h"
#include "storage/file_spec_io.h"
#include "storage/io_calls.h"
#include "storage/temp_folder.h"
#include "storage/testing/earlier_run_leftovers.h"
#include "storage/working_copy.h"

namespace {

namespace fs = std::filesystem;
using namespace posting_books;

constexpr int kNames = 3;
constexpr int kMoreNames = 2;
constexpr int kJournals = 2;
// The positions of commands in the workload.
constexpr std::size_t kFirstClose = 3 + kJournals;
constexpr std::size_t kBackup = kFirstClose + 2;

// What a child run answered and how it ended.
struct SRun {
  bool killed = false;
  int status = 0;
  std::vector<bool> replies;  // Status: OK per command, in order
  IOCallCounts calls;
  bool faultMet = false;
};

// The points tried, summed over the sweeps.
struct STally {
  int points = 0;
  int injected = 0;
  int checked = 0;
  int failureReplies = 0;
};

std::string LongText(char letter) { return std::string(600, letter) + " end"; }

class FaultSweepTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    period = CPeriods::Installed()->Current();
    AddAccount("1000", "BK");
    AddAccount("5000", "EX");
    for (int i = 0; i < kJournals; ++i) {
      journals.push_back(AddJournal("JN" + std::to_string(i + 1), period, "5000", "1000", 10.0 * (i + 1)));
    }
    ASSERT_TRUE(CloseDocument(true));
    base = folder + "/base.brantovale";
    fs::copy_file(path, base);
    WriteMap(folder + "/names.impo", kNameTable, {NameFields::Code, NameFields::Name, NameFields::Comment});
    std::ofstream names(folder + "/names.txt");
    names << "Code\tName\tComment\n";
    for (int i = 0; i < kNames; ++i) names << "N" << i << "\tName " << i << "\t" << LongText(char('a' + i)) << "\n";
    std::ofstream more(folder + "/more.txt");
    more << "Code\tName\tComment\n";
    for (int i = 0; i < kMoreNames; ++i) more << "M" << i << "\tMore " << i << "\t" << LongText(char('p' + i)) << "\n";
  }

  static void WriteMap(const std::string& where, std::int16_t table, const std::vector<std::int16_t>& fields) {
    CMapList map;
    map.table = table;
    map.format = kFormatTabsWithNames;
    for (std::int16_t field : fields) map.entries.push_back({table, field, 0, kMapFromColumn, 0, std::nullopt});
    ASSERT_EQ(WriteImportMap(map, where), noErr);
  }

  std::vector<std::string> Commands() const {
    const std::string open = "open file=\"" + path + "\"";
    std::vector<std::string> commands = {
        open,
        "import file=\"" + folder + "/names.txt\" map=\"" + folder + "/names.impo\"",
        "import file=\"" + folder + "/more.txt\" map=\"" + folder + "/names.impo\"",
    };
    for (std::int32_t journal : journals) commands.push_back("post seqnum=\"" + std::to_string(journal) + "\"");
    commands.insert(commands.end(), {"close", open, "backup dest=\"" + folder + "/backup.gz\"", "close"});
    return commands;
  }

  // Runs the workload on a fresh copy of the base document in a child process with the plan.
  SRun RunWorkload(const IOFaultPlan& plan) {
    fs::copy_file(base, path, fs::copy_options::overwrite_existing);
    fs::remove(folder + "/backup.gz");
    fault_sweep_test::RemoveEarlierRunLeftovers(folder);
    const std::string replies = folder + "/replies.txt";
    const std::string counts = folder + "/counts.txt";
    std::vector<std::string> arguments = {"brantovale", "-h"};
    for (const std::string& command : Commands()) arguments.insert(arguments.end(), {"-e", command});
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      ResetIOFaults();
      SetIOFaultPlan(plan);
      InstallProgramServices();
      std::vector<char*> argv;
      for (std::string& argument : arguments) argv.push_back(argument.data());
      LaunchOptions options;
      std::string error;
      if (!ParseCommandLine(int(argv.size()), argv.data(), options, error)) _exit(90);
      std::FILE* out = std::fopen(replies.c_str(), "w");
      std::FILE* err = std::fopen((folder + "/stderr.txt").c_str(), "w");
      std::FILE* in = std::fopen("/dev/null", "r");
      int status = 91;
      {
        HeadlessFlag = true;
        CShellApp app(options, in, out, err);
        try {
          app.IApplication();
          app.Startup();
          app.Run();
          app.Shutdown();
          status = app.ExitStatus();
        } catch (const std::exception& failure) {
          std::fprintf(err, "escaped: %s\n", failure.what());
          status = 92;
        }
      }
      std::fclose(out);
      const IOCallCounts made = IOCalls();
      if (std::FILE* file = std::fopen(counts.c_str(), "w")) {
        std::fprintf(file, "%llu %llu %d\n", static_cast<unsigned long long>(made.writes),
                     static_cast<unsigned long long>(made.syncs), IOFaultMet() ? 1 : 0);
        std::fclose(file);
      }
      _exit(status);
    }
    SRun run;
    int status = 0;
    waitpid(child, &status, 0);
    run.killed = WIFSIGNALED(status);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::string all = ReadFileToStringAtPath(replies);
    for (std::size_t at = all.find("Status: "); at != std::string::npos; at = all.find("Status: ", at + 1)) {
      run.replies.push_back(all.compare(at, 10, "Status: OK") == 0);
    }
    std::ifstream counted(counts);
    unsigned long long writes = 0, syncs = 0;
    int met = 0;
    if (counted >> writes >> syncs >> met) {
      run.calls.writes = writes;
      run.calls.syncs = syncs;
      run.faultMet = met != 0;
    }
    return run;
  }

  static void AgeAndCleanLeftovers() {
    const std::string temp = PrivateTempFolder();
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(temp, ignored)) {
      fs::last_write_time(entry.path(), fs::last_write_time(entry.path(), ignored) - std::chrono::minutes(5), ignored);
    }
    KillTemps(temp.c_str());
  }

  std::string Recovered() const { return folder + "/Books RECOVERED.brantovale"; }

  bool Replied(const SRun& run, std::size_t command) const {
    return command < run.replies.size() && run.replies[command];
  }

  // The document after a run: opened, read whole, and agreeing with what the run reported.
  void CheckDocument(const SRun& run, const std::string& point) {
    SCOPED_TRACE(point);
    // A run that ended well leaves no working copy; one that a failure ended keeps the copy
    // and its journal for the next open to replay, after which none is left either.
    const auto noWorkingCopies = [&](const char* when) {
      EXPECT_EQ(WorkingCopiesLeft(PrivateTempFolder()), 0) << "a working copy was left " << when;
      EXPECT_EQ(WorkingCopiesLeft(folder), 0) << "a working copy was left beside the document " << when;
    };
    if (!run.killed && run.status == 0) noWorkingCopies("by the run");
    // A close that could not put the working copy back over the document says so, and the
    // storage keeps the work in a recovered document beside it.
    std::string books = path;
    if (!Replied(run, kFirstClose) && fs::exists(Recovered())) books = Recovered();
    DocumentOpenOutcome opened = OpenDocument(books.c_str(), options);
    ASSERT_TRUE(opened.opened) << opened.code << " " << opened.message;
    for (std::int16_t table = 0; table < kCurrentTableCount; ++table) {
      Owned<CRecord> record = NewRecord(table);
      record->Selection()->SelectAll();
      for (std::int32_t i = 0; i < record->Selection()->Count(); ++i) {
        ASSERT_TRUE(record->LoadAt(i)) << "table " << table << " record " << i;
      }
    }
    // The records of the codes prefix0, prefix1 ... found by their key, each with its text.
    const auto countByCode = [](std::int16_t table, std::int16_t code, std::int16_t comment, const std::string& prefix,
                                char letter, int count) {
      int found = 0;
      for (int i = 0; i < count; ++i) {
        Owned<CRecord> record = FindByText(table, code, prefix + std::to_string(i));
        if (record->Selection()->Count() != 1) continue;
        ++found;
        EXPECT_EQ(record->GetFieldString(comment), LongText(char(letter + i)));
      }
      return found;
    };
    const int names = countByCode(kNameTable, NameFields::Code, NameFields::Comment, "N", 'a', kNames);
    const int more = countByCode(kNameTable, NameFields::Code, NameFields::Comment, "M", 'p', kMoreNames);
    EXPECT_TRUE(names == 0 || names == kNames) << names << " names: an import is whole or absent";
    EXPECT_TRUE(more == 0 || more == kMoreNames) << more << " more names";
    if (Replied(run, 1)) {
      EXPECT_EQ(names, kNames) << "the names import reported done";
    }
    if (Replied(run, 2)) {
      EXPECT_EQ(more, kMoreNames) << "the second import reported done";
    }
    double posted = 0;
    for (std::size_t i = 0; i < journals.size(); ++i) {
      const bool isPosted = IsPosted(journals[i]);
      if (Replied(run, 3 + i)) {
        EXPECT_TRUE(isPosted) << "journal " << i << " reported posted";
      }
      if (isPosted) posted += 10.0 * double(i + 1);
    }
    EXPECT_NEAR(LedgerBalance("5000-", period), posted, 0.005) << "a posting is whole or absent";
    EXPECT_NEAR(LedgerBalance("1000-", period), -posted, 0.005);
    ASSERT_TRUE(CloseDocument(false));
    // The copy a killed or failed run left is the one the next open replayed; the clean-up
    // of leftovers takes it once it is old enough not to belong to a starting instance.
    if (run.killed || run.status != 0) AgeAndCleanLeftovers();
    noWorkingCopies("after the next open");
    if (Replied(run, kBackup)) {
      EXPECT_TRUE(fs::exists(folder + "/backup.gz")) << "the backup reported done";
    }
  }

  // Runs every step-th point of a sweep of kind over the calls of the counting run, and the
  // points where sweeps found faults: a failed write while the close flushes the document
  // (its failure was not replied), and a failed sync of the working copy before it goes back
  // over the document (the close replied success while the work went to a recovered file).
  // killAfter: the process is also killed this many calls after the fault (0: not).
  void Sweep(IOFaultPlan::Kind kind, int error, std::uint64_t calls, std::uint64_t step, STally& tally,
             std::uint64_t killAfter = 0) {
    std::vector<std::uint64_t> points;
    for (std::uint64_t call = 1; call <= calls; call += step) points.push_back(call);
    for (std::uint64_t found : {31u, 38u, 50u}) {
      if (kind == IOFaultPlan::kFail && found <= calls && (found - 1) % step != 0) points.push_back(found);
    }
    for (std::uint64_t call : points) {
      IOFaultPlan plan;
      plan.kind = kind;
      plan.call = call;
      plan.error = error;
      plan.killAt = killAfter == 0 ? 0 : call + killAfter;
      const SRun run = RunWorkload(plan);
      ++tally.points;
      if (run.faultMet || run.killed) ++tally.injected;
      for (bool ok : run.replies) tally.failureReplies += ok ? 0 : 1;
      const std::string point = "kind " + std::to_string(int(kind)) + " errno " + std::to_string(error) +
                                " at call " + std::to_string(call) + " killed " + std::to_string(plan.killAt);
      const int before = testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
      CheckDocument(run, point);
      if (testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != before) {
        std::printf("%s (status %d, killed %d): replies\n%s\nlog\n%s\n", point.c_str(), run.status, int(run.killed),
                    ReadFileToStringAtPath(folder + "/replies.txt").c_str(),
                    ReadFileToStringAtPath(folder + "/stderr.txt").c_str());
      }
      ++tally.checked;
      if (HasFatalFailure()) return;
    }
  }

  std::string base;
  std::int16_t period = 0;
  std::vector<std::int32_t> journals;
};

std::uint64_t SweepStep() {
  const char* text = std::getenv("BV_FAULT_SWEEP_STEP");
  const long step = text ? std::atol(text) : 100;
  return step > 0 ? std::uint64_t(step) : 100;
}

TEST_F(FaultSweepTest, EveryWriteAndSyncFailingOrCutShortLosesNothing) {
  const SRun counting = RunWorkload({});
  ASSERT_FALSE(counting.killed);
  ASSERT_EQ(counting.replies, std::vector<bool>(Commands().size(), true))
      << "the workload runs clean: " << ReadFileToStringAtPath(folder + "/replies.txt") << ReadFileToStringAtPath(folder + "/stderr.txt");
  CheckDocument(counting, "no fault");
  const std::uint64_t calls = counting.calls.Total();
  ASSERT_GT(calls, 0u);
  STally tally;
  const std::uint64_t step = SweepStep();
  Sweep(IOFaultPlan::kFail, ENOSPC, calls, step, tally);
  Sweep(IOFaultPlan::kFail, EIO, calls, step, tally);
  Sweep(IOFaultPlan::kShort, 0, calls, step, tally);
  std::printf("fault sweep: %llu calls (%llu writes, %llu syncs); %d points, %d faults injected, %d documents "
              "checked, %d failure replies\n",
              static_cast<unsigned long long>(calls), static_cast<unsigned long long>(counting.calls.writes),
              static_cast<unsigned long long>(counting.calls.syncs), tally.points, tally.injected, tally.checked,
              tally.failureReplies);
}

TEST_F(FaultSweepTest, AKillAtEveryWriteLosesNothing) {
  const SRun counting = RunWorkload({});
  ASSERT_FALSE(counting.killed);
  STally tally;
  Sweep(IOFaultPlan::kKill, 0, counting.calls.Total(), SweepStep(), tally);
  std::printf("kill sweep: %d points, %d kills, %d documents checked\n", tally.points, tally.injected, tally.checked);
}

// A failed write or sync and then a crash: whatever a command reported done before the
// crash is in the document the next open makes of what the run left (a journal that failed
// once must not lose the work reported after it).
TEST_F(FaultSweepTest, AFaultAndThenAKillLosesNothingReportedDone) {
  const SRun counting = RunWorkload({});
  ASSERT_FALSE(counting.killed);
  STally tally;
  const std::uint64_t calls = counting.calls.Total();
  for (std::uint64_t killAfter : {2u, 30u}) {
    Sweep(IOFaultPlan::kFail, ENOSPC, calls, SweepStep(), tally, killAfter);
    Sweep(IOFaultPlan::kFail, EIO, calls, SweepStep(), tally, killAfter);
    if (HasFatalFailure()) return;
  }
  std::printf("fault and kill sweep: %d points, %d faults or kills, %d documents checked, %d failure replies\n",
              tally.points, tally.injected, tally.checked, tally.failureReplies);
}

}  // namespace
