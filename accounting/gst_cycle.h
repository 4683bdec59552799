// Running and finalising a GST cycle: the report over the posted transactions not yet
// reported up to the cycle's end date, then, when the user chooses, finalisation - every
// transaction and allocation the report counted is stamped with the cycle (TaxCycle,
// GSTCycle) so later returns leave it out, the per-code totals go into the tax codes, a
// 'gstf' log entry records the run and the document moves to the next cycle (number plus
// one, end date one cycle of month ends later). Only one finalisation of a cycle can ever
// succeed. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "accounting/gst_return.h"
#include "foundation/dates.h"

class CSelection;

// What the Finalise GST window answers (a headless caller fills it itself).
struct SGSTFinaliseChoice {
  bool finalise = false;
  bool makeJournal = false;
  bool printGuide = false;
};

// One run of the report: where it prints and whether it may be finalised.
struct SGSTRunRequest {
  std::int32_t destination = 4;  // a report output kind; 4 text in memory
  std::uint32_t flags = 0;       // 0x4 Show Transactions, 0x8 and Details
  std::string outputFile;
  std::string* textResult = nullptr;
  bool noFinalise = false;
  // The Finalise GST window fills the choice once the report has printed (a run from the
  // Reports menu); otherwise the choice is the caller's.
  bool askFinalise = false;
  SGSTFinaliseChoice choice;
};

// Asks the user whether to finalise the cycle just printed and fills choice. The window
// layer installs the Finalise GST window at start-up; without one a run asks nobody.
using GSTFinaliseAsker = void (*)(SGSTFinaliseChoice& choice);
void SetGSTFinaliseAsker(GSTFinaliseAsker asker);

// Prints the computed return of a run through the report writer and answers whether it
// completed (opened, not cancelled). The report writer installs its own at start-up; the
// default computes the return without printing it.
using GSTReportRoutine = bool (*)(const SGSTRunRequest& request, CSelection& source,
                                  const SGSTReturnSettings& settings, SGSTReturn& computed);
void SetGSTReportRoutine(GSTReportRoutine routine);  // null restores the default

// The outcome of a run or a finalisation.
enum class EGSTOutcome {
  kNotCompleted,    // the report could not be opened or was cancelled
  kReported,        // printed, not finalised
  kFinalised,       // printed and finalised
  kLocked,          // "Can't finalise now": records locked by another user
  kAlreadyFinalised,  // "Somebody else finalised this GST cycle already"
  kInProgress,      // "GST Report in progress": another user holds the report
};

// The report of the current cycle; with the request's choice to finalise (and a
// document that is not read-only), FinaliseGSTCycle. computed receives the figures and
// chosen the choice the run acted on.
EGSTOutcome RunGSTReport(const SGSTRunRequest& request, SGSTReturn* computed = nullptr,
                         SGSTFinaliseChoice* chosen = nullptr);

// Runs the GST report file on the server over the source selection registered under
// sourceName, the server printing it and leaving its figures in the GST report records
// (accounting/gst_variables.h); false when the server did not run it.
using GSTServerReportRun = std::function<bool(const std::string& sourceName)>;

// RunGSTReport for a client of a server that runs reports itself: the report runs on the
// server (runOnServer), its figures are read back from the GST report records (an anomaly
// there is told with its alert) and finalised here as RunGSTReport does; the records are
// always removed at the end.
EGSTOutcome RunGSTReportOnServer(const SGSTRunRequest& request, const GSTServerReportRun& runOnServer,
                                 SGSTReturn* computed = nullptr, SGSTFinaliseChoice* chosen = nullptr);

// The posted transactions dated on or before endDate not yet reported (caller disposes).
CSelection* NewGSTSourceSelection(Date1904 endDate);

// Stamps and closes cycle over source (the report's selection); tab and total are the
// report's. Refused (nothing changed) when the records cannot be locked or the cycle is no
// longer the document's current one. With makeJournal the GST journal moves each code's
// tax from its control account to the suspense accounts and is posted.
EGSTOutcome FinaliseGSTCycle(CSelection& source, bool makeJournal, std::int16_t cycle, double total,
                             const CGSTTab& tab);

// Stamps the transactions of selection by kind (0..5, see the .cpp) with cycle.
void StampGSTCycle(CSelection& selection, int kind, std::int16_t cycle);

// The end date one cycle after endDate: the day before the first of the month months + 1
// after endDate's month, so month ends follow month ends; for country type 13, whose
// cycles end on the 15th, the day before the 16th of the month months after.
Date1904 NextGSTCycleEndDate(Date1904 endDate, int months, int countryType);

// The name of the country's tax guide report; false when the country has none.
bool GetTaxGuideName(int countryType, std::string& out);

// The 'gstf' log entry texts of a finalisation: "i%ce%c,%d".
std::string GSTLogBases(bool incomeInvoice, bool expensesInvoice, int months);
