// Damaged documents opened through the program. A real document made by the program is
// changed (words of block 0 and its table headers, record headers and bytes of any block,
// whole blocks zeroed, the file cut short) and every block check that held before is
// stamped again, so that the damage reaches the readers behind the check. The shell opens
// each copy under a time and a memory limit and must answer the open, go on to the next
// command and end by itself: no crash, no hang, no working copy or journal left behind.
// The larger sample document (shell/testdata, 82 blocks) is damaged the further ways that
// found faults from outside (index page headers, block headers, blocks past the 64th copied
// over others) and must also be diagnosed and have its balances read, every command
// answered. A few dozen mutations by default; BV_CORRUPT_MUTATIONS sets the count (the
// long run), and BV_CORRUPT_KEEP a folder that keeps the first mutation that fails.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


#include "shell/shell_test_util.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/file_test_util.h"
#include "storage/superblock.h"
#include "storage/working_copy.h"

namespace {

namespace fs = std::filesystem;
using shell_test::ProgramPath;

constexpr std::uint32_t B = kPackedBlockSize;
constexpr int kSecondsPerRun = 30;
constexpr rlim_t kMemoryPerRun = rlim_t(3) << 30;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizer reserves more address space than any limit
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Outcome {
  bool exited = false;   // ended by itself (no signal, no time-out)
  int status = -1;       // its exit status when it did
  std::string how;       // otherwise: "signal N" or "time-out"
  std::string out;
};

// Runs the program with arguments under the limits, with TMPDIR at temp and the program's
// data folder beside it; what it came to.
Outcome RunLimited(const std::vector<std::string>& arguments, const std::string& temp, const std::string& outPath) {
  std::vector<std::string> args = {ProgramPath()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : args) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int none = open("/dev/null", O_RDWR);
    dup2(none, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(none, STDERR_FILENO);
    if (!kSanitized) {
      const rlimit memory = {kMemoryPerRun, kMemoryPerRun};
      setrlimit(RLIMIT_AS, &memory);
    }
    setenv("TMPDIR", temp.c_str(), 1);
    setenv("XDG_DATA_HOME", (temp + "/../data").c_str(), 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Outcome outcome;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSecondsPerRun);
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    outcome.how = "time-out";
  } else if (WIFSIGNALED(status)) {
    outcome.how = "signal " + std::to_string(WTERMSIG(status));
  } else {
    outcome.exited = true;
    outcome.status = WEXITSTATUS(status);
  }
  outcome.out = ReadTextFile(outPath);
  return outcome;
}

void PutWord(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
  for (int i = 0; i < width && at + i < bytes.size(); ++i) bytes[at + i] = char(value >> (8 * i));
}

// Stamps again in bytes every block check that held in good, so that damage reaches the
// readers behind the check.
void StampHeldChecks(const std::string& good, std::string& bytes) {
  const std::uint32_t blocks = std::uint32_t(good.size() / B);
  for (std::uint32_t b = 0; b < blocks && std::size_t(b + 1) * B <= bytes.size(); ++b) {
    const auto* before = reinterpret_cast<const unsigned char*>(good.data()) + std::size_t(b) * B;
    if (VerifyBlockCheck(before, B, b * B)) {
      StampBlockCheck(reinterpret_cast<unsigned char*>(bytes.data()) + std::size_t(b) * B, B, b * B);
    }
  }
}

// The values a mutated word takes.
std::uint32_t AnyValue(std::mt19937& random) {
  const std::uint32_t interesting[] = {0, 1, 2, 0xFF, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                       std::uint32_t(random()), std::uint32_t(random() % 100000)};
  return interesting[random() % std::size(interesting)];
}

// One mutation of good (seeded), with the block checks that held stamped again. what says
// what was done.
std::string Mutate(const std::string& good, std::uint32_t seed, std::string* what) {
  std::mt19937 random(seed);
  std::string bytes = good;
  const std::uint32_t blocks = std::uint32_t(good.size() / B);
  const std::uint32_t interesting[] = {0, 1, 2, 0xFF, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                       std::uint32_t(random()), std::uint32_t(random() % 100000)};
  const auto anyValue = [&] { return interesting[random() % std::size(interesting)]; };
  std::ostringstream text;
  switch (random() % 6) {
    case 0:
    case 1: {  // a word of block 0: counts, addresses, file and key headers
      const std::size_t at = 12 + random() % 1200;
      const int width = random() % 2 ? 4 : 2;
      const std::uint32_t value = anyValue();
      PutWord(bytes, at, value, width);
      text << "block 0 offset " << at << " = " << value;
      break;
    }
    case 2: {  // a word near the front of a block (packed record headers, page headers)
      const std::uint32_t block = 1 + random() % (blocks - 1);
      const std::size_t at = std::size_t(block) * B + random() % 96;
      const std::uint32_t value = anyValue();
      PutWord(bytes, at, value, random() % 2 ? 4 : 2);
      text << "block " << block << " offset " << at % B << " = " << value;
      break;
    }
    case 3: {  // scattered bytes of one block
      const std::uint32_t block = random() % blocks;
      for (int i = 0; i < 8; ++i) bytes[std::size_t(block) * B + random() % B] = char(random());
      text << "bytes of block " << block;
      break;
    }
    case 4: {  // a whole block zeroed
      const std::uint32_t block = 1 + random() % (blocks - 1);
      std::fill_n(bytes.begin() + std::ptrdiff_t(block) * B, B, '\0');
      text << "block " << block << " zeroed";
      break;
    }
    default: {  // cut short
      const std::size_t length = kSuperBlockHeaderSize + random() % (good.size() - kSuperBlockHeaderSize);
      bytes.resize(length);
      text << "cut to " << length;
      break;
    }
  }
  StampHeldChecks(good, bytes);
  *what = text.str();
  return bytes;
}

// One mutation of the sample (seeded) of the kinds that found faults in it, the held checks
// stamped again.
std::string MutateSample(const std::string& good, std::uint32_t seed, std::string* what) {
  std::mt19937 random(seed);
  std::string bytes = good;
  const std::uint32_t blocks = std::uint32_t(good.size() / B);
  std::vector<std::uint32_t> indexBlocks;
  for (std::uint32_t b = 1; b < blocks; ++b)
    if (BlockTag(reinterpret_cast<const unsigned char*>(good.data()) + std::size_t(b) * B) == kIndexPageBlockTag)
      indexBlocks.push_back(b);
  const auto anyBlock = [&] { return 1 + std::uint32_t(random() % (blocks - 1)); };
  std::ostringstream text;
  switch (random() % 5) {
    case 0: {  // a word of an index page's header: entry count, key, child and sibling pages
      const std::uint32_t block = indexBlocks.empty() ? anyBlock() : indexBlocks[random() % indexBlocks.size()];
      const std::size_t page = random() % ((B - kBlockHeaderSize) / 1020);
      const std::size_t at = std::size_t(block) * B + kBlockHeaderSize + page * 1020 + random() % 14;
      const std::uint32_t value = AnyValue(random);
      PutWord(bytes, at, value, random() % 2 ? 4 : 2);
      text << "index page " << page << " of block " << block << " offset " << at % B << " = " << value;
      break;
    }
    case 1: {  // a block header: its tag, table or ordinal
      const std::uint32_t block = anyBlock();
      const std::size_t field = random() % 3;
      const std::uint32_t tags[] = {0, kFixedDataBlockTag, kIndexPageBlockTag, kPackedDataBlockTag,
                                    kAuxApplDataBlockTag, AnyValue(random)};
      const std::uint32_t value = field == 0 ? tags[random() % std::size(tags)] : AnyValue(random);
      PutWord(bytes, std::size_t(block) * B + (field == 0 ? 0 : field == 1 ? 2 : 4), value, field == 2 ? 4 : 2);
      text << "block " << block << " header field " << field << " = " << value;
      break;
    }
    case 2: {  // a block past the 64th copied over another, or another over it
      const std::uint32_t late = 64 + std::uint32_t(random() % std::max<std::uint32_t>(blocks - 64, 1));
      const std::uint32_t other = anyBlock();
      const bool over = random() % 2;
      const std::uint32_t from = over ? late : other, to = over ? other : late;
      std::copy_n(good.begin() + std::ptrdiff_t(from) * B, B, bytes.begin() + std::ptrdiff_t(to) * B);
      text << "block " << from << " copied over block " << to;
      break;
    }
    case 3: {  // scattered bytes of one block
      const std::uint32_t block = anyBlock();
      for (int i = 0; i < 5; ++i) bytes[std::size_t(block) * B + random() % B] = char(random());
      text << "bytes of block " << block;
      break;
    }
    default: {  // a word of block 0: counts, addresses, file and key headers
      const std::size_t at = 12 + random() % 1200;
      const std::uint32_t value = AnyValue(random);
      PutWord(bytes, at, value, random() % 2 ? 4 : 2);
      text << "block 0 offset " << at << " = " << value;
      break;
    }
  }
  StampHeldChecks(good, bytes);
  *what = text.str();
  return bytes;
}

// The sample document the faults from outside were found in, as shell/testdata keeps it.
std::string SampleDocument() {
  return ReadGzipFile(std::string(BV_SOURCE_DIR) + "/shell/testdata/duvi_widgets.brantovale.gz");
}

int CountEntries(const std::string& folder, const std::string& prefix, const std::string& suffix) {
  int count = 0;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      ++count;
    }
  }
  return count;
}

class CorruptedDocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(ProgramPath())) GTEST_SKIP() << "the program is not built: " << ProgramPath();
    folder = MakeScratchFolder();
    temp = folder + "/tmp";
    fs::create_directories(temp);
    // The document of the program's data folder, made on first use.
    const Outcome created = RunLimited({"-N", "-q", "-e", "=1"}, temp, folder + "/out");
    ASSERT_TRUE(created.exited && created.status == 0) << created.how << created.out;
    good = ReadTextFile(folder + "/data/Brantovale/Brantovale.brantovale");
    ASSERT_GE(good.size(), 4 * B);
    ASSERT_TRUE(VerifyBlockCheck(reinterpret_cast<const unsigned char*>(good.data()), B, 0));
  }

  // Opens the document and runs the commands after it; the last command answers 42.
  Outcome OpenThroughTheShell(const std::string& path, const std::vector<std::string>& commands) {
    std::vector<std::string> arguments = {"-q", "-e", "open file=\"" + path + "\""};
    for (const std::string& command : commands) arguments.insert(arguments.end(), {"-e", command});
    arguments.insert(arguments.end(), {"-e", "=6*7"});
    const Outcome outcome = RunLimited(arguments, temp, folder + "/out");
    EXPECT_TRUE(outcome.exited) << outcome.how;
    EXPECT_NE(outcome.out.find("42"), std::string::npos) << outcome.out;
    return outcome;
  }

  // Opens the file at path through the shell and runs commands; the open and every command
  // must be answered and the next command run, with nothing left behind in the temporary
  // folder or beside the document. Damage met after the open (in the close, say) is an
  // unrecoverable error that ends the program with status 1, keeping the journal for the
  // next open and the working copy for a later start's clean-up: that next open must be
  // answered too.
  void ExpectAnsweredOpen(const std::string& path, const std::string& what,
                          const std::vector<std::string>& commands = {}) {
    SCOPED_TRACE(what);
    if (OpenThroughTheShell(path, commands).status > 0) {
      EXPECT_LE(CountEntries(folder, "", ".sess"), 1);
      EXPECT_LE(CountEntries(temp, kWorkingCopyPrefix, ""), 1);
      OpenThroughTheShell(path, commands);
      RemoveLeftovers();
      return;
    }
    EXPECT_EQ(CountEntries(temp, kWorkingCopyPrefix, ""), 0);
    EXPECT_EQ(CountEntries(folder, kWorkingCopyPrefix, ""), 0);
    EXPECT_EQ(CountEntries(folder, "", ".sess"), 0);
  }

  // Runs mutations of document (BV_CORRUPT_MUTATIONS of them, else shortCount), each opened
  // and answered with commands after it.
  void RunMutations(const std::string& document, int shortCount,
                    std::string (*mutate)(const std::string&, std::uint32_t, std::string*),
                    const std::vector<std::string>& commands) {
    const char* count = std::getenv("BV_CORRUPT_MUTATIONS");
    const int mutations = count ? std::atoi(count) : shortCount;
    // A fixed seed for the short form; the long run a fresh one (or BV_CORRUPT_SEED's).
    const char* seed = std::getenv("BV_CORRUPT_SEED");
    const std::uint32_t base = seed ? std::uint32_t(std::strtoul(seed, nullptr, 10))
                               : count ? std::uint32_t(std::random_device()())
                                       : 21;
    const std::string path = folder + "/Mutated.brantovale";
    for (int i = 0; i < mutations; ++i) {
      std::string what;
      WriteTextFile(path, mutate(document, base + std::uint32_t(i), &what));
      ExpectAnsweredOpen(path, "seed " + std::to_string(base + std::uint32_t(i)) + ": " + what, commands);
      if (!HasFailure()) continue;
      // The first failure is the one to study: BV_CORRUPT_KEEP names a folder to keep it in.
      if (const char* keep = std::getenv("BV_CORRUPT_KEEP")) {
        WriteTextFile(std::string(keep) + "/seed-" + std::to_string(base + std::uint32_t(i)) + ".brantovale",
                      mutate(document, base + std::uint32_t(i), &what));
      }
      break;
    }
  }

  void RemoveLeftovers() {
    std::error_code ignored;
    std::vector<fs::path> leftovers;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(kWorkingCopyPrefix, 0) == 0 || entry.path().extension() == ".sess") leftovers.push_back(entry.path());
    }
    for (const fs::path& leftover : leftovers) fs::remove(leftover, ignored);
  }

  std::string folder;
  std::string temp;
  std::string good;
};

