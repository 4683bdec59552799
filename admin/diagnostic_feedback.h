// MDiagnosticFeedback: the one interface through which every check and repair of a
// document reports - result lines, detail lines, progress and the user's request to stop -
// so the same code runs under the Diagnostics window, the shell and the document upgrade.
// CProgressLogFeedback is the upgrade's feedback: a progress window, or the program log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/object.h"

// The reporting interface of checks and repairs, and the state the checks and the window
// share. Main thread.
class MDiagnosticFeedback {
 public:
  virtual ~MDiagnosticFeedback() = default;

  // One result line: a problem found, a summary, a section heading.
  virtual void Log(std::string_view line) = 0;
  // One detail line: verbose listings and progress notes.
  virtual void LogDetail(std::string_view line) = 0;
  // The number of steps of the stage that begins; progress returns to 0.
  virtual void SetProgressMax(std::uint32_t maximum) = 0;
  // The number of steps done.
  virtual void SetProgress(std::uint32_t done) = 0;
  // True once the user has asked to stop; checks ask between records or blocks and throw
  // SDiagnosticCancelled, which the check's entry catches.
  virtual bool IsCancelled() = 0;

  // ---- Shared state ----
  bool deltaSystemTypeFound = false;  // the ledger check found a delta ledger with a System
  bool forceBalances = false;         // the ledger check rewrites debtor and creditor balances
  bool authenticated = false;         // the technical-support lock has been passed
  std::int32_t balanceErrors = 0;     // counted by the ledger and transaction checks
  bool verbose = false;               // checks write their extra detail lines
  bool batching = false;              // the block walk is writing its per-block listing
};

// The user's stop of a check, thrown between records or blocks once IsCancelled answers
// true; the check's entry logs "### Diagnostic cancelled ###". Nothing else is caught there.
struct SDiagnosticCancelled {};

// A result line formatted printf-style (at most 1,023 bytes).
std::string FormatLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The shell's feedback: lines collected into the caller's text, each followed by CR LF, or
// without a text written to the program log one entry per line. Progress is kept, never
// shown; never cancelled.
class CDiagnosticFeedback : public CObject, public MDiagnosticFeedback {
 public:
  explicit CDiagnosticFeedback(std::string* output = nullptr) : mOutput(output) {}
  void Log(std::string_view line) override;
  void LogDetail(std::string_view line) override { Log(line); }
  void SetProgressMax(std::uint32_t maximum) override { mMaximum = maximum; }
  void SetProgress(std::uint32_t) override {}
  bool IsCancelled() override { return false; }

 private:
  std::string* mOutput;  // not owned
  std::uint32_t mMaximum = 0;
};

// The document upgrade's feedback. Headless: Log lines go to the program log as "[ERROR] "
// entries and LogDetail lines as plain entries, and no window is touched. Windowed: lines
// go to the program log too (the conversion log window comes with the window framework)
// and progress drives the UI port's progress window, which the caller opens and closes.
// Never cancelled.
class CProgressLogFeedback : public CObject, public MDiagnosticFeedback {
 public:
  void Log(std::string_view line) override;
  void LogDetail(std::string_view line) override;
  void SetProgressMax(std::uint32_t maximum) override;
  void SetProgress(std::uint32_t done) override;
  bool IsCancelled() override { return false; }

 private:
  std::uint32_t mMaximum = 0;
};
