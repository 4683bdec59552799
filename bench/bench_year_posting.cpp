// A year's books imported and posted by the whole program against the plain-text
// accounting tools reading and balancing the same books, each as a process of its own.
// The document is made once (the new-document sequence: the year ending 31 December 2023,
// the periods of 2024 and 2025 open, 2025 the current year, the built-in chart) with two
// names. Three shapes of the same N transactions are each written as a transaction import
// file and as a journal file:
// - receipts: cash receipts into the bank and payments out of it over the days of 2025;
// - journals: journals of three lines (the bank against sales and rent) over 2025;
// - earlier journals: the same journals dated in 2024, the year before the current one,
//   whose P&L lines carry into 2025's opening balance of the P&L account.
// Each round of a shape runs, one after the other on a fresh copy of the document (the rounds
// in turn, ours and the peers' alternating):
// - `brantovale -q -e 'open file=...' -e 'import filename="Transaction" file=... post="true"'
//   -e '=GetBalance(...)' -e close`: start, open, the import (every line checked, then
//   written), the posting of every transaction, the bank's balance and the close that
//   makes the document durable;
// - `ledger -f FILE bal` and `hledger -f FILE bal` (each reads, parses and balances: start
//   to balances printed, as ours).
// Medians of the rounds' wall-clock times and of the processes' processor times (user and
// system, which other work on the machine moves less), ratio = peer's time / ours (above 1:
// ours is faster). The bank balance the program answers and the one `ledger` prints must both equal
// the sum of the transactions, or the run counts as wrong. A tool that is not installed is
// left out. BV_BENCH_RECORDS sets N (100,000; `make bench-long` a million).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <string>
#include <vector>

#include "bench/bench_shell.h"
#include "documents/new_document.h"
#include "foundation/dates.h"
#include "import/import_map.h"
#include "records/schema_tables.h"
#include "storage/file_spec.h"

namespace {

using bench_support::Folder;
using bench_support::Median;
using bench_support::Seconds;
using bench_support::Wrong;

const int kTransactions = bench_support::WorkSize();

// A shape of the books: its name, the year its transactions are dated in, and whether they
// are three-line journals (else receipts and payments).
struct SShape {
  const char* name;
  int year;
  bool journals;
};
const SShape kShapes[] = {{"receipts", 2025, false}, {"journals", 2025, true}, {"earlier journals", 2024, true}};

std::string SavedPath() { return Folder() + "/Saved.brantovale"; }
std::string WorkPath() { return Folder() + "/Work.brantovale"; }
std::string FileName(const SShape& shape) {
  std::string name = shape.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}
std::string ImportPath(const SShape& shape) { return Folder() + "/" + FileName(shape) + ".txt"; }
std::string JournalPath(const SShape& shape) { return Folder() + "/" + FileName(shape) + ".journal"; }
std::string NamesPath() { return Folder() + "/names.txt"; }
std::string ChartPath() { return Folder() + "/chart.txt"; }

// Transaction i: a receipt (even) or a payment (odd) of a whole number of cents, on a day
// of the year; a journal's bank line takes the amount, its sales line three fifths of it
// (in whole cents) and its rent line the rest.
bool IsReceipt(int i) { return i % 2 == 0; }
double Amount(int i) { return 10 + (i * 37 % 50000) / 100.0; }
double SalesPart(int i) { return std::round(Amount(i) * 60) / 100.0; }
int Month(int i) { return 1 + i % 12; }
int Day(int i) { return 1 + i / 12 % 28; }

double ExpectedBank(const SShape& shape) {
  long cents = 0;
  for (int i = 0; i < kTransactions; ++i)
    cents += std::lround(Amount(i) * 100) * (shape.journals || IsReceipt(i) ? 1 : -1);
  return cents / 100.0;
}

std::string Money(double amount) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", amount);
  return text;
}