// The damage found from outside: a slot count of 0x7fffffff, files that are no documents.
TEST_F(CorruptedDocumentTest, KnownDamageIsAnsweredAndTheStreamGoesOn) {
  const std::string path = folder + "/Damaged.brantovale";
  std::string huge = good;
  const std::int16_t tables = std::int16_t(std::uint8_t(good[22]) | std::uint8_t(good[23]) << 8);
  for (std::int16_t t = 0; t < tables; ++t) PutWord(huge, kSuperBlockHeaderSize + 22 * std::size_t(t) + 18, 0x7fffffff, 4);
  StampBlockCheck(reinterpret_cast<unsigned char*>(huge.data()), B, 0);
  WriteTextFile(path, huge);
  ExpectAnsweredOpen(path, "slot counts 0x7fffffff");
  EXPECT_EQ(ReadTextFile(path), huge);

  WriteTextFile(path, "");
  ExpectAnsweredOpen(path, "an empty file");
  EXPECT_EQ(fs::file_size(path), 0u);

  // Mutations the long run found: a key header whose damage left a sort by field fewer
  // records than its selection counted; an index root damaged where only the close meets it.
  for (const std::uint32_t seed : {1052156416u, 1315491126u}) {
    std::string what;
    WriteTextFile(path, Mutate(good, seed, &what));
    ExpectAnsweredOpen(path, "seed " + std::to_string(seed) + ": " + what);
  }

  const std::string fifo = folder + "/Pipe.brantovale";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ExpectAnsweredOpen(fifo, "a FIFO");
  const std::string zero = folder + "/Zero.brantovale";
  fs::create_symlink("/dev/zero", zero);
  ExpectAnsweredOpen(zero, "a link to /dev/zero");
}

