// A trial balance through the report interpreter against `hledger bal` over the same books.
// A document of 500 accounts and N posted two-line journals (N = BV_BENCH_RECORDS, 100,000
// by default) is made by the new-document sequence and the posting command; the same
// journals are written as a journal file. Each run times, side by side:
// - a custom report (a For Each over the accounts in code order, each account's closing
//   balance in a debit or a credit column, totals at the end) read from its report file
//   and run by the interpreter into text in memory (destination 4);
// - `hledger -f FILE bal` over the journal file (reads, parses and balances the journals).
// Rates are journals covered per second (best of the runs); ratio = report / hledger (above
// 1: the report is faster). Afterwards every account's figure of the report must equal its
// balance in `hledger bal`, and the report's debit and credit totals the sums of hledger's
// positive and negative balances, or the run counts as wrong. Without hledger the peer is
// left out.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/periods.h"
#include "accounting/posting_command.h"
#include "accounting/posting_test_util.h"
#include "bench/bench_shell.h"
#include "documents/document_open.h"
#include "documents/document_session.h"
#include "reports/interp/report_interpreter.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

using bench_support::Seconds;
using bench_support::Wrong;

const int kJournals = bench_support::WorkSize();
constexpr int kAccounts = 500;
constexpr int kBatch = 1000;
constexpr double kCent = 0.005;

bench_support::RatioTable& Table() {
  static bench_support::RatioTable table("report", "hledger");
  return table;
}

using bench_support::CommandLineOpen;
using bench_support::Folder;
std::string DocumentPath() { return Folder() + "/Books.brantovale"; }
std::string JournalPath() { return Folder() + "/books.journal"; }
std::string ReportPath() { return Folder() + "/Trial Balance.crep"; }

// Account k: codes 1000, 1010, ... 5990. 3000 holds the retained profit; below it assets
// and liabilities, above it income and expenses.
std::string AccountCode(int k) { return std::to_string(1000 + 10 * k); }
const char* AccountType(int k) {
  if (k < 100) return "CA";
  if (k < 200) return "CL";
  if (k == 200) return "SF";
  return k < 350 ? "IN" : "EX";
}
constexpr int kRetainedAccount = 200;

// Journal i moves an amount from one account to another (never the retained profit's).
int DebitAccount(int i) {
  const int k = (i * 7) % kAccounts;
  return k == kRetainedAccount ? k + 1 : k;
}
int CreditAccount(int i) {
  int k = (i * 13 + 1) % kAccounts;
  if (k == kRetainedAccount) ++k;
  return k == DebitAccount(i) ? (k + 2) % kAccounts : k;
}
double Amount(int i) { return 10 + i % 1000 + (i % 4) * 0.25; }

// The trial balance as a custom report.
CReportDocument TrialBalanceReport() {
  const auto part = [](std::int32_t kind, const std::string& spec = "") {
    CRGPart p;
    p.partKind = kind;
    p.SetSpecText(spec);
    return p;
  };
  const auto accumulator = [](char operation) {
    CRGPart p;
    p.partKind = kPartAccumulatorOp;
    p.SetAccumulatorOp(operation, "TB", "");
    return p;
  };
  const auto column = [](std::int32_t type, const char* ident, bool numeric) {
    CRGColumn c;
    c.columnType = type;
    c.ident = ident;
    c.heading = ident;
    c.width = 90;
    c.format = 3;
    c.alignment = numeric ? 'D' : 'L';
    return c;
  };
  CReportDocument report;
  report.columns = {column(0, "Code", false), column(40, "Debit", true), column(40, "Credit", true)};
  CRGPart accounts = part(kPartForEach, "1");
  accounts.loopSource = 2;  // the Account table
  accounts.loopName = "L";
  accounts.sortField1 = 4;  // AccountCode
  report.parts = {part(kPartHeading, "=`Trial balance ` + Period"),  // 1
                  part(kPartColumnHeadings),                         // 2
                  accumulator('C'),                                  // 3
                  accounts,                                          // 4
                  part(kPartIf, "L.GetBalance(PeriodNum) >= 0"),     // 5
                  part(kPartHeading),                                // 6
                  part(kPartElseIf),                                 // 7
                  part(kPartHeading),                                // 8
                  part(kPartEndIf),                                  // 9
                  part(kPartEndFor),                                 // 10
                  part(kPartLine),                                   // 11
                  accumulator('P')};                                 // 12
  const auto cell = [](std::int32_t partNumber, std::int32_t columnNumber, const char* text, std::uint8_t add) {
    CRGCell c;
    c.partNumber = partNumber;
    c.columnNumber = columnNumber;
    c.text = text;
    c.addToAccumulators = add;
    return c;
  };
  report.AddCell(cell(6, 1, "=L.AccountCode", 0));
  report.AddCell(cell(6, 2, "=L.GetBalance(PeriodNum)", 1));
  report.AddCell(cell(8, 1, "=L.AccountCode", 0));
  report.AddCell(cell(8, 3, "=-L.GetBalance(PeriodNum)", 1));
  return report;
}