// The shape's import file and journal file.
void WriteShape(const SShape& shape) {
  std::ofstream import(ImportPath(shape));
  std::ofstream journal(JournalPath(shape));
  // The transaction table's own import columns, in its default map's order (the import reads them by place).
  const std::vector<std::string> columns = DefaultImportColumns(kTransactionTable);
  for (std::size_t c = 0; c < columns.size(); ++c) import << (c ? "\t" : "") << columns[c];
  import << "\n";
  const std::string gs = "\x1D";  // between the cells of a transaction's lines
  char line[320];
  for (int i = 0; i < kTransactions; ++i) {
    const bool receipt = IsReceipt(i);
    const double amount = Amount(i);
    const std::string money = Money(amount);
    char date[16];
    std::snprintf(date, sizeof date, "%d-%02d-%02d", shape.year, Month(i), Day(i));
    std::map<std::string, std::string> values;
    if (shape.journals) {
      const std::string sales = Money(SalesPart(i));
      const std::string rent = Money(amount - SalesPart(i));
      values = {{"OurRef", "J" + std::to_string(i)}, {"TransDate", date}, {"Type", "JN"}, {"Description", "Takings"},
                {"Gross", money}, {"Detail.Account", "BANK1" + gs + "4000" + gs + "6000"},
                {"Detail.Description", "Bank" + gs + "Sale" + gs + "Rent"}, {"Detail.TaxCode", gs + gs},
                {"Detail.Debit", money + gs + "-" + sales + gs + "-" + rent},
                {"Detail.Tax", "0.00" + gs + "0.00" + gs + "0.00"}, {"Detail.Gross", money + gs + sales + gs + rent}};
      std::snprintf(line, sizeof line,
                    "%d/%02d/%02d J%d\n    Assets:Bank  %s\n    Income:Sales  -%s\n    Expenses:Rent  -%s\n\n",
                    shape.year, Month(i), Day(i), i, money.c_str(), sales.c_str(), rent.c_str());
    } else {
      values = {{"OurRef", "T" + std::to_string(i)}, {"TransDate", date}, {"Type", receipt ? "CR" : "CP"},
                {"NameCode", receipt ? "CASH" : "OFFICE"}, {"Description", receipt ? "Sale" : "Rent"},
                {"Gross", money}, {"Contra", "BANK1"}, {"Detail.Account", receipt ? "4000" : "6000"},
                {"Detail.Description", receipt ? "Sale" : "Rent"}, {"Detail.TaxCode", "Z"}, {"Detail.Debit", money},
                {"Detail.Tax", "0.00"}, {"Detail.Gross", money}};
      std::snprintf(line, sizeof line, "%d/%02d/%02d T%d\n    %s  %.2f\n    Assets:Bank  %.2f\n\n", shape.year,
                    Month(i), Day(i), i, receipt ? "Income:Sales" : "Expenses:Rent", receipt ? -amount : amount,
                    receipt ? amount : -amount);
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const auto value = values.find(columns[c]);
      import << (c ? "\t" : "") << (value == values.end() ? "" : value->second);
    }
    import << "\n";
    journal << line;
  }
}

void WriteFiles() {
  // The accounts and names, in their tables' own import columns (read by place).
  std::ofstream chart(ChartPath());
  chart << "Code\tDescription\tType\tGroup\tTax Code\tCategory\tP&L Account\n"
           "4000\tSales\tIN\t\tZ\t\tPL\n"
           "6000\tRent\tEX\t\tZ\t\tPL\n";
  std::ofstream names(NamesPath());
  const std::string empty16(16, '\t');
  names << "Code\tName" << empty16 << "\tCustomerType\tSupplierType" << std::string(9, '\t')
        << "\tRecAccount\tPayAccount\n"
        << "CASH\tCash Customer" << empty16 << "\t2\t0" << std::string(9, '\t') << "\tACCREC\t\n"
        << "OFFICE\tOffice Landlord Ltd" << empty16 << "\t0\t2" << std::string(9, '\t') << "\t\tACCPAY\n";
  for (const SShape& shape : kShapes) WriteShape(shape);
}

