// An import and post of many journals by the program, killed (SIGKILL) at a moment of its
// work and then opened again: the books hold none of the import or all of it, pass every
// check and balance, and the journal is gone. The moments that matter are the journal's
// syncs on the way (one each 4 MiB the long transaction writes), which run beside the work on
// the release thread or in the work's own thread (BV_JOURNAL_SYNCS_BESIDE). A sync case runs
// the program traced, a seccomp filter stopping each of its threads at every fdatasync, so
// the case is killed at the very sync it names, in the thread that makes it, however loaded
// the machine (a look at /proc between two of the test's steps missed a short sync, and
// then every later one). BV_LONG=1 adds the later syncs and the close. (A killed process's
// written bytes stay in the page cache: what is shown here is the journal's content at each
// moment, not what reaches the disk at a power cut.)
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/path_switches.h"
#include "import/import_map.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/scoped_variable.h"
#include "records/schema_tables.h"
#include "shell/shell_test_util.h"

namespace {

namespace fs = std::filesystem;
using shell_test::ProgramPath;

// Enough journals for four syncs on the way (about 580 bytes of journal each), the third
// well before the import's end.
constexpr int kJournals = 30000;
constexpr std::uintmax_t kSyncBytes = std::uintmax_t(4) << 20;

// The moment a run is killed at: the nth sync on the way seen running (the journal past n
// times the sync's bytes), or else the import's answer written, or the document file grown
// (the books written to it at the close).
struct Moment {
  const char* id;
  const char* name;
  int sync;
  bool answered;
  bool holdsImport;  // what the books hold after: all of the import, or none of it
  bool sweep;        // run with BV_LONG=1 only
};

// A journal's cents: the bank line takes them, the sales line gives them.
long long Cents(int i) { return 1000 + (i * 37) % 90000; }

std::string Money(long long cents) {
  std::ostringstream text;
  text << cents / 100 << '.' << (cents % 100 < 10 ? "0" : "") << cents % 100;
  return text.str();
}

// The transaction import file of kJournals two-line journals dated today, in the columns of
// the transaction table's default map.
void WriteJournals(const std::string& path) {
  std::ofstream file(path);
  const std::vector<std::string> columns = DefaultImportColumns(kTransactionTable);
  for (std::size_t c = 0; c < columns.size(); ++c) file << (c ? "\t" : "") << columns[c];
  file << '\n';
  const std::tm today = shell_test::Today();
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &today);
  const std::string gs = "\x1D";  // between the cells of a transaction's lines
  for (int i = 0; i < kJournals; ++i) {
    const std::string money = Money(Cents(i));
    const std::map<std::string, std::string> values = {
        {"OurRef", "J" + std::to_string(i)}, {"TransDate", date}, {"Type", "JN"}, {"Description", "Takings"},
        {"Gross", money}, {"Detail.Account", "BANK1" + gs + "4000"}, {"Detail.Description", "Bank" + gs + "Sale"},
        {"Detail.TaxCode", gs}, {"Detail.Debit", money + gs + "-" + money}, {"Detail.Tax", "0.00" + gs + "0.00"},
        {"Detail.Gross", money + gs + money}};
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const auto value = values.find(columns[c]);
      file << (c ? "\t" : "") << (value == values.end() ? "" : value->second);
    }
    file << '\n';
  }
}

std::string Open(const std::string& document) { return "open file=\"" + document + "\""; }

// The size of the file at path, or 0.
std::uintmax_t SizeOf(const fs::path& path) {
  std::error_code ignored;
  const std::uintmax_t size = fs::file_size(path, ignored);
  return size == std::uintmax_t(-1) ? 0 : size;
}

// Starts argv traced, its output to answer and its errors dropped, with every fdatasync of
// every thread stopping it for the tracer (PTRACE_EVENT_SECCOMP) and nothing else: the
// other calls run at full speed. The child, forked from a test program with threads, makes
// only async-signal-safe calls before the exec. Answers the program's pid, stopped at its
// exec and traced, or -1.
pid_t StartTracingSyncs(std::vector<char*>& argv, const std::string& answer) {
  static sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fdatasync, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  static sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int out = open(answer.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_WRONLY);
    if (out < 0 || null < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0) _exit(126);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
      _exit(126);
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status) ||
      ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESECCOMP | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL) != 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

// Whether this machine lets a test trace its child (a sandbox may refuse ptrace or seccomp):
// asked once, of a program that does nothing.
bool TracingAllowed() {
  static const bool allowed = [] {
    std::string program = "/bin/true";
    std::vector<char*> argv = {program.data(), nullptr};
    const pid_t pid = StartTracingSyncs(argv, "/dev/null");
    if (pid < 0) return false;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return true;
  }();
  return allowed;
}