// The document with its journals posted, left open, the journal file and the report file
// (once).
bool MakeBooks() {
  static const bool made = [] {
    using namespace posting_books;
    if (!NewDocument(DocumentPath().c_str(), CommandLineOpen()).opened) return false;
    const std::int16_t period = CPeriods::Installed()->Current();
    {
      StSessionTransaction transaction(kTransAddRecord);
      for (int k = 0; k < kAccounts; ++k)
        AddAccount(AccountCode(k), AccountType(k), k > kRetainedAccount ? AccountCode(kRetainedAccount) : "");
    }
    std::ofstream journal(JournalPath());
    for (int start = 0; start < kJournals; start += kBatch) {
      StSessionTransaction transaction(kTransAddRecord);
      for (int i = start; i < std::min(kJournals, start + kBatch); ++i) {
        STransaction spec;
        spec.ourRef = "JN" + std::to_string(i);
        spec.period = period;
        spec.lines = {{AccountCode(DebitAccount(i)), Amount(i), 0}, {AccountCode(CreditAccount(i)), 0, Amount(i)}};
        if (AddTransaction(spec) == 0) return false;
        char text[160];
        std::snprintf(text, sizeof text, "2025/01/15 JN%d\n    A:%s  %.2f\n    A:%s  %.2f\n\n", i,
                      AccountCode(DebitAccount(i)).c_str(), Amount(i), AccountCode(CreditAccount(i)).c_str(),
                      -Amount(i));
        journal << text;
      }
    }
    Owned<CSelection> all = AllTransactions();
    if (!PostSelectedTransactions(*all, kPostSilently, -1)) return false;
    return journal.good() && SaveReportFile(TrialBalanceReport(), ReportPath()) == noErr;
  }();
  return made;
}

// One run of the report into text; empty when it failed.
std::string RunTrialBalance() {
  std::string text;
  CReport report;
  report.Setup("Trial Balance", nullptr, nullptr);
  report.textResult = &text;
  if (!report.OpenReport(kReportTextInMemory, 0)) return {};
  bool ran = false;
  {
    CRGTerp terp;
    terp.Init(&report);
    std::uint16_t flags = 0;
    if (terp.ReadReport(ReportPath(), &flags)) {
      ReportParams params;
      params.fromPeriod = params.toPeriod = CPeriods::Installed()->Current();
      terp.ApplySettings(params, flags, true, nullptr, nullptr);
      ran = terp.Run(params.toPeriod, true);
      terp.ReleaseParts();
    }
  }
  report.CloseReport(ran);
  return ran ? text : std::string();
}

std::string& LastReport() {
  static std::string text;
  return text;
}

void BM_Report(benchmark::State& state) {
  if (!MakeBooks()) return Wrong(state, "the books could not be made");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    LastReport() = RunTrialBalance();
    const double seconds = Seconds(start);
    if (LastReport().empty()) return Wrong(state, "the report did not run");
    Table().NoteOurs("journals/s", kJournals / seconds);
  }
}