std::string ReadAll(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The program's run over the work copy with the commands; its standard output, or nothing
// when it failed.
std::optional<std::string> RunProgram(const std::vector<std::string>& commands) {
  std::vector<std::string> argv = {bench_support::ProgramPath(), "-q", "-e", "open file=\"" + WorkPath() + "\""};
  for (const std::string& command : commands) argv.insert(argv.end(), {"-e", command});
  argv.insert(argv.end(), {"-e", "close"});
  const std::string out = Folder() + "/out.txt";
  if (!bench_support::RunTool(argv, "/dev/null", out)) return std::nullopt;
  return ReadAll(out);
}

// The saved document with the names (once).
bool MakeDocument() {
  static const bool made = [] {
    WriteFiles();
    CFileSpec spec;
    spec.SetPath(SavedPath().c_str());
    if (CreateDocumentFile(spec, MakeDate(31, 12, 2023), MakeDate(31, 12, 2025)) != noErr) return false;
    std::filesystem::copy_file(SavedPath(), WorkPath(), std::filesystem::copy_options::overwrite_existing);
    const auto out = RunProgram({"import map=\":/ACCOUNT\" file=\"" + ChartPath() + "\"",
                                 "import filename=\"Name\" file=\"" + NamesPath() + "\""});
    if (!out || out->find("Fail") != std::string::npos) {
      std::fprintf(stderr, "the set-up failed:\n%s\n", out ? out->c_str() : "");
      return false;
    }
    std::filesystem::copy_file(WorkPath(), SavedPath(), std::filesystem::copy_options::overwrite_existing);
    return true;
  }();
  return made;
}

bench_support::RatioTable& Table() {
  static bench_support::RatioTable table("ours", "peer");
  return table;
}

// Wall-clock seconds of each run, by shape and who ran.
std::map<std::string, std::map<std::string, std::vector<double>>>& Runs() {
  static std::map<std::string, std::map<std::string, std::vector<double>>> runs;
  return runs;
}

// Processor seconds (user and system) of each run's process, by shape and who ran.
std::map<std::string, std::map<std::string, std::vector<double>>>& ProcessorRuns() {
  static std::map<std::string, std::map<std::string, std::vector<double>>> runs;
  return runs;
}

// The processor seconds the ended child processes have used so far.
double ChildrenProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The last line of text, without its line feed.
std::string LastLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

// The shape's measure in the ratio table.
std::string Measure(const SShape& shape, const char* tool) { return std::string(shape.name) + " vs " + tool; }

void BM_Program(benchmark::State& state, const SShape* shape) {
  if (!MakeDocument()) return Wrong(state, "the document could not be made");
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(SavedPath(), WorkPath(), std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    const double processorBefore = ChildrenProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto out = RunProgram({"import filename=\"Transaction\" file=\"" + ImportPath(*shape) + "\" post=\"true\"",
                                 "=GetBalance(\"AccountCode = \\\"BANK1\\\"\", CurrentPer)"});
    const double seconds = Seconds(start);
    const double processor = ChildrenProcessorSeconds() - processorBefore;
    if (!out) return Wrong(state, "the program failed");
    const double bank = std::atof(LastLine(*out).c_str());
    if (std::fabs(bank - ExpectedBank(*shape)) > 0.005) {
      std::fprintf(stderr, "program answered:\n%s\nexpected bank %.2f\n", out->c_str(), ExpectedBank(*shape));
      return Wrong(state, "the program's bank balance differs");
    }
    Runs()[shape->name]["brantovale"].push_back(seconds);
    ProcessorRuns()[shape->name]["brantovale"].push_back(processor);
    for (const char* tool : {"ledger", "hledger"}) Table().NoteOurs(Measure(*shape, tool), kTransactions / seconds);
  }
}

double ToolBank(const char* tool, const SShape& shape) {
  return bench_support::ToolBalance(tool, JournalPath(shape), "Assets:Bank", Folder() + "/bank.txt");
}

void BM_Tool(benchmark::State& state, const SShape* shape, const char* tool) {
  if (!MakeDocument()) return Wrong(state, "the document could not be made");
  if (!bench_support::RunTool({tool, "--version"})) return state.SkipWithError("not installed");
  if (std::fabs(ToolBank(tool, *shape) - ExpectedBank(*shape)) > 0.005)
    return Wrong(state, "the tool's bank balance differs");
  for (auto _ : state) {
    const double processorBefore = ChildrenProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (!bench_support::RunTool({tool, "-f", JournalPath(*shape), "bal"})) return Wrong(state, "the tool failed");
    const double seconds = Seconds(start);
    Runs()[shape->name][tool].push_back(seconds);
    ProcessorRuns()[shape->name][tool].push_back(ChildrenProcessorSeconds() - processorBefore);
    Table().NotePeer(Measure(*shape, tool), kTransactions / seconds);
  }
}

void PrintRatios() {
  std::printf("\n%d transactions a shape, import and post as a whole process; medians\n", kTransactions);
  std::printf("%-18s %-8s %10s %10s %8s   %10s %10s %8s   (ratio = peer / ours; target: >= 1 against ledger)\n",
              "shape", "peer", "ours s", "peer s", "ratio", "ours cpu s", "peer cpu s", "ratio");
  for (const SShape& shape : kShapes) {
    auto& runs = Runs()[shape.name];
    auto& processorRuns = ProcessorRuns()[shape.name];
    const double ours = Median(runs["brantovale"]);
    const double oursProcessor = Median(processorRuns["brantovale"]);
    for (const char* tool : {"ledger", "hledger"}) {
      const double peer = Median(runs[tool]);
      const double peerProcessor = Median(processorRuns[tool]);
      if (ours > 0 && peer > 0 && oursProcessor > 0)
        std::printf("%-18s %-8s %10.3f %10.3f %8.2f   %10.3f %10.3f %8.2f\n", shape.name, tool, ours, peer,
                    peer / ours, oursProcessor, peerProcessor, peerProcessor / oursProcessor);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = bench_support::CountFromEnvironment("BV_BENCH_ROUNDS", 3);
  // Each shape's rounds in turn: ours, then each peer's, on the same books (A B A B).
  for (const SShape& shape : kShapes) {
    const std::string prefix = std::string("year/") + FileName(shape) + "/";
    for (int round = 0; round < rounds; ++round) {
      benchmark::RegisterBenchmark((prefix + "brantovale").c_str(), BM_Program, &shape)
          ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
      for (const char* tool : {"ledger", "hledger"})
        benchmark::RegisterBenchmark((prefix + tool).c_str(), BM_Tool, &shape, tool)
            ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
  }
  return bench_support::RunInWindowlessShell(argc, argv, Folder(), Table(), "transactions per second, best runs",
                                             PrintRatios);
}
