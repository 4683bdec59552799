// A generated book posted through the posting command and compared with hledger's balances
// of the same lines written as a journal: balance-sheet ledgers cumulative, profit-and-loss
// ledgers year to date, and the P&L account holding the earlier years' result.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/posting_services.h"
#include "accounting/posting_test_util.h"
#include "foundation/app_flags.h"
#include "platform/testing/run_tool.h"
#include "platform/ui_port.h"
#include "records/record_test_util.h"

namespace {

using namespace posting_books;
namespace fs = std::filesystem;

constexpr int kTransactions = 2000;
// Fifteen periods across a year end: 2401 to 2412 and 2501 to 2503.
constexpr std::int16_t kPeriods[] = {2401, 2402, 2403, 2404, 2405, 2406, 2407, 2408,
                                     2409, 2410, 2411, 2412, 2501, 2502, 2503};

// Codes are account, dash, department; a ledger without a department ends in the dash.
const char* const kBalanceSheet[] = {"1000-", "1100-", "2000-"};
const char* const kProfitAndLoss[] = {"4000-D1", "4000-D2", "5000-D1", "5000-D2", "5000-"};

class PostingOracleTest : public record_test::RecordDatabaseTest {
 protected:
  PostingOracleTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so without hledger the test body is not run.
    if (!RunOracle({"hledger", "--version"})) GTEST_SKIP() << "hledger is not installed";
    RecordDatabaseTest::SetUp();
    block.PeriodsPerYear = 12;
    block.CurrentPeriod = 2503;
    // Fifteen open periods back from 2503 reach 2401, the first of kPeriods; posting refuses lines
    // dated before the first open period.
    block.OpenCount = 15;
    block.LockedCount = 0;
    InstallPeriods(&periods);
    HeadlessFlag = true;
    TheHeadlessUIPort().Reset();
    AddSmallChart();
    for (const char* department : {"D1", "D2"}) {
      AddLedger("4000", "IN", department);
      AddLedger("5000", "EX", department);
    }
  }
  void TearDown() override {
    InstallPeriods(nullptr);
    RecordDatabaseTest::TearDown();
  }

  // hledger's balance of every account over the dates, by account name.
  static std::map<std::string, double> HledgerBalances(const std::string& journal, const std::vector<std::string>& dates) {
    // -N leaves out the total row and --flat gives full account names, so each row can be keyed by
    // its account.
    std::vector<std::string> argv = {"hledger", "-f", journal, "bal", "-N", "--flat", "-O", "csv"};
    argv.insert(argv.end(), dates.begin(), dates.end());
    const std::optional<std::string> output = RunOracle(argv);
    EXPECT_TRUE(output.has_value());
    std::map<std::string, double> balances;
    std::istringstream lines(output.value_or(""));
    std::string line;
    while (std::getline(lines, line)) {
      // "account","balance"
      const std::size_t comma = line.find("\",\"");
      // Skips the heading and anything that is not a pair. In "a1000","12.50" the separator is
      // found at 6, so the name is the 5 characters from 1 and the figure the 5 from 9.
      if (line.size() < 5 || comma == std::string::npos || line.rfind("\"account\"", 0) == 0) continue;
      const std::string account = line.substr(1, comma - 1);
      balances[account] = std::stod(line.substr(comma + 3, line.size() - comma - 4));
    }
    return balances;
  }

  // Declared before periods, which is constructed from it.
  PeriodBlock block;
  CPeriods periods{block};
};

// An account-department code as an hledger account name.
std::string HledgerName(const std::string& code) { return "a" + (code.back() == '-' ? code.substr(0, code.size() - 1) : code); }

