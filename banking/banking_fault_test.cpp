// A creditor payment run, and a funds transfer, on the sample in a child process whose storage
// fails, comes up short or is killed at one write or sync after another: afterwards the
// document opens, the run's payments are there whole (both posted, both invoices paid) or not
// at all, the transfer posted with its lines or not there, and the books balance (in the
// recovered document a failed close leaves, and in the document left in place once its
// journal has replayed). An operation that reported done and closed cleanly is there. Each
// run starts from the base document alone. BV_BANKING_FAULT_STEP sets the
// distance between the calls tried (every tenth in make test, every one in make test-long).
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "accounting/funds_transfer.h"
#include "banking/cheque_run.h"
#include "banking/payment_run.h"
#include "banking/payment_run_preview.h"
#include "dialogs/sample_books_test_util.h"
#include "foundation/app_flags.h"
#include "storage/io_calls.h"
#include "storage/testing/earlier_run_leftovers.h"
#include "storage/temp_folder.h"
#include "storage/working_copy.h"

namespace {

namespace fs = std::filesystem;
using banking_test::SampleBooksTest;

// The whole run over the sample's two open home-currency invoices; true when it reported the
// payments created.
bool RunPayments() {
  CPaymentRun run;
  CMarkForPayment marking(run.settings);
  marking.LoadInvoices(1, "");
  std::vector<std::int32_t> rows;
  for (std::int32_t i = 0; i < marking.Invoices().Count(); ++i) rows.push_back(i);
  marking.SetPayAmounts(rows, true);
  CProcessPay chequeRun(run.settings);
  if (chequeRun.Before() != CProcessPay::Opening::kOpen) return false;
  for (std::size_t i = 0; i < chequeRun.Banks().size(); ++i) {
    if (chequeRun.Banks()[i].code == "BANK1") chequeRun.BankChosen(i);
  }
  chequeRun.FirstNumberLeft("000101");
  if (!chequeRun.After()) return false;
  CChqPreview preview(run.settings);
  return preview.After().size() == 2;
}

// A transfer of 250.00 from BANK1 to the US dollar account at the period's rate; true when it
// reported the transfer made.
bool RunTransfer() {
  FundsTransfer transfer;
  transfer.from = "BANK1";
  transfer.to = "1020";
  transfer.period = CPeriods::Installed()->Current();
  transfer.date = CPeriods::Installed()->EndDate(transfer.period);
  transfer.reference = "XFERFAULT";
  transfer.description = "Transfer under faults";
  transfer.amount = 250;
  transfer.received = 150;
  return FundsTransferPayment(transfer) != 0;
}

// How a child run ended.
struct SRun {
  bool killed = false;
  int status = 0;
  bool reportedDone = false;
  bool closed = false;
  bool faultMet = false;
  IOCallCounts calls;
};

class BankingFaultTest : public SampleBooksTest {
 public:  // the tests name the checks by member pointer
  void SetUp() override {
    SampleBooksTest::SetUp();
    baseTransactions = CountOf(kTransactionTable);
    baseLines = CountOf(kDetailTable);
    ASSERT_TRUE(CloseDocument(true));
    base = folder + "/base.brantovale";
    fs::copy_file(path, base);
  }

  SRun RunChild(const IOFaultPlan& plan, const std::function<bool()>& operation) {
    fs::copy_file(base, path, fs::copy_options::overwrite_existing);
    fault_sweep_test::RemoveEarlierRunLeftovers(folder);
    std::error_code ignored;
    const std::string report = folder + "/child.txt";
    fs::remove(report, ignored);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      ResetIOFaults();
      SetIOFaultPlan(plan);
      int status = 91;
      bool done = false, closed = false;
      try {
        if (OpenDocument(path.c_str(), options).opened) {
          done = operation();
          closed = CloseDocument(true);
          status = 0;
        }
      } catch (const std::exception&) {
        status = 92;
      }
      const IOCallCounts made = IOCalls();
      if (std::FILE* file = std::fopen(report.c_str(), "w")) {
        std::fprintf(file, "%d %d %llu %llu %d\n", done ? 1 : 0, closed ? 1 : 0,
                     static_cast<unsigned long long>(made.writes), static_cast<unsigned long long>(made.syncs),
                     IOFaultMet() ? 1 : 0);
        std::fclose(file);
      }
      _exit(status);
    }
    SRun run;
    int status = 0;
    waitpid(child, &status, 0);
    run.killed = WIFSIGNALED(status);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(report);
    int done = 0, closed = 0, met = 0;
    unsigned long long writes = 0, syncs = 0;
    if (in >> done >> closed >> writes >> syncs >> met) {
      run.reportedDone = done != 0;
      run.closed = closed != 0;
      run.calls.writes = writes;
      run.calls.syncs = syncs;
      run.faultMet = met != 0;
    }
    return run;
  }

  // The document after a run, opened (with its journal replayed when the run did not
  // close it): the operation's check, then the books balanced. A close that could not put
  // the working copy back leaves the work twice over: in a recovered document beside the
  // document, and in the journal kept beside the document left in place; both are checked.
  void Check(const SRun& run, const std::string& point, void (BankingFaultTest::*expect)(const SRun&)) {
    SCOPED_TRACE(point);
    const std::string recovered = folder + "/Books RECOVERED.brantovale";
    if (!run.closed && fs::exists(recovered)) {
      CheckBooks(recovered, run, expect);
      if (HasFatalFailure()) return;
    }
    CheckBooks(path, run, expect);
  }

