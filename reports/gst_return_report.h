// The GST/VAT return report: a computed return (accounting/gst_return.h) printed through
// the report device - per side a heading, the transaction list ("Show Transactions", with
// each transaction's detail rows first under "and Details") and the summary per tax code;
// then the note on anomalous codes, the journals that touch the tax control accounts and
// the summary by currency. GSTReport computes and prints in one run and is what the GST
// cycle runner calls (installed at start-up). Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "accounting/gst_cycle.h"
#include "accounting/gst_reprint.h"
#include "accounting/gst_return.h"

class CReport;

// Print-option flags of the GST report.
constexpr std::uint32_t kGSTShowTransactions = 0x4;
constexpr std::uint32_t kGSTShowDetails = 0x8;

// The run's print options: the destination (ReportOutputKind) and the flags above.
struct SGSTPrintOptions {
  std::int32_t destination = 4;
  std::uint32_t flags = 0;
};

// Prints the return into an open report.
void PrintGSTReturn(CReport& report, const SGSTReturn& computed, std::uint32_t flags);

// Computes the return over source for settings and prints it: opens the report for the
// options' destination (false when it cannot be opened), prints, closes it keeping the
// output unless the run was cancelled, and releases the source's write lock. computed
// receives the figures. False when not completed.
bool GSTReport(CReport& report, const SGSTPrintOptions& options, CSelection& source,
               const SGSTReturnSettings& settings, SGSTReturn& computed);

// Reprints finalised cycles (one, or the log entries of params.entries oldest first, each
// followed by " ", "######", " " and the last by the grand total) into one report opened
// for the request's destination; with useReprintFigures the summed figures go into the tax
// codes once the run completed. False when the report could not be opened or was cancelled.
bool ReprintGSTCycles(const SGSTRunRequest& request, SGSTReprintParams& params);

// The settings window of a GST report run from the Reports menu (the windowed program
// installs it; null: none, the report runs as stored): the report's name in, the run's
// destination and option flags and the reprint parameters out. False when the user
// cancelled. Runs with a request (scripts, the shell) never ask.
using GSTReportSettingsAsker = bool (*)(const std::string& reportName, SGSTRunRequest& run,
                                        SGSTReprintParams& reprint);
void SetGSTReportSettingsAsker(GSTReportSettingsAsker asker);
GSTReportSettingsAsker InstalledGSTReportSettingsAsker();

// Installs GSTReport as the GST cycle runner's report, printing into the CReport of the
// run's destination (the composition root calls it at start-up).
void InstallGSTReturnReport();