class KilledImportTest : public testing::TestWithParam<std::tuple<Moment, bool>> {
 protected:
  static void SetUpTestSuite() {
    sFolder = (fs::temp_directory_path() / "killed-import").string();
    std::error_code ignored;
    fs::remove_all(sFolder, ignored);
    fs::create_directories(sFolder + "/temp");
    ScopedVariable data("XDG_DATA_HOME", sFolder + "/data");
    ScopedVariable config("XDG_CONFIG_HOME", sFolder + "/config");
    const std::string document = sFolder + "/data/Brantovale/Brantovale.brantovale";
    std::ofstream(sFolder + "/chart.txt") << "Code\tDescription\tType\tGroup\tTax Code\tCategory\tP&L Account\n"
                                             "4000\tSales\tIN\t\tZ\t\tPL\n";
    WriteJournals(sFolder + "/journals.txt");
    sMade = fs::exists(ProgramPath()) && RunOracle({ProgramPath(), "-N", "-q", "-e", "=1"}) &&
            RunOracle({ProgramPath(), "-q", "-e", Open(document), "-e",
                       "import map=\":/ACCOUNT\" file=\"" + sFolder + "/chart.txt\"", "-e", "close"}) &&
            fs::copy_file(document, sFolder + "/made.brantovale", fs::copy_options::overwrite_existing);
  }

  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(sFolder, ignored);  // the killed runs' working copies among them
  }

  void SetUp() override {
    if (!sMade) GTEST_SKIP() << "the program is not built or could not make the document: " << ProgramPath();
    const Moment& moment = std::get<0>(GetParam());
    if (moment.sweep && !std::getenv("BV_LONG")) GTEST_SKIP() << "the whole sweep runs with BV_LONG=1";
  }

  static std::string DocumentFolder() { return sFolder + "/data/Brantovale"; }
  static std::string Document() { return DocumentFolder() + "/Brantovale.brantovale"; }

  // The journal beside the document ("" when there is none).
  static fs::path Journal() {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(DocumentFolder(), ignored))
      if (entry.path().extension() == ".sess") return entry.path();
    return {};
  }

  // Runs the import and post with the switch as asked, killing the program at the moment;
  // whether the moment came before the program ended, and (a sync moment) whether the sync
  // met ran beside the work.
  static std::pair<bool, bool> RunKilled(const Moment& moment, bool beside) {
    ScopedVariable syncs("BV_JOURNAL_SYNCS_BESIDE", beside ? "1" : "0");
    const std::string answer = sFolder + "/answer.txt";
    std::vector<std::string> arguments = {ProgramPath(), "-q", "-e", Open(Document()), "-e",
                                          "import filename=\"Transaction\" file=\"" + sFolder +
                                              "/journals.txt\" post=\"true\"",
                                          "-e", "close"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return moment.sync > 0 ? RunKilledAtSync(argv, answer, moment.sync) : RunKilledAtFile(argv, answer, moment);
  }

  // The program traced (StartTracingSyncs), killed in the fdatasync that a thread of it
  // enters once the journal holds the sync's bytes that many times.
  static std::pair<bool, bool> RunKilledAtSync(std::vector<char*>& argv, const std::string& answer, int sync) {
    const pid_t pid = StartTracingSyncs(argv, answer);
    if (pid < 0) return {false, false};
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    bool came = false;
    bool besideWork = false;
    bool killed = false;
    // A program that hangs is stopped rather than holding the run up (the case then fails).
    const auto deadline = std::chrono::steady_clock::now() + TestWait(std::chrono::seconds(120));
    for (;;) {
      int status = 0;
      const pid_t tid = waitpid(-1, &status, __WALL | WNOHANG);
      if (tid < 0) break;
      if (tid == 0) {
        if (!killed && std::chrono::steady_clock::now() > deadline) killed = kill(pid, SIGKILL) == 0;
        usleep(1000);
        continue;
      }
      if (tid == pid && (WIFEXITED(status) || WIFSIGNALED(status))) break;
      if (!WIFSTOPPED(status) || killed) continue;  // a thread gone, or a stop the kill ends
      const int event = status >> 16;
      const int signal = WSTOPSIG(status);
      if (event == PTRACE_EVENT_SECCOMP && SizeOf(Journal()) >= std::uintmax_t(sync) * kSyncBytes) {
        came = true;
        besideWork = tid != pid;
        killed = kill(pid, SIGKILL) == 0;
        continue;
      }
      // The stops of tracing itself (the filter's, a new thread's first, a clone's) go on
      // with no signal; the program's own signals are handed on to it.
      const bool tracing = event != 0 || signal == SIGSTOP || signal == SIGTRAP;
      ptrace(PTRACE_CONT, tid, nullptr, tracing ? 0 : signal);
    }
    return {came, besideWork};
  }

  // The program killed once its answer is written, or the document file has grown.
  static std::pair<bool, bool> RunKilledAtFile(std::vector<char*>& argv, const std::string& answer,
                                               const Moment& moment) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, answer.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return {false, false};
    const std::uintmax_t made = SizeOf(Document());
    bool came = false;
    // A program that hangs is stopped rather than holding the run up (the case then fails).
    const auto deadline = std::chrono::steady_clock::now() + TestWait(std::chrono::seconds(120));
    for (int status = 0; !came && waitpid(pid, &status, WNOHANG) == 0;) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        break;
      }
      came = moment.answered ? SizeOf(answer) > 0 : SizeOf(Document()) > made;
      if (came) kill(pid, SIGKILL);
    }
    waitpid(pid, nullptr, 0);
    return {came, false};
  }

  static inline std::string sFolder;
  static inline bool sMade = false;
};

