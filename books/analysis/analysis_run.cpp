/*
 * Takes an analysis from its settings to its output. The roads in share one path: find the source
 * selection, build the ledgers of unposted transactions where the settings ask for them, load and
 * sort the rows, then hand them to the list or the table form. AnalyseToText returns the result as
 * text, while RunAnalysisToReport prints it into a device and tells the user what went wrong
 * through alerts. RunAnalysisDocument wraps the printed run with reading the saved file, laying
 * the request's interval and destination over it, and writing it back. InstallAnalysisEngine
 * connects these functions to the script built-in, the report runner and the record-set
 * specifiers.
 */
#include "books/analysis/analysis_run.h"

#include "accounting/unposted_ledgers.h"
#include "books/analysis/analysis_file.h"
#include "books/analysis/analysis_output.h"
#include "books/analysis/analysis_rows.h"
#include "books/analysis/context_selection.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/report_device.h"
#include "reports/run/report_run.h"
#include "script/builtins/analysis_spec.h"
#include "script/builtins/book_builtin_args.h"
#include "script/text_literal.h"
#include "selection/search_expression.h"
#include "selection/selection_operation.h"
#include "selection/selection_specifier.h"

namespace {

constexpr std::uint32_t kFirstDateValue = 9999;  // run parameters above 9998 are dates

// The temporary ledgers of unposted transactions, for a ledger analysis that includes them,
// for the length of a run.
class StUnpostedLedgers {
 public:
  // The && chain calls BuildReportLedgers only when both flags are set, and mBuilt stays false
  // when the build gives false, so the destructor disposes only of what was built here.
  explicit StUnpostedLedgers(const AnalysisSettings& settings)
      : mBuilt((settings.flags & kAnalysisBasisLedger) && (settings.flags & kAnalysisIncludeUnposted) &&
               BuildReportLedgers(kLedgersIncludeUnposted, settings.fromPeriod)) {}
  ~StUnpostedLedgers() {
    if (mBuilt) DisposeReportLedgers();
  }
  // Not copyable: a second copy would dispose of the same ledgers again.
  StUnpostedLedgers(const StUnpostedLedgers&) = delete;
  StUnpostedLedgers& operator=(const StUnpostedLedgers&) = delete;