// A figure as the report shows it ("1,250.00"; empty is 0).
double ReportNumber(const std::string& field) {
  std::string digits;
  for (char c : field)
    if (c != ',' && c != '(' && c != ')') digits += c;
  const double x = digits.empty() ? 0.0 : std::atof(digits.c_str());
  return field.find('(') != std::string::npos ? -x : x;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line.substr(0, line.find('\r'))) {
    if (c == '\t')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

struct Figures {
  std::map<std::string, double> balances;  // by account code, debit positive
  double debits = 0;
  double credits = 0;
};

// The report's lines by code and its totals line (the last with figures and no code).
bool ReportFigures(const std::string& text, Figures& figures) {
  std::istringstream lines(text);
  bool totals = false;
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> fields = Fields(line);
    if (fields.size() < 3) continue;
    if (fields[0].empty()) {
      figures.debits = ReportNumber(fields[1]);
      figures.credits = ReportNumber(fields[2]);
      totals = true;
    } else if (std::isdigit(static_cast<unsigned char>(fields[0][0]))) {
      figures.balances[fields[0]] = ReportNumber(fields[1]) - ReportNumber(fields[2]);
    }
  }
  return totals && int(figures.balances.size()) == kAccounts;
}

// hledger's balance of every account ("A:1000","123.45" in its CSV form).
bool HLedgerFigures(Figures& figures) {
  const std::string out = Folder() + "/balances.csv";
  if (!bench_support::RunTool({"hledger", "-f", JournalPath(), "bal", "--flat", "-N", "-O", "csv"}, "/dev/null", out))
    return false;
  std::ifstream file(out);
  for (std::string line; std::getline(file, line);) {
    const std::size_t comma = line.find("\",\"");
    if (line.rfind("\"A:", 0) != 0 || comma == std::string::npos) continue;
    const double balance = std::atof(line.substr(comma + 3).c_str());
    figures.balances[line.substr(3, comma - 3)] = balance;
    (balance > 0 ? figures.debits : figures.credits) += std::fabs(balance);
  }
  return !figures.balances.empty();
}

// Every account's figure and both totals must agree.
bool SameFigures(const Figures& report, const Figures& peer) {
  if (std::fabs(report.debits - peer.debits) > kCent || std::fabs(report.credits - peer.credits) > kCent) return false;
  for (const auto& [code, balance] : report.balances) {
    const auto found = peer.balances.find(code);
    if (std::fabs(balance - (found == peer.balances.end() ? 0.0 : found->second)) > kCent) return false;
  }
  return true;
}

void BM_HLedger(benchmark::State& state) {
  if (!MakeBooks()) return Wrong(state, "the books could not be made");
  std::vector<std::string> probe{"hledger", "--version"};
  if (!bench_support::RunTool(probe)) {
    state.SkipWithError("not installed");
    return;
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!bench_support::RunTool({"hledger", "-f", JournalPath(), "bal"})) return Wrong(state, "hledger failed");
    Table().NotePeer("journals/s", kJournals / Seconds(start));
  }
  Figures ours, peer;
  if (!ReportFigures(LastReport(), ours)) return Wrong(state, "the report's figures could not be read");
  if (!HLedgerFigures(peer)) return Wrong(state, "hledger's figures could not be read");
  std::printf("totals: report debits %.2f credits %.2f; hledger debits %.2f credits %.2f\n", ours.debits,
              ours.credits, peer.debits, peer.credits);
  if (!SameFigures(ours, peer)) Wrong(state, "the trial balance differs from hledger's balances");
}

BENCHMARK(BM_Report)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_HLedger)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const int status = bench_support::RunInWindowlessShell(
      argc, argv, Folder(), Table(), "trial balance of 500 accounts, best rates", [] { CloseDocument(true); });
  std::printf("%d posted journals over %d accounts; the report reads each account's closing balance, hledger "
              "reads and balances every journal\n",
              kJournals, kAccounts);
  return status;
}
