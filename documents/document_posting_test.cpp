// Posting in a real document killed with SIGKILL at random points: a child process opens a
// saved book of unposted journals and posts them all; it is killed at a random journalled
// write. Reopening replays the session journal; the books must balance and every
// transaction must be posted whole or not at all. BV_POSTING_KILLS sets the number of
// kills (a few in the ordinary run, many in the long one); BV_POSTING_SEED replays a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/posting_test_util.h"
#include "accounting/progressive_posting.h"
#include "documents/document_test_util.h"
#include "storage/record_file_journal.h"
#include "storage/session.h"

namespace {

using namespace posting_books;

constexpr int kJournals = 200;

class PostingKillTest : public document_test::DocumentTest {
 protected:
  // A saved book of kJournals unposted three-line journals in the current period.
  void MakeBook() {
    New();
    period = CPeriods::Installed()->Current();
    AddAccount("1000", "BK");
    AddAccount("2000", "AP");
    AddAccount("2100", "CL");
    for (int i = 0; i < kJournals; ++i) {
      STransaction spec;
      spec.ourRef = "JN" + std::to_string(i);
      spec.period = period;
      spec.lines = {{"1000", 10.0 + i, 0}, {"2000", 0, 9.0 + i}, {"2100", 0, 1}};
      ASSERT_GT(AddTransaction(spec), 0);
    }
    ASSERT_TRUE(CloseDocument(true));
  }

  // In a child: opens the book and posts everything (through the command, or with slices
  // of sliceMilliseconds), killed at the n-th journalled write.
  int PostInChild(long n, std::int32_t sliceMilliseconds = -1) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      if (!Open().opened) _exit(3);
      MRecordJournal* session = gRecordJournal;
      // Ends the process at the n-th journalled write.
      CJournalTap killer(session, [&n] {
        if (--n == 0) kill(getpid(), SIGKILL);
      });
      gRecordJournal = &killer;
      Owned<CSelection> all = AllTransactions();
      if (sliceMilliseconds < 0) {
        PostSelectedTransactions(*all, kPostSilently, -1);
      } else {
        // The command's loop with short slices, so that a kill finds slices behind it.
        std::int32_t position = 0;
        std::uint32_t held = 0, locked = 0;
        PostingMessages messages;
        while (position < all->Count()) {
          PostTransactions_Progressive(*all, position, held, locked, -1, sliceMilliseconds, messages);
        }
      }
      all.reset();
      gRecordJournal = session;
      _exit(CloseDocument(true) ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  // The reopened book: each journal posted whole or not at all, ledgers equal to the
  // posted journals, the trial balance zero. The number posted.
  int CheckBook() {
    std::map<std::string, double> expected;
    int posted = 0;
    for (int i = 0; i < kJournals; ++i) {
      const std::int32_t sequence = AllTransactionSequence(i);
      if (!IsPosted(sequence)) continue;
      ++posted;
      expected["1000-"] += 10.0 + i;
      expected["2000-"] -= 9.0 + i;
      expected["2100-"] -= 1;
    }
    for (const char* ledger : {"1000-", "2000-", "2100-"}) {
      EXPECT_NEAR(LedgerBalance(ledger, period), expected[ledger], 0.005) << ledger << " with " << posted;
    }
    EXPECT_NEAR(TrialBalance(period), 0, 0.005);
    return posted;
  }

  static std::int32_t AllTransactionSequence(int index) {
    Owned<CSelection> all = AllTransactions();
    all->SetCursor(index);
    return std::int32_t(all->CurrentSequenceNumber());
  }

  std::int16_t period = 0;
  std::set<int> postedCounts;
};

TEST_F(PostingKillTest, AKilledPostingReopensBalancedWithWholeTransactions) {
  MakeBook();
  const std::string pristine = folder + "/Pristine.brantovale";
  std::filesystem::copy_file(path, pristine);
  const char* killsText = std::getenv("BV_POSTING_KILLS");
  const int kills = killsText && std::atoi(killsText) > 0 ? std::atoi(killsText) : 3;
  const char* seedText = std::getenv("BV_POSTING_SEED");
  const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
  std::mt19937 random(seed);
  // Each journal writes its three ledgers and itself: about four writes a journal.
  std::uniform_int_distribution<long> writeNumber(1, 4L * kJournals);
  for (int round = 0; round < kills; ++round) {
    const long n = writeNumber(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", killed at write " + std::to_string(n));
    std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing);
    const int status = PostInChild(n, 0);  // a journal a slice: the count left does not hang on the clock
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
    const DocumentOpenOutcome outcome = Open();
    ASSERT_TRUE(outcome.opened) << outcome.message;
    const int posted = CheckBook();
    postedCounts.insert(posted);
    if (WIFSIGNALED(status)) {
      EXPECT_LT(posted, kJournals);
    }
    ASSERT_TRUE(CloseDocument(false));
  }
  // Kills spread over the run leave different numbers of whole journals behind.
  if (kills >= 3) {
    EXPECT_GT(postedCounts.size(), 1u);
  }
}

TEST_F(PostingKillTest, AnUnbrokenRunPostsTheWholeBook) {
  MakeBook();
  ASSERT_EQ(PostInChild(-1), 0);
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(CheckBook(), kJournals);
}

}  // namespace