TEST_P(KilledImportTest, LeavesTheBooksWithoutTheImportOrWithAllOfIt) {
  const auto& [moment, beside] = GetParam();
  ScopedVariable data("XDG_DATA_HOME", sFolder + "/data");
  ScopedVariable config("XDG_CONFIG_HOME", sFolder + "/config");
  ScopedVariable temp("TMPDIR", sFolder + "/temp");  // the working copies', removed with the folder
  if (moment.sync > 0 && !TracingAllowed()) GTEST_SKIP() << "this machine refuses to let a test trace its child";
  fs::copy_file(sFolder + "/made.brantovale", Document(), fs::copy_options::overwrite_existing);

  const auto [came, besideWork] = RunKilled(moment, beside);
  ASSERT_TRUE(came) << "the program ended before " << moment.name;
  if (moment.sync > 0) {
    // The general paths' master switch (BV_GENERAL_PATHS) turns the sync beside off.
    EXPECT_EQ(besideWork, beside && !gFastPaths.generalPaths) << "the sync ran in the wrong thread";
  }

  const std::optional<std::string> out =
      RunOracle({ProgramPath(), "-q", "-e", Open(Document()), "-e", "diagnose", "-e",
                 "=GetBalance(\"1\", CurrentPeriod())", "-e",
                 "=RecordsSelected(CreateSelection(\"Transaction\", \"1\"))", "-e",
                 "=GetBalance(\"AccountCode = \\\"BANK1\\\"\", CurrentPeriod())", "-e", "close"});
  ASSERT_TRUE(out) << "the document did not open again";
  std::istringstream lines(*out);
  std::vector<std::string> answers;
  for (std::string line; std::getline(lines, line);) answers.push_back(line.substr(0, line.find('\r')));
  ASSERT_EQ(answers.size(), 8u) << *out;
  EXPECT_NE(answers[0].find("Blocks OK"), std::string::npos) << *out;
  EXPECT_EQ(answers[1].rfind("Indexes OK", 0), 0u) << *out;
  EXPECT_EQ(answers[2], "Ledgers OK");
  EXPECT_EQ(answers[3], "Transactions OK");
  EXPECT_NEAR(std::stod(answers[5]), 0, 0.005) << "the trial balance";
  long long bank = 0;
  for (int i = 0; i < kJournals; ++i) bank += Cents(i);
  EXPECT_EQ(answers[6], std::to_string(moment.holdsImport ? kJournals : 0));
  EXPECT_NEAR(std::stod(answers[7]), moment.holdsImport ? double(bank) / 100 : 0, 0.005) << "the bank";
  // The journal was taken back or forward at the open and is gone. (The killed run's working
  // copy stays in the temporary folder until the next working copy is made there.)
  EXPECT_EQ(Journal(), fs::path());
}

const Moment kMoments[] = {
    {"FirstSync", "the first sync on the way", 1, false, false, false},
    {"SecondSync", "the second sync on the way", 2, false, false, true},
    {"ThirdSync", "the third sync on the way", 3, false, false, true},
    {"Answered", "the import's answer", 0, true, true, false},  // the books come from the journal alone
    {"DocumentWritten", "the books being written to the document", 0, false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Moments, KilledImportTest, testing::Combine(testing::ValuesIn(kMoments), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).id) +
                                  (std::get<1>(info.param) ? "SyncsBeside" : "SyncsInTheWork");
                         });

}  // namespace