// The commands run on each damaged sample: the checks, the balances of every ledger, and
// the reading commands a user runs (exports, a report, finds, enquiries, lists), each of
// which must answer the damage it meets and let the stream go on.
const std::vector<std::string> kSampleCommands = {
    "diagnose",
    "=GetBalance(\"1\", CurrentPer)",
    "=Find(\"Transaction.OurRef\", \"1\", 5, \",\")",
    "export table=\"Transaction\" format=\"json\"",
    "export table=\"Detail\"",
    "doreport report=\"Trial Balance\"",
    "enquiry kind=\"customer\" code=\"ALPINE\"",
    "enquiry kind=\"stock\" code=\"W100\"",
    "list folder=\"reports\""};

// The damage found from outside in the sample: each open and check ended in bounded time
// with an answer (before, they hung, grew without end or ended the program unanswered).
TEST_F(CorruptedDocumentTest, KnownDamageToTheSampleIsAnsweredAndChecked) {
  const std::string sample = SampleDocument();
  ASSERT_EQ(sample.size(), 82 * B);
  const auto word = [](std::string& bytes, std::size_t at, std::uint32_t value, int width) {
    PutWord(bytes, at, value, width);
  };
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"block 22's tag cleared (the tax rates' block: the open looped on a record it could not read)",
       [&](std::string& b) { word(b, 22 * B, 0, 2); }},
      {"bytes of block 20 (diagnose looped in the year-end transfer)",
       [&](std::string& b) {
         const std::pair<std::size_t, int> changed[] = {{226, 16}, {2613, 32}, {3086, 128}, {4191, 16}, {7119, 4}};
         for (const auto& [at, value] : changed) b[20 * B + at] = char(value);
       }},
      {"a key header of block 0 (diagnose looped)", [&](std::string& b) { word(b, 716, 0xEA5B, 2); }},
      {"block 71 copied over block 64 (diagnose ended the program unanswered)",
       [&](std::string& b) { std::copy_n(sample.begin() + 71 * B, B, b.begin() + 64 * B); }},
  };
  const std::string path = folder + "/Sample.brantovale";
  for (const auto& c : cases) {
    std::string bytes = sample;
    c.damage(bytes);
    StampHeldChecks(sample, bytes);
    WriteTextFile(path, bytes);
    ExpectAnsweredOpen(path, c.what, kSampleCommands);
  }
  // Mutations the long run found: a damaged ledger record that the balance's sum read
  // (after diagnose named it, the sum ended the program unanswered).
  for (const std::uint32_t seed : {921012558u}) {
    std::string what;
    WriteTextFile(path, MutateSample(sample, seed, &what));
    ExpectAnsweredOpen(path, "seed " + std::to_string(seed) + ": " + what, kSampleCommands);
  }
}