 private:
  bool mBuilt;
};

// The level forms must be prepared first, because the load stores keys in the sizes they give. On
// false the rows may be partly filled; they go when the caller's AnalysisRows does.
bool LoadSortedRows(const AnalysisSettings& settings, CSelection* source, AnalysisRows& rows) {
  PrepareAnalysisLevels(settings, rows);
  if (!AnalysisLoad(settings, source, rows, true)) return false;
  SortAnalysisRows(settings, rows);
  return true;
}

// A search text run on a new selection of the table (a specifier: the records in view).
// Null when the search cannot be run.
CSelection* SearchSource(std::int16_t table, const std::string& search, CNameTable* names) {
  // Specifiers are recognised before the text is treated as an expression, and are answered by the
  // context selection.
  const SelectionSpecifierKind kind = ParseSelectionSpecifier(search);
  if (kind != kNotASpecifier) return GetContextSelection(table, nullptr, true, kind, true);
  Owned<CSelection> selection(NewSelection(table));
  if (!selection) return nullptr;
  if (search.empty()) {
    selection->SelectAll();
    return selection.release();
  }
  // When the search fails, the Owned pointer frees the new selection; only a successful search
  // passes it to the caller.
  if (!RunSearchExpression(search.c_str(), selection.get(), NamesSubRecords(search), true, names, false))
    return nullptr;
  return selection.release();
}

// A run without a request (the Reports menu) has nowhere to put the failure, so nothing is
// recorded.
void Fail(ReportRequest* request, const std::string& message) {
  if (!request) return;
  request->result = kReportRunFailed;
  request->message = message;
}

// The file name without its folder and last extension: "/Reports/Sales by Account.adf_" gives
// "Sales by Account". Without a slash, rfind gives npos, which plus 1 wraps to 0 and keeps the
// whole path.
std::string TitleOf(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

AnalysisSettings SettingsFromSpec(const AnalysisSpec& spec) {
  AnalysisSettings settings;
  settings.sourceTable = spec.sourceTable;
  settings.arrangement = spec.mode == 2 ? kArrangementTable : kArrangementList;
  settings.flags = spec.flags;
  settings.destination = 4;
  // spec.from and spec.to carry either dates or periods; the flag decides which pair of settings
  // they fill, and the other pair keeps its defaults.
  if (spec.flags & kAnalysisUseDateRange) {
    settings.fromDate = spec.from;
    settings.toDate = spec.to;
  } else {
    settings.fromPeriod = std::int16_t(spec.from);
    settings.toPeriod = std::int16_t(spec.to);
  }
  // Breakdowns beyond kAnalysisMaxLevels are dropped, as are columns beyond kAnalysisMaxColumns
  // below, so the loops stay inside the fixed arrays.
  settings.levelCount = std::int16_t(std::min<std::size_t>(spec.breakdowns.size(), kAnalysisMaxLevels));
  for (int i = 0; i < settings.levelCount; ++i) {
    settings.levels[i].table = spec.breakdowns[i].table;
    settings.levels[i].field = std::uint16_t(spec.breakdowns[i].field);
    settings.levels[i].expression = CutUTF8(spec.breakdowns[i].expression, kAnalysisTextMax);
  }
  SetAnalysisLevelField(settings, -1, 0, 0);
  settings.columnCount = std::int16_t(std::min<std::size_t>(spec.columns.size(), kAnalysisMaxColumns));
  for (int c = 0; c < settings.columnCount; ++c) {
    settings.columns[c].kind = spec.columns[c].kind;
    settings.columns[c].title = CutUTF8(spec.columns[c].heading, kColumnTitleMax);
  }
  settings.searchExpression = spec.search;
  settings.filterExpression = spec.filter;
  return settings;
}

std::optional<std::string> AnalyseToText(const AnalysisSettings& settings, CNameTable* names) {
  Owned<CSelection> source;
  const std::string& search = settings.searchExpression;
  if (!search.empty() && search[0] == '[') {
    source.reset(ApplySelectionOperation(search, nullptr, names));
    if (!source || source->TableNumber() != settings.sourceTable) return std::string();
  } else {
    source.reset(SearchSource(settings.sourceTable, search, names));
    if (!source) return std::nullopt;
  }
  // Returning here spares an empty selection the building of the temporary ledgers.
  if (source->Count() == 0) return std::string();
  // Must exist before the rows are loaded. Being a local, it lasts until the returned text has
  // been made.
  StUnpostedLedgers unposted(settings);
  AnalysisRows rows;
  // A failed load gives the same empty optional as a search that cannot be run, so the caller
  // cannot tell the two apart.
  if (!LoadSortedRows(settings, source.get(), rows)) return std::nullopt;
  return settings.arrangement == kArrangementTable ? AnalysisOutput_T(settings, rows) : AnalysisOutput(settings, rows);
}

// The caller owns the selection returned.
CSelection* FindAnalysisSourceRecords(const AnalysisSettings& settings) {
  std::string search = settings.searchExpression;
  if (search.empty()) return GetContextSelection(settings.sourceTable, nullptr, true, kSpecifierAll, HeadlessFlag);
  if (search.back() == '?') {
    // The asked value goes in as a quoted text, its quotes and backslashes escaped, so that
    // what the user types is only ever the value searched for.
    search.pop_back();
    // With the asked value 4000, "Code = ?" becomes Code = "4000".
    search += QuotedTextLiteral(CutUTF8(settings.askedValue, kAnalysisTextMax), '"');
  }
  if (search[0] == '[') return ApplySelectionOperation(search, nullptr, nullptr);
  CSelection* found = SearchSource(settings.sourceTable, search, nullptr);
  if (found) return found;
  DoAlert(kSearchNotUnderstoodMessage, "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  // The zero count of this selection stops RunAnalysisToReport before it loads rows.
  return NewSelection(settings.sourceTable);
}

bool RunAnalysisToReport(const AnalysisSettings& settings, CReport& report, const std::string& title) {
  Owned<CSelection> source(FindAnalysisSourceRecords(settings));
  if (!source) return false;
  // A "[...]" operation can yield a selection of another table, whose records could not serve as
  // this analysis's source.
  if (source->TableNumber() != settings.sourceTable || source->Count() == 0) {
    DoAlert(kNoSourceRecordsMessage, "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  StUnpostedLedgers unposted(settings);
  AnalysisRows rows;
  if (!LoadSortedRows(settings, source.get(), rows)) return false;
  // The rows carry their own keys and slots, so the selection can go before printing starts.
  source.reset();
  // Opened only after the load has succeeded, so a failed load leaves no open report behind.
  if (!report.OpenReport(settings.destination, 0)) return false;
  PrintAnalysisHeading(settings, report, title);
  bool printed = true;
  // A chart of two levels prints in the table form; a chart with any other number of levels prints
  // as a list.
  if (settings.arrangement == kArrangementTable ||
      (settings.arrangement == kArrangementChart && settings.levelCount == 2))
    printed = AnalysisPrint_T(settings, rows, report);
  else
    printed = AnalysisPrint(settings, rows, report);
  report.CloseReport(printed && report.errorCode == 0);
  // errorCode is read again after CloseReport, so an error set while closing also makes the run
  // fail.
  return printed && report.errorCode == 0;
}

void RunAnalysisDocument(const std::string& path, CReport& device, ReportRequest* request, CNameTable* names,
                         std::int16_t& from, std::int16_t& to) {
  (void)names;
  AnalysisSettings settings;
  const OSErr read = LoadAnalysisFile(path, settings);
  if (read != noErr) {
    LogMessage("[ERROR] the analysis document could not be read (%d): %s", int(read), path.c_str());
    Fail(request, "The analysis document could not be read");
    return;
  }
  if (!CheckControlPrivileges(settings.customControls, request)) return;
  // settings.destination is overwritten for this run; the document's own value is put back before
  // saving.
  const std::int16_t storedDestination = settings.destination;
  std::int32_t destination = settings.destination;
  if (request) {
    // If either end is 0, the document's stored interval stands.
    if (request->from != 0 && request->to != 0) {
      // Only from is tested, and to is taken to be of the same kind: 9998 is still a period, 9999
      // a date.
      if (request->from >= kFirstDateValue) {
        settings.fromDate = request->from;
        settings.toDate = request->to;
        settings.flags |= kAnalysisUseDateRange;
      } else {
        settings.fromPeriod = std::int16_t(request->from);
        settings.toPeriod = std::int16_t(request->to);
        settings.flags &= ~std::uint32_t(kAnalysisUseDateRange);
      }
    }
    destination = request->destination;
    // The in-memory destinations are turned into the plain one plus a pointer or flag on the
    // device, so the rest of the run knows only the plain one.
    if (destination == kReportPDFIntoMemory) {
      destination = kReportPDF;
      device.pdfData = request->output;
    } else if (destination == kReportRawTextInMemory) {
      destination = kReportTextInMemory;
      device.rawText = true;
    }
    if (destination == kReportTextInMemory) device.textResult = request->output;
    if (request->rawText) device.rawText = true;
    device.outputFile = request->outputFile;
  } else if (from > 0 && to > 0 && !(settings.flags & kAnalysisUseDateRange)) {
    // The Reports menu: the remembered interval.
    settings.fromPeriod = from;
    settings.toPeriod = to;
  }
  device.printTitle = settings.printTitle;
  device.printDate = settings.printDate;
  device.printPageNumbers = settings.printPageNumbers;
  settings.destination = std::int16_t(destination);
  const std::string title = request && !request->title.empty() ? request->title : TitleOf(path);
  // On failure the document is not rewritten and from and to stay as they were.
  if (!RunAnalysisToReport(settings, device, title)) {
    Fail(request, "The analysis could not be run");
    return;
  }
  if (request && destination == kReportPreview) request->spoolPath = device.spoolPath;
  // Hands the periods used back to the caller; after a run by dates the caller's interval is left
  // alone.
  if (!(settings.flags & kAnalysisUseDateRange)) {
    from = settings.fromPeriod;
    to = settings.toPeriod;
  }
  // The document keeps the interval it last ran with; a document that cannot be written
  // (a read-only folder) still ran.
  settings.destination = storedDestination;
  const OSErr saved = SaveAnalysisFile(settings, path);
  if (saved != noErr) LogMessage("[ERROR] the analysis document could not be written back (%d)", int(saved));
}

void InstallAnalysisEngine() {
  SetAnalysisTextRoutine([](const AnalysisSpec& spec, CNameTable* names) {
    return AnalyseToText(SettingsFromSpec(spec), names);
  });
  SetAnalysisDocumentRunner(&RunAnalysisDocument);
  // HeadlessFlag is read at each call, not once at installation.
  SetContextSelectionRoutine([](std::int16_t table, SelectionSpecifierKind kind) {
    return GetContextSelection(table, nullptr, false, kind, HeadlessFlag);
  });
}