// Each random transaction goes both into the database and, with the same lines, into a journal
// text. After one posting run the ledgers must agree with hledger's balances to half a cent.
TEST_F(PostingOracleTest, PostedBalancesEqualHledgersOverTheSameLines) {
  // The fixed seed gives the same book on every run, so a failure can be repeated.
  std::mt19937 random(2026);
  std::ostringstream journal;
  // Whole cents from 1.00 to 999.99.
  const auto amount = [&] { return double(100 + random() % 99900) / 100; };
  const char* const pandl[] = {"4000-D1", "4000-D2", "5000-D1", "5000-D2", "5000"};
  for (int i = 0; i < kTransactions; ++i) {
    STransaction spec;
    spec.period = kPeriods[random() % std::size(kPeriods)];
    spec.ourRef = "T" + std::to_string(i);
    const double g = amount();
    switch (random() % 5) {
      case 0:  // a sales invoice
        // gross must equal the contra line's debit here, and its credit for CI and CP, or the
        // posting refuses the line as faulty.
        spec.type = "DI", spec.contra = "1100", spec.gross = g;
        spec.lines = {{"1100", g, 0}, {random() % 2 ? "4000-D1" : "4000-D2", 0, g}};
        break;
      case 1:  // a purchase invoice
        spec.type = "CI", spec.contra = "2000", spec.gross = g;
        spec.lines = {{random() % 2 ? "5000-D1" : "5000-D2", g, 0}, {"2000", 0, g}};
        break;
      case 2:  // a receipt
        spec.type = "CR", spec.contra = "1000", spec.gross = g;
        spec.lines = {{"1000", g, 0}, {"1100", 0, g}};
        break;
      case 3:  // a payment
        spec.type = "CP", spec.contra = "1000", spec.gross = g;
        spec.lines = {{"2000", g, 0}, {"1000", 0, g}};
        break;
      default: {  // a journal of three lines
        const double h = amount();
        // The single debit g + h equals the two credits, so the journal balances.
        spec.lines = {{pandl[random() % std::size(pandl)], g + h, 0}, {"1000", 0, g}, {"2000", 0, h}};
        break;
      }
    }
    ASSERT_NE(AddTransaction(spec), 0);
    char date[16];
    // Period 2503 becomes 2025-03-15, a mid-month date that falls clearly inside its period.
    std::snprintf(date, sizeof date, "20%02d-%02d-15", spec.period / 100, spec.period % 100);
    journal << date << " " << spec.ourRef << "\n";
    for (const SLine& line : spec.lines) {
      char figure[32];
      // hledger takes one signed figure: debits positive, credits negative.
      std::snprintf(figure, sizeof figure, "%.2f", line.debit - line.credit);
      journal << "    " << HledgerName(line.account) << "  " << figure << "\n";
    }
    journal << "\n";
  }
  Owned<CSelection> all = AllTransactions();
  // True only if every transaction was posted, so one refusal stops the test before any balance is
  // compared.
  ASSERT_TRUE(PostSelectedTransactions(*all, kPostSilently, -1));

  const std::string path = (fs::temp_directory_path() / "book.journal").string();
  // The unnamed stream closes at the end of this statement, so the file is complete before hledger
  // reads it.
  std::ofstream(path) << journal.str();
  // hledger's end date is exclusive: 2025-04-01 takes in all of March, the last period.
  const auto cumulative = HledgerBalances(path, {"-e", "2025-04-01"});
  const auto yearToDate = HledgerBalances(path, {"-b", "2025-01-01", "-e", "2025-04-01"});
  const auto earlierYears = HledgerBalances(path, {"-e", "2025-01-01"});
  const auto of = [](const std::map<std::string, double>& balances, const std::string& account) {
    // An account missing from the output counts as zero.
    const auto it = balances.find(account);
    return it == balances.end() ? 0.0 : it->second;
  };
  // Three balance-sheet and five P&L accounts make eight. This and the next check keep an unread
  // output from passing as zeros on both sides.
  ASSERT_GE(cumulative.size(), 8u) << "hledger's balances could not be read";
  ASSERT_GT(std::abs(of(cumulative, "a1000")), 1.0);
  for (const char* ledger : kBalanceSheet) {
    EXPECT_NEAR(LedgerBalance(ledger, 2503), of(cumulative, HledgerName(ledger)), 0.005) << ledger;
  }
  double earlierResult = 0;
  for (const char* ledger : kProfitAndLoss) {
    EXPECT_NEAR(LedgerBalance(ledger, 2503), of(yearToDate, HledgerName(ledger)), 0.005) << ledger;
    // Sums the P&L accounts' balances from before 2025, which the 3900- ledger is then expected to
    // hold.
    earlierResult += of(earlierYears, HledgerName(ledger));
  }
  EXPECT_NEAR(LedgerBalance("3900-", 2503), earlierResult, 0.005);
  for (const std::int16_t period : kPeriods) EXPECT_NEAR(TrialBalance(period), 0, 0.005) << period;
}

}  // namespace