  void CheckBooks(const std::string& books, const SRun& run, void (BankingFaultTest::*expect)(const SRun&)) {
    SCOPED_TRACE(books);
    DocumentOpenOutcome opened = OpenDocument(books.c_str(), options);
    ASSERT_TRUE(opened.opened) << opened.code << " " << opened.message;
    period = CPeriods::Installed()->Current();
    (this->*expect)(run);
    EXPECT_NEAR(TrialBalance(), 0, 0.005);
    ASSERT_TRUE(CloseDocument(false));
  }

  // The payments whole or absent.
  void ExpectPaymentsWholeOrAbsent(const SRun& run) {
    const std::int32_t first = TransactionByRef("000101"), second = TransactionByRef("000102");
    EXPECT_EQ(first != 0, second != 0) << "a run is whole or absent";
    const bool paid = Text(kTransactionTable, TransactionByRef("KM012"), TransactionFields::Type) == "CIC";
    EXPECT_EQ(paid, first != 0) << "the invoice is paid exactly when its payment exists";
    if (first != 0) {
      EXPECT_EQ(Text(kTransactionTable, first, TransactionFields::Status), "P");
      EXPECT_EQ(Text(kTransactionTable, second, TransactionFields::Status), "P");
    }
    if (run.reportedDone && run.closed && run.status == 0) {
      EXPECT_NE(first, 0) << "reported done and saved";
    }
  }

  // The transfer posted with its three lines, or neither it nor a line of it: one more
  // transaction and three more lines than the sample had, or none of either.
  void ExpectTransferWholeOrAbsent(const SRun& run) {
    const std::int32_t transactions = CountOf(kTransactionTable) - baseTransactions;
    const std::int32_t lines = CountOf(kDetailTable) - baseLines;
    EXPECT_TRUE(transactions == 0 || transactions == 1) << transactions << " transactions more";
    EXPECT_EQ(lines, 3 * transactions) << "the destination, its delta line and the source, or nothing";
    if (const std::int32_t transfer = TransactionByRef("XFERFAULT"); transfer != 0) {
      EXPECT_EQ(Text(kTransactionTable, transfer, TransactionFields::Status), "P");
    }
    if (run.reportedDone && run.closed && run.status == 0) {
      EXPECT_EQ(transactions, 1) << "reported done and saved";
    }
  }

  void Sweep(IOFaultPlan::Kind kind, int error, std::uint64_t calls, std::uint64_t step,
             const std::function<bool()>& operation, void (BankingFaultTest::*expect)(const SRun&)) {
    for (std::uint64_t call = 1; call <= calls; call += step) {
      IOFaultPlan plan;
      plan.kind = kind;
      plan.call = call;
      plan.error = error;
      const SRun run = RunChild(plan, operation);
      Check(run, "kind " + std::to_string(int(kind)) + " errno " + std::to_string(error) + " at call " +
                     std::to_string(call), expect);
      if (HasFatalFailure()) return;
    }
  }

  // Every kind of fault at every step-th storage call the operation makes without faults.
  void SweepAll(const std::function<bool()>& operation, void (BankingFaultTest::*expect)(const SRun&),
                const char* what) {
    const SRun counting = RunChild({}, operation);
    ASSERT_FALSE(counting.killed);
    ASSERT_TRUE(counting.reportedDone && counting.closed) << "status " << counting.status;
    Check(counting, "no fault", expect);
    const std::uint64_t calls = counting.calls.Total();
    ASSERT_GT(calls, 0u);
    const std::uint64_t step = SweepStep();
    Sweep(IOFaultPlan::kKill, 0, calls, step, operation, expect);
    Sweep(IOFaultPlan::kFail, ENOSPC, calls, step, operation, expect);
    Sweep(IOFaultPlan::kShort, 0, calls, step, operation, expect);
    std::printf("%s fault sweep: %llu calls, every %llu tried\n", what, static_cast<unsigned long long>(calls),
                static_cast<unsigned long long>(step));
  }

  static std::int32_t CountOf(std::int16_t table) {
    Owned<CSelection> all(NewSelection(table));
    all->SelectAll();
    return all->Count();
  }

  static std::uint64_t SweepStep() {
    const char* text = std::getenv("BV_BANKING_FAULT_STEP");
    const long step = text ? std::atol(text) : 10;
    return step > 0 ? std::uint64_t(step) : 10;
  }

  std::string base;
  std::int32_t baseTransactions = 0, baseLines = 0;
};

TEST_F(BankingFaultTest, APaymentRunIsWholeOrAbsentWhateverTheStorageDoes) {
  SweepAll(RunPayments, &BankingFaultTest::ExpectPaymentsWholeOrAbsent, "payment run");
}

TEST_F(BankingFaultTest, AFundsTransferIsWholeOrAbsentWhateverTheStorageDoes) {
  SweepAll(RunTransfer, &BankingFaultTest::ExpectTransferWholeOrAbsent, "funds transfer");
}

}  // namespace
