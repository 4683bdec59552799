/*
 * Makes a complete document file in one call: it clears the path, opens an empty document there,
 * fills in periods, accounts and tax rates through the global objects, then closes it with saving.
 * The period set-up can also be called by itself; it works on whatever gPeriods points to, so that
 * object must exist first. Two installable routines, both null at first, let other subsystems take
 * over the period opening and supply a chart.
 */
#include "documents/new_document.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "accounting/periods.h"
#include "accounting/tax_table.h"
#include "documents/document_open.h"
#include "documents/document_session.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_spec.h"

namespace {

// Periods are numbered year * 100 + period: 112 is the twelfth period of year 1, and the next one
// opened is 201.
constexpr std::int16_t kNewDocumentCurrentPeriod = 112;
constexpr int kWindowCurrentIndex = kPeriodWindow - 1;
constexpr Date1904 kSecondsPerDay = 86400;
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

OpenNewPeriodRoutine sOpenNewPeriod = nullptr;
ImportBuiltinChartRoutine sImportBuiltinChart = nullptr;
const ProcessStateReset kResetNewDocumentRoutines([] {
  sOpenNewPeriod = nullptr;
  sImportBuiltinChart = nullptr;
});

void SetYearName(CPeriods& periods, int year, const std::string& name) {
  Str255 text = {0};
  CToPStr(name.c_str(), text, 255);
  periods.SetYearName(year, text);
}

// Without a document's own routine the periods object opens the period by itself.
void OpenNewPeriodOfPeriods(CPeriods& periods, int mode) { periods.OpenNewPeriod(mode); }

// A failed open can carry code 0; ioErr replaces it, because callers read 0 as success.
OSErr ErrorOf(const DocumentOpenOutcome& outcome) {
  if (outcome.code != 0) return OSErr(outcome.code);
  return ioErr;
}

}  // namespace

void SetUpNewDocumentPeriods(Date1904 yearEnd, Date1904 upTo, bool documentRoutine) {
  CPeriods& periods = *gPeriods;
  PeriodBlock& block = periods.Block();
  block.CurrentPeriod = kNewDocumentCurrentPeriod;
  block.EndDates[kWindowCurrentIndex] = yearEnd;
  block.OpenedDates[kWindowCurrentIndex] = DateToday();

  // The day after yearEnd gives the first month: for 31 March 2024 it is 4, so i = 1 picks index
  // 3, "Apr", and i = 12 wraps to index 2, "Mar".
  const int firstMonth = DateMonth(yearEnd + kSecondsPerDay);
  for (int i = 1; i <= 12; ++i) {
    CToPStr(kMonthNames[(firstMonth + i - 2) % 12], block.PeriodNames[i - 1].data(), 4);
  }

  // A fresh list of exactly three names, year 1 being the year that ends at yearEnd.
  periods.AttachPeriodBlock(block);
  const int y = DateYear(yearEnd);
  char name[16];
  for (int k = 0; k < 3; ++k) {
    // With yearEnd 31 December 2023 the names are 2022, 2023, 2024; with 31 March 2024 they are
    // 2022/23, 2023/24, 2024/25. The remainder keeps two digits over a century, as in 1999/00.
    if (firstMonth == 1) {
      std::snprintf(name, sizeof name, "%d", y - 1 + k);
    } else {
      std::snprintf(name, sizeof name, "%4d/%02d", y - 2 + k, (y - 1 + k) % 100);
    }
    SetYearName(periods, k, name);
  }

  const OpenNewPeriodRoutine open = sOpenNewPeriod && documentRoutine ? sOpenNewPeriod : &OpenNewPeriodOfPeriods;
  // Relies on each call moving the current period on. An upTo no later than yearEnd opens nothing.
  while (periods.EndDate(periods.Current()) < upTo) {
    // The window holds 91 open periods: an up-to date further ahead stops there.
    if (!CanOpenAnotherPeriod()) {
      LogMessage("[ERROR] Can't open any more periods");
      break;
    }
    open(periods, 1);
  }
}

OSErr CreateDocumentFile(const CFileSpec& spec, Date1904 yearEnd, Date1904 upTo) {
  const std::string path = spec.GetPathString();
  // The new document replaces a file of that name, never a folder.
  std::error_code error;
  // The earlier file is gone from here on, even if a later step fails.
  if (std::filesystem::is_regular_file(path, error) && !std::filesystem::remove(path, error)) {
    return OSErr(-54);
  }
  OpenDocumentOptions options;
  options.frontEnd = DocumentFrontEnd::kCommandLine;
  const DocumentOpenOutcome outcome = NewDocument(path.c_str(), options);
  if (!outcome.opened) return ErrorOf(outcome);

  try {
    // Nothing is logged while the document is set up.
    gGlobal->SetBoolean(kBooleanActivityLog, false);
    SetUpNewDocumentPeriods(yearEnd, upTo);
    if (TableSelection(kAccountTable)->TableRecordCount() == 0 && sImportBuiltinChart) sImportBuiltinChart();
    CreateStandardTaxRates(*gTaxTab);
    gTaxTab->Save();
    gPeriods->SaveYearNames();
    // Must come before the saving close, so that the document is stored with its activity log on.
    gGlobal->SetBoolean(kBooleanActivityLog, true);
  } catch (const std::exception& failure) {
    LogMessage("[ERROR] %s", failure.what());
    // The session is ended without saving before its file is deleted; the result of the deletion
    // is ignored.
    CloseDocument(false);
    std::filesystem::remove(path, error);
    return ioErr;
  }
  if (!CloseDocument(true)) {
    std::filesystem::remove(path, error);
    return ioErr;
  }
  return noErr;
}

void SetOpenNewPeriodRoutine(OpenNewPeriodRoutine routine) { sOpenNewPeriod = routine; }
BV_STARTUP_CODE void SetImportBuiltinChartRoutine(ImportBuiltinChartRoutine routine) { sImportBuiltinChart = routine; }