// Damaged documents found from outside (shell/testdata/damaged) whose open succeeds but
// whose exports, report and enquiries met the damage and ended the program unanswered, the
// stream unclosed and the journal left: every reading command is answered (with an error
// where it meets the damage), the stream is closed, and the session leaves nothing behind.
TEST_F(CorruptedDocumentTest, ReadingCommandsAnswerTheDamageTheyMeet) {
  const std::string path = folder + "/Damaged.brantovale";
  for (const char* name : {"case_4204", "case_4352", "case_5332", "index_entry_count", "packed_record"}) {
    SCOPED_TRACE(name);
    WriteTextFile(path, ReadGzipFile(std::string(BV_SOURCE_DIR) + "/shell/testdata/damaged/" + name + ".brantovale.gz"));
    std::vector<std::string> arguments = {"-x", "-e", "open file=\"" + path + "\""};
    for (const std::string& command : kSampleCommands) arguments.insert(arguments.end(), {"-e", command});
    arguments.insert(arguments.end(), {"-e", "close"});
    const Outcome outcome = RunLimited(arguments, temp, folder + "/out");
    EXPECT_TRUE(outcome.exited && outcome.status == 0) << outcome.how << outcome.status;
    std::size_t replies = 0;
    for (std::size_t at = outcome.out.find("<command "); at != std::string::npos; at = outcome.out.find("<command ", at + 1))
      ++replies;
    EXPECT_EQ(replies, kSampleCommands.size() + 2) << outcome.out;
    EXPECT_NE(outcome.out.find("</commandstream>"), std::string::npos) << outcome.out;
    EXPECT_EQ(CountEntries(folder, "", ".sess"), 0);
    EXPECT_EQ(CountEntries(temp, kWorkingCopyPrefix, ""), 0);
  }
}

TEST_F(CorruptedDocumentTest, MutatedDocumentsAreAnsweredAndTheStreamGoesOn) {
  RunMutations(good, 40, Mutate, kSampleCommands);
}

TEST_F(CorruptedDocumentTest, MutatedSamplesAreAnsweredCheckedAndTheStreamGoesOn) {
  const std::string sample = SampleDocument();
  ASSERT_EQ(sample.size(), 82 * B);
  RunMutations(sample, 12, MutateSample, kSampleCommands);
}

}  // namespace
