// Posting against the plain-text accounting tools reading the same books. A document of N
// unposted three-line journals (bank against income and a liability, all in the current
// period) is made by the new-document sequence and saved; the same journals are written as
// a journal file. Each run times, side by side:
// - posting every journal through the posting command in silent mode (slices of 200 ms,
//   each one journalled database transaction), on a fresh copy of the saved document;
// - `ledger -f FILE bal` and `hledger -f FILE bal` over the journal file (each reads,
//   parses and balances the same transactions).
// Rates are transactions per second (best of the runs), ratio = ours / peer (above 1: ours
// is faster). The posting alone, inside this process, is set against a tool's whole process
// (its start, reading and parsing too): the ratio shows where the posting stands, it is not
// the goal's measure, which bench_year_posting takes, whole process against whole process
// from start to balances printed. A tool that is not installed is left out. The bank balance of the posted document and of `ledger` must
// both equal the sum of the journals, or the run counts as wrong.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/posting_test_util.h"
#include "bench/bench_shell.h"
#include "documents/document_open.h"
#include "documents/document_session.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

using bench_support::Seconds;
using bench_support::Wrong;

const int kJournals = bench_support::WorkSize();
constexpr int kBatch = 1000;

bench_support::RatioTable& Table() {
  static bench_support::RatioTable table("posting", "peer");
  return table;
}

using bench_support::CommandLineOpen;
using bench_support::Folder;
std::string SavedPath() { return Folder() + "/Saved.brantovale"; }
std::string WorkPath() { return Folder() + "/Work.brantovale"; }
std::string JournalPath() { return Folder() + "/books.journal"; }

double BankAmount(int i) { return 30 + i % 100; }
double SalesAmount(int i) { return 20 + i % 100; }

// The sum the bank must show once everything is posted.
double ExpectedBank() {
  double sum = 0;
  for (int i = 0; i < kJournals; ++i) sum += BankAmount(i);
  return sum;
}

// The saved document and the journal file of the same books (once).
bool MakeBooks() {
  static const bool made = [] {
    using namespace posting_books;
    if (!NewDocument(SavedPath().c_str(), CommandLineOpen()).opened) return false;
    const std::int16_t period = CPeriods::Installed()->Current();
    AddAccount("1000", "BK");
    AddAccount("2100", "CL");
    AddAccount("4000", "IN");
    std::ofstream journal(JournalPath());
    for (int start = 0; start < kJournals; start += kBatch) {
      StSessionTransaction transaction(kTransAddRecord);
      for (int i = start; i < std::min(kJournals, start + kBatch); ++i) {
        STransaction spec;
        spec.ourRef = "JN" + std::to_string(i);
        spec.period = period;
        spec.lines = {{"1000", BankAmount(i), 0}, {"4000", 0, SalesAmount(i)}, {"2100", 0, 10}};
        if (AddTransaction(spec) == 0) return false;
        char text[256];
        std::snprintf(text, sizeof text,
                      "2025/01/15 JN%d\n    Assets:Bank  %.2f\n    Income:Sales  %.2f\n    Liabilities:Other  -10.00\n\n",
                      i, BankAmount(i), -SalesAmount(i));
        journal << text;
      }
    }
    return CloseDocument(true) && journal.good();
  }();
  return made;
}

void BM_Post(benchmark::State& state) {
  if (!MakeBooks()) return Wrong(state, "the books could not be made");
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(SavedPath(), WorkPath(), std::filesystem::copy_options::overwrite_existing);
    if (!OpenDocument(WorkPath().c_str(), CommandLineOpen()).opened) return Wrong(state, "the document did not open");
    Owned<CSelection> all = posting_books::AllTransactions();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const bool posted = PostSelectedTransactions(*all, kPostSilently, -1);
    const double seconds = Seconds(start);
    state.PauseTiming();
    const double bank = posting_books::LedgerBalance("1000-", CPeriods::Installed()->Current());
    all.reset();
    CloseDocument(false);
    if (!posted || std::fabs(bank - ExpectedBank()) > 0.005) return Wrong(state, "the posted books are wrong");
    Table().NoteOurs("journals/s vs ledger", kJournals / seconds);
    Table().NoteOurs("journals/s vs hledger", kJournals / seconds);
    state.ResumeTiming();
  }
  state.counters["journals/s"] = benchmark::Counter(double(kJournals) * state.iterations(), benchmark::Counter::kIsRate);
}

double ToolBank(const char* tool) {
  return bench_support::ToolBalance(tool, JournalPath(), "Assets:Bank", Folder() + "/bank.txt");
}

void BM_Tool(benchmark::State& state, const char* tool, const char* measure) {
  if (!MakeBooks()) return Wrong(state, "the books could not be made");
  std::vector<std::string> probe{tool, "--version"};
  if (!bench_support::RunTool(probe)) {
    state.SkipWithError("not installed");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!bench_support::RunTool({tool, "-f", JournalPath(), "bal"})) return Wrong(state, "the tool failed");
    Table().NotePeer(measure, kJournals / Seconds(start));
  }
  if (std::fabs(ToolBank(tool) - ExpectedBank()) > 0.005) Wrong(state, "the tool's bank balance differs");
}

void BM_Ledger(benchmark::State& state) { BM_Tool(state, "ledger", "journals/s vs ledger"); }
void BM_HLedger(benchmark::State& state) { BM_Tool(state, "hledger", "journals/s vs hledger"); }

BENCHMARK(BM_Post)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Ledger)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_HLedger)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const int status = bench_support::RunInWindowlessShell(argc, argv, Folder(), Table(), "three-line journals, best rates",
                                                         [] {});
  std::printf("%d journals; the posting alone against the tools' whole processes (the goal's measure is "
              "bench_year_posting's, whole process against whole process)\n",
              kJournals);
  return status;
}
