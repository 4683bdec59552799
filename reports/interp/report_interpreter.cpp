// The interpreter object: set-up, names, settings and options, the run loop with its part
// dispatch, the page-group collection and the error report.
#include "reports/interp/report_interpreter.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdlib>
#include <functional>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "accounting/periods.h"
#include "accounting/unposted_ledgers.h"
#include "documents/record_pictures.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "reports/interp/data/run_errors_table.h"
#include "reports/interp/report_break_table.h"
#include "reports/interp/report_queued_object.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "script/error_codes.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/value_conversions.h"
#include "selection/record_field_names.h"

using reports_interp_data::kRunErrorsTable;

namespace {

constexpr std::size_t kErrorTextMax = 255;

// Cuts at a byte limit without splitting a UTF-8 character: while the first byte left out is a
// continuation byte, the cut moves back. If a two-byte character fills bytes 254 and 255 and the
// limit is 255, the result has 254 bytes.
std::string CutTo(const std::string& text, std::size_t max) {
  if (text.size() <= max) return text;
  std::size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// Gives an empty string for a code that is not in the table.
std::string RunErrorText(std::int32_t code) {
  const TsvTable& t = kRunErrorsTable;
  for (std::size_t i = 0; i < t.rows; ++i)
    if (std::atoi(t.Cell(i, t.Column("code"))) == code) return t.Cell(i, t.Column("text"));
  return {};
}

CIdentifier* NamedConstant(const std::string& name, const std::string& value) {
  Str255 pname = {0};
  StringToPStr(name, pname, kMaxIdentifierName);
  char* end = nullptr;
  // The value becomes a number only if strtod consumes all of it: "12.5" is stored as a number,
  // while "12 A" and an empty string are stored as text.
  const double number = std::strtod(value.c_str(), &end);
  CVariable* constant = NewIdentifier(pname, kValueConst);
  if (!value.empty() && end && *end == 0)
    constant->mValue.SetNumber(number);
  else
    constant->mValue.SetText(value);
  return constant;
}

}  // namespace

// ---- Construction and set-up ----

void CRGTerp::DisposeNames() {
  // The accumulators' table goes first because it was created with the report names as its parent.
  // Clearing both pointers afterwards lets this be called again without effect.
  if (mAccumulatorNames) mAccumulatorNames->DisposeAll();
  if (mReportNames) mReportNames->DisposeAll();
  mAccumulatorNames = nullptr;
  mReportNames = nullptr;
}

// Prepares the interpreter for a device and must come before reading a report, since settings and
// variables go into the tables made here. Calling it again starts over with a new parser and new
// tables.
void CRGTerp::Init(CReport* report) {
  mReport = report;
  mParser.reset(new CParser());
  DisposeNames();
  mAccount.reset();  // its fields were names of the tables just disposed
  mLedger.reset();
  mReportNames = new CNameTable(gNameTable, "reportNameTab");
  // The tables form a chain: a lookup that starts at the accumulators goes on to the report names
  // and then to the global names.
  mAccumulatorNames = new CNameTable(mReportNames, "accumulators");
  AddReportVariables();
}

void CRGTerp::AddReportVariables() {
  for (std::int16_t i = 1; i <= ReportVariableCount(); ++i) {
    auto* variable = new CReportVar(this, i);
    Str255 name = {0};
    CToPStr(ReportVariableName(i), name);
    variable->SetName(name);
    mReportNames->Insert(variable);
  }
  // The default sub-summary's expressions name SubSummaryScope: it reads as
  // SubSummaryScopeDesc.
  auto* scope = new CReportVar(this, kSubSummaryScopeVariable);
  Str255 name = {0};
  CToPStr("SubSummaryScope", name);
  scope->SetName(name);
  mReportNames->Insert(scope);
}

// Callers pass a clone or a newly made identifier, never an entry that still belongs to their own
// table.
void CRGTerp::AddReportName(CIdentifier* identifier) { mReportNames->Insert(identifier); }

bool CRGTerp::ReadReport(const std::string& path, std::uint16_t* headerFlagsOut) {
  CReportDocument document;
  // The file is read into a local document, so a failed load leaves the report already held by the
  // interpreter as it was.
  const OSErr error = LoadReportFile(path, document);
  if (error == kReportWrongVersion) {
    LogMessage("[ERROR] Wrong file version number");
    errorText = "The report file " + path + " was made by a newer version of the program";
    RunAlertDialog(errorText.c_str(), "", 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  if (error != noErr) {
    errorText = "The report file " + path + " could not be read (error " + std::to_string(error) + ")";
    RunAlertDialog(errorText.c_str(), "", 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  return LoadDocument(document, headerFlagsOut);
}

bool CRGTerp::ReadReport(const CReportDocument& document, std::uint16_t* headerFlagsOut) {
  return LoadDocument(document, headerFlagsOut);
}

// Both forms of ReadReport end here. The order matters: the cells are sorted before anything looks
// them up, and the accumulators, rulers and column variables are built from the copied columns.
bool CRGTerp::LoadDocument(const CReportDocument& document, std::uint16_t* headerFlagsOut) {
  // The old line accumulators are dropped along with the old columns, so values stashed in them do
  // not survive another read.
  mSys.reset();
  mLine.reset();
  mAdj.reset();
  mDocument = document;
  // A report written by another tool may hold cells out of order or on parts beyond the
  // list; the lookups assume neither.
  std::sort(mDocument.cells.begin(), mDocument.cells.end(),
            [](const CRGCell& a, const CRGCell& b) { return a.Key() < b.Key(); });
  ComputeNestLevels(mDocument.parts);
  headerFlags = mDocument.reportFlags;
  if (headerFlagsOut) *headerFlagsOut = headerFlags;
  MakeLineAccumulators();
  ResizeAccumulators();
  MakeRulers();
  AddColumnVariables();
  return true;
}

// The device is taken off the rulers at the end because they have just been emptied along with the
// columns they described.
void CRGTerp::ReleaseParts() {
  mDocument.parts.clear();
  mDocument.columns.clear();
  mDocument.cells.clear();
  mColumnRuler = CRepRuler();
  mFullWidthRuler = CRepRuler();
  if (mReport) mReport->SetRuler(nullptr);
}

void CRGTerp::ApplySettings(const ReportParams& params, std::uint16_t flags, bool signedForUser,
                            const std::vector<CCustomControl>* controls, CNameTable* callerNames) {
  // The flags set the starting options; SetOption then changes single bits for the caller's names
  // and the controls, so this assignment has to come first.
  options = params.flags;
  breakdown = params.breakdownKind;
  allScopes = params.allCodes != 0;
  scopes = params.breakdownCodes;
  period = params.fromPeriod;
  firstPeriod = params.fromPeriod;
  lastPeriod = params.toPeriod;
  destination = params.destination;
  breakBetweenPeriods = params.pageBreakBetween != 0;
  headerFlags = flags;
  mSignedForUser = signedForUser;
  // The controls are copied because their text may be replaced below, and the caller's own list
  // must not change.
  mControls = controls ? *controls : std::vector<CCustomControl>();

  // The caller's names first, then the controls unless a caller's name of the same label
  // is to win ("override_doc_custom").
  Str255 overrideName = {0};
  CToPStr("override_doc_custom", overrideName);
  // Just the presence of the name counts, not its value, and it matters only when there are
  // controls to override.
  const bool overrideControls =
      callerNames && !mControls.empty() && CNameTable::Lookup(callerNames, overrideName, kWholeChain) != nullptr;
  if (callerNames) {
    for (std::int32_t i = 1; i <= callerNames->Count(); ++i) {
      CIdentifier* entry = callerNames->IdentifierAt(i);
      if (!entry || !entry->AsVariable()) continue;
      // Options are taken from the caller's names now and from the controls in the later loop, so
      // where both set the same option the control is applied last.
      SetOption(entry);
      const std::string name = PStrToString(entry->mName);
      bool controlWins = false;
      for (CCustomControl& control : mControls) {
        if (strcasecmp(control.label.c_str(), name.c_str()) != 0) continue;
        // When the caller's names win, the caller's text is written into the control itself. The
        // loop over the controls then adds the name once, with the caller's value.
        if (overrideControls) {
          std::string text;
          entry->AsVariable()->GetStringValue(text);
          control.valueText = text;
        } else {
          controlWins = true;
        }
      }
      if (overrideControls && !controlWins) {
        bool isControl = false;
        for (const CCustomControl& control : mControls)
          isControl = isControl || strcasecmp(control.label.c_str(), name.c_str()) == 0;
        // This name is skipped here because its control now carries the same text and is added
        // below; inserting it as well would give the table two entries.
        if (isControl) continue;
      }
      // The caller keeps its own entry, so the report's table is given a clone.
      AddReportName(static_cast<CIdentifier*>(entry->Clone()));
    }
  }
  for (const CCustomControl& control : mControls) {
    if (control.label.empty()) continue;
    CIdentifier* constant = NamedConstant(control.label, control.valueText);
    SetOption(constant);
    AddReportName(constant);
  }
  AddReportName(NamedConstant("Signed_For_User", signedForUser ? "1" : "0"));

  // Without a breakdown there are no scopes, and Run treats an empty list as one pass over the
  // parts.
  if (breakdown == 0) scopes.clear();
  if (breakdown == 3) {
    // Departments of a group come from the Link table, which the report writer does not
    // read yet: the run covers the whole group as one pass.
    LogMessage("[ERROR] report breakdown by departments of a group is not available; running one pass");
    breakdown = 1;
    scopes.clear();
  } else if (allScopes && (breakdown == 1 || breakdown == 2 || breakdown == 4)) {
    scopes.clear();
    // Departments have a table of their own. The codes for kinds 2 and 4 share the general table
    // and are told apart by a first letter, 'C' or 'D'.
    const std::int16_t table = breakdown == 1 ? kDepartmentTable : kGeneralTable;
    const char prefix = breakdown == 2 ? 'C' : 'D';
    Owned<CSelection> selection(NewSelection(table));
    Owned<CRecord> record(NewRecordForTable(table));
    if (selection && record) {
      selection->SelectAll();
      // The sort decides the order of the passes, because Run goes through scopes from the first
      // to the last.
      selection->SortByKey(1, kDirectionAscending);
      record->AttachSelection(selection.get());
      for (std::int32_t i = 0; i < selection->Count(); ++i) {
        if (!record->LoadAt(i)) continue;
        ScriptValue code;
        RecordFieldValue(record.get(), 4, code);
        std::string text(code.Text());
        code.Clear();
        if (table == kDepartmentTable) {
          scopes.push_back(text);
        } else if (!text.empty() && text[0] == prefix) {
          // The letter is taken off, so "C10" is kept as "10". ScopeDescription puts it back in
          // front before looking the record up.
          scopes.push_back(text.substr(1));
        }
      }
    }
  }
}

void CRGTerp::SetOption(CIdentifier* variable) {
  if (!variable || !variable->AsVariable()) return;
  static constexpr struct {
    const char* name;
    std::uint32_t bit;
  } kOptions[] = {{"Omit_Zero_Balances", kOptOmitZero},     {"Include_Unposted", kOptIncludeUnposted},
                  {"Print_Movements", kOptPrintMovements},  {"Cash_Basis", kOptCashBasis},
                  {"Show_Departments", kOptShowDepartments}, {"Page_Break_Between", kOptPageBreakBetween}};
  const std::string name = PStrToString(variable->mName);
  ScriptValue value;
  variable->AsVariable()->GetValue(value);
  ValueToNumber(value);
  // A value that is not a number counts as 0, so such a variable turns its option off instead of
  // leaving it alone.
  const double number = value.kind == kValueNumber ? value.payload.number : 0;
  value.Clear();
  const auto set = [&](std::uint32_t bit, bool on) { options = on ? (options | bit) : (options & ~bit); };
  for (const auto& option : kOptions)
    if (strcasecmp(name.c_str(), option.name) == 0) set(option.bit, number != 0);
  // Sort is one choice spread over three bits, and each call sets or clears all of them: 2 gives
  // description order, 3 accountant order, 5 and above a sub-summary, while 1 leaves all three
  // off.
  if (strcasecmp(name.c_str(), "Sort") == 0) {
    set(kOptSortByDescription, number == 2);
    set(kOptSortByAccountant, number == 3);
    set(kOptSubSummary, number > 4);
    if (number >= 5) {
      // The sub-summary is created once and then reused. If the choice cannot be built, the option
      // is cleared again so that the run does not rely on a sub-summary that is not there.
      if (!mSortSubSummary) mSortSubSummary = InitDefaultSubSummary();
      if (!BuildSubSummaryFromChoice(std::int32_t(number), *mSortSubSummary)) set(kOptSubSummary, false);
    }
  }
}

// ---- Names and helpers ----

const CPeriods* CRGTerp::Periods() const { return CPeriods::Installed(); }

// scopeIndex counts from 1. An empty string means that the run has no breakdown or that the index
// lies outside the list.
std::string CRGTerp::ScopeCode() const {
  if (breakdown == 0 || scopes.empty() || scopeIndex < 1 || scopeIndex > std::int16_t(scopes.size())) return {};
  return scopes[std::size_t(scopeIndex - 1)];
}

std::string CRGTerp::ScopeDescription() const {
  const std::string code = ScopeCode();
  if (code.empty()) return code;
  std::string key = code;
  std::int16_t table = kDepartmentTable;
  if (breakdown != 1) {
    table = kGeneralTable;
    key = std::string(breakdown == 2 ? "C" : breakdown == 3 ? "S" : "D") + code;
  }
  Str255 pkey = {0};
  StringToPStr(key, pkey);
  // The buffer starts zeroed and its first byte is the length of a Pascal string, so a lookup that
  // finds no text leaves 0 there and the plain code is returned instead.
  unsigned char buffer[256] = {0};
  LookupRecordByCode(table, 5, pkey, buffer, sizeof buffer);
  return buffer[0] ? PStrToString(buffer) : code;
}

std::int32_t CRGTerp::ColumnTypeAt(std::int32_t column) const {
  if (column < 1 || column > std::int32_t(mDocument.columns.size())) return 0;
  return mDocument.columns[std::size_t(column - 1)].columnType;
}

std::string CRGTerp::ParserErrorText(const ScriptValue& value) {
  // An error held in the value takes precedence over the parser's own. The failing name is added
  // at the end, so it is the first thing lost when the text is cut to its limit.
  const std::int32_t code = value.IsError() ? value.payload.code : mParser->mError;
  std::string text(ScriptErrorText(code));
  if (text.empty()) text = "Error code " + std::to_string(code);
  if (mParser->mFailingName[0]) text += ": " + PStrToString(mParser->mFailingName);
  return CutTo(text, kErrorTextMax);
}

bool CRGTerp::Evaluate(const std::string& expression, CNameTable* names, ScriptValue& value) {
  value.Clear();
  const bool ok = mParser->ParseExpression(expression.c_str(), value, names);
  // A failed parse may leave no error in the value. One is put there, with code 1 if the parser
  // names none, so callers can rely on the value holding an error whenever this returns false.
  if (!ok && !value.IsError()) {
    value.Clear();
    value.SetError(std::int16_t(mParser->mError ? mParser->mError : 1));
  }
  // The operands are released after success and failure alike; the error code has been read by
  // then.
  mParser->ReleaseOperands();
  return !value.IsError();
}

void CRGTerp::Trace(const char* format, ...) {
  if (!traceLines) return;
  va_list args;
  va_start(args, format);
  // The text is formatted twice, first to measure it and then to fill a string of that size. A
  // va_list cannot be read twice, so the measuring pass works on a copy.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string line(std::size_t(n > 0 ? n : 0), '\0');
  if (n > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
  va_end(args);
  traceLines->push_back(line);
}

// ---- Run ----

bool CRGTerp::CashBasisStart(std::int16_t f, std::int16_t& from) const {
  const CPeriods* periods = Periods();
  if (!periods) return false;
  // Starting from the run period means that columns which look ahead cannot move the result later.
  // With run period 206 and a year-to-date column the earliest period is 201, and the cash basis
  // then starts one period before it.
  std::int16_t earliest = f;
  for (const CRGColumn& column : mDocument.columns) earliest = std::min(earliest, FirstPeriodNeeded(column, f));
  from = earliest == 0 ? 0 : periods->AddPeriods(earliest, -1);
  // The start must lie within the installed periods and must not have been purged. Otherwise the
  // user is told here, and Run returns without a further error report.
  if (periods->WindowIndex(from) >= 1 && !periods->IsPurgedPeriod(from)) return true;
  RunAlertDialog("Cash Basis Unavailable", "This report goes too far back to be able to calculate cash basis", 2,
                 nullptr, kDefaultButtons, nullptr, nullptr, 0);
  return false;
}

// The device's callbacks and reserved lines as they were before the run. Each pass starts from
// them, and they are put back when the run ends.
struct CRGTerp::PageSaves {
  std::function<void(CReport&)> start, end;
  std::int16_t footerLines = 0;
};

namespace {

CRGTerp* gRunningTerp = nullptr;
const ProcessStateReset kResetRunningTerp([] { gRunningTerp = nullptr; });

// Makes the interpreter the running report for a scope; the one it hid comes back after.
class StRunningTerp {
 public:
  // The previous interpreter is remembered, so a report run from within another gives the place
  // back to the outer one when it finishes.
  explicit StRunningTerp(CRGTerp* terp) : mSaved(gRunningTerp) { gRunningTerp = terp; }
  ~StRunningTerp() { gRunningTerp = mSaved; }
  StRunningTerp(const StRunningTerp&) = delete;
  StRunningTerp& operator=(const StRunningTerp&) = delete;

 private:
  CRGTerp* mSaved;
};

}  // namespace

CRGTerp* RunningReportInterpreter() { return gRunningTerp; }

// Reaches the report being run without a pointer to it; false means that no report is running or
// that no column matches.
bool ResizeRunningReportColumn(const std::string& pattern, std::int16_t width) {
  return gRunningTerp && gRunningTerp->SetColumnWidth(pattern, width);
}

// Runs the loaded report once for one period, with a pass over the parts for each scope. It needs
// Init and ReadReport first. False means that the run could not start, failed or was stopped;
// messages have then already been shown.
bool CRGTerp::Run(std::int16_t runPeriod, bool isLastRun) {
  const StRunningTerp running(this);
  // The device's settings are saved before anything can change them, because page header and
  // footer parts replace the callbacks and the reserved lines.
  PageSaves saves{mReport->pageStartCallback, mReport->pageEndCallback, mReport->reservedLines};
  failedCell = nullptr;
  errorText.clear();
  errorCode = 0;
  alertMessage.clear();
  alertDetail.clear();
  MakeRulers();
  stopRequested = false;
  mPageHeaderFirst = mPageHeaderLast = mPageSubFirst = mPageSubLast = 0;
  mPageFooterFirst = mPageFooterLast = mPageFooterLines = 0;
  mInPageHeader = mInPageSub = mInPageFooter = false;
  mHeadingRulerCache.reset();
  mHeadingTextCache.clear();
  // Unposted transactions and the cash basis reach the figures through temporary ledgers
  // that live for this run; every balance read looks there first.
  const bool unposted = (options & kOptIncludeUnposted) != 0;
  const bool cash = (options & kOptCashBasis) != 0;
  std::int16_t cashFrom = 0;
  if (cash) {
    // A cash-basis run does not print movements. The bit is cleared in options itself, so it stays
    // off after this run as well.
    options &= ~kOptPrintMovements;
    if (!CashBasisStart(runPeriod, cashFrom)) return false;
  }
  const std::uint32_t ledgers = (unposted ? kLedgersIncludeUnposted : 0) | (cash ? kLedgersCashBasis : 0);
  // The ledgers are built from the cash start when there is one, otherwise from the run period. A
  // failure returns before the guard below exists, so only ledgers that were built are disposed
  // of.
  if (ledgers && !BuildReportLedgers(ledgers, cash ? cashFrom : runPeriod)) return false;
  // The destructor disposes of the temporary ledgers on every return from here on, including the
  // error path.
  struct ReportLedgers {
    bool built;
    ~ReportLedgers() {
      if (built) DisposeReportLedgers();
    }
  } reportLedgers{ledgers != 0};
  if (unposted) mReport->includesUnposted = true;
  if (cash || unposted) mReport->cashBasis = cash;

  period = runPeriod;
  // The counters are cleared once per run and not per pass, so with three scopes a part's count
  // covers all three passes.
  for (CRGPart& part : mDocument.parts) {
    part.runCount = 0;
    part.runMicroseconds = 0;
  }
  const std::int16_t passes = scopes.empty() ? 1 : std::int16_t(scopes.size());
  bool failed = false;
  for (scopeIndex = 1; scopeIndex <= passes && !failed; ++scopeIndex) {
    // Each pass begins with the device's original callbacks, so a header or footer group collected
    // in the previous pass is not carried over until its parts come round again.
    mReport->pageStartCallback = saves.start;
    mReport->pageEndCallback = saves.end;
    mReport->reservedLines = saves.footerLines;
    mInPageSub = mInPageFooter = false;
    // Level 0 stands for being outside any If and always executes, so RunPasses can test the
    // current level without a special case.
    mIfDepth = 0;
    mIfExecuting[0] = true;
    mIfTaken[0] = false;
    for (CRGPart& part : mDocument.parts) part.ifDepthSeen = -1;
    partNumber = 1;
    failed = !RunPasses();
    // A footer group that ends the report has had no following part to close it.
    if (!failed && mPageFooterLast != 0 && mInPageFooter) {
      // CollectPageGroups installs the footer callback at the first part after the group. When the
      // footer parts are the last ones, that has to be done here, or the final page would end
      // without its footer.
      mInPageFooter = false;
      mReport->pageEndCallback = [this](CReport&) { PageEndCallback(); };
    }
  }
  // After a complete loop the index is one past the end: three scopes leave it at 4. It is set
  // back to 3 so that the scope's code and description can still be read while the last page is
  // closed.
  if (scopeIndex > passes) scopeIndex = passes;
  if (!failed) {
    // A loop or an If still open after the last part means that the parts do not pair up, and this
    // is reported as an error of its own.
    if (!mLoops.empty())
      errorCode = kTerpLoopMismatch;
    else if (mIfDepth != 0)
      errorCode = kTerpIfMismatch;
    failed = errorCode != 0;
  }
  // A run stopped without an error code comes through here too. ErrorReport then shows no message
  // and just releases the open loops.
  if (failed) {
    ErrorReport();
    mReport->pageStartCallback = saves.start;
    mReport->pageEndCallback = saves.end;
    mReport->reservedLines = saves.footerLines;
    return false;
  }
  // The heading callback is put back before the page break so that the break does not print this
  // run's headings again. The footer callback stays until afterwards, because the page being
  // closed still needs its footer.
  mReport->pageStartCallback = saves.start;
  if (breakBetweenPeriods && period != lastPeriod) {
    mReport->ForcePageBreak();
  } else if (isLastRun) {
    mReport->ForcePageBreak();
    mReport->EndPage();
  }
  mReport->pageEndCallback = saves.end;
  mReport->reservedLines = saves.footerLines;
  return true;
}

namespace {

// One run of a part: its count goes up, and when the run times its parts the time taken
// is added to it as the run leaves the part.
class StPartRun {
 public:
  StPartRun(CRGPart& part, bool timed) : mPart(part), mTimed(timed) {
    // The count goes up on every run; the clock is read only when parts are being timed.
    ++part.runCount;
    if (timed) mStart = std::chrono::steady_clock::now();
  }
  ~StPartRun() {
    if (mTimed)
      mPart.runMicroseconds +=
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - mStart).count();
  }
  StPartRun(const StPartRun&) = delete;
  StPartRun& operator=(const StPartRun&) = delete;

 private:
  CRGPart& mPart;
  bool mTimed;
  std::chrono::steady_clock::time_point mStart;
};

}  // namespace

// One pass over the parts; false when the run is to stop (with or without an error code).
bool CRGTerp::RunPasses() {
  // Normal parts move on by one at the bottom of the loop. The loop parts leave partNumber to
  // DoForEach and DoEndFor, which is why their branches use continue without adding to it.
  while (partNumber <= PartCount()) {
    CRGPart& part = Part(partNumber);
    mCurrentPart = &part;
    const std::int32_t kind = part.partKind;
    // An If or Else If runs once where its condition is evaluated, not again as a part.
    const bool condition = kind == kPartIf || kind == kPartElseIf;
    if (condition) {
      // Conditions go to DoIf even inside a branch that is being skipped, so the nesting depth
      // stays right and the matching End If is found.
      const StPartRun counted(part, timeParts);
      DoIf(part, true);
    } else if (kind == kPartEndIf) {
      DoIf(part, true);
    }
    if (errorCode != 0) return false;
    // Within a branch not taken, every remaining kind is passed over, loop parts included, so a
    // loop there is never opened.
    if (!mIfExecuting[std::size_t(mIfDepth)]) {
      ++partNumber;
      continue;
    }
    if (kind == kPartForEach) {
      {
        const StPartRun counted(part, timeParts);
        DoForEach();
      }
      if (errorCode != 0) return false;
      continue;
    }
    if (kind == kPartEndFor || kind == kPartBreak || kind == kPartContinue) {
      {
        const StPartRun counted(part, timeParts);
        DoEndFor();
      }
      if (errorCode != 0) return false;
      continue;
    }
    bool done = false;
    if (condition) {
      // The condition was already counted above, so no second StPartRun is made for it. DoPart
      // still sees the part, which lets CollectPageGroups take note of it.
      done = DoPart();
    } else {
      const StPartRun counted(part, timeParts);
      done = DoPart();
    }
    if (!done || errorCode != 0) return false;
    if (!CheckAbort()) return false;
    ++partNumber;
  }
  return true;
}

// The full check is made at most once every 10 ticks; in between the answer is true. A stop
// request is not missed in the meantime, because DoPart tests the same two conditions for each
// part.
bool CRGTerp::CheckAbort() {
  const std::uint32_t now = Ticks();
  if (!TicksElapsed(mLastAbortCheck, 10) && mLastAbortCheck != 0) return true;
  mLastAbortCheck = now;
  return !(stopRequested || mReport->errorCode == kReportCancelled);
}

// Turns the error code into the message shown and logged, then closes open loops. It always
// returns false.
bool CRGTerp::ErrorReport() {
  if (errorCode != 0) {
    std::string text;
    if (errorCode >= 1 && errorCode <= 999) {
      // A text recorded with a script error is more specific than the general text for its code,
      // so it is preferred.
      text = !errorText.empty() ? errorText : std::string(ScriptErrorText(errorCode));
    } else if (errorCode == kTerpBadLoopSearch) {
      text = CutTo(RunErrorText(errorCode) + " " + errorText, kErrorTextMax);
    } else if (errorCode >= kTerpIfMismatch && errorCode <= kTerpRecordGone) {
      text = RunErrorText(errorCode);
    } else if (errorCode == kTerpUnsupportedPart) {
      text = errorText;
    } else if (errorCode >= 100001 && errorCode <= 100999) {
      // Codes above 100000 carry the transfer library's own number: 100028 is shown as CURL error
      // 28.
      text = "Got a CURL error code " + std::to_string(errorCode - 100000);
    } else {
      text = "Error code " + std::to_string(errorCode);
    }
    // With this code and a recorded text, the text becomes the whole message, without the part
    // number or the "Error:" line.
    if (errorCode == 48 && !errorText.empty()) {
      alertMessage = errorText;
      alertDetail.clear();
    } else {
      alertMessage = "Got an error at part " + std::to_string(partNumber) + " while running the report";
      alertDetail = "Error: " + text;
    }
    if (errorCode != kTerpUserBreak) {
      LogMessage("[ERROR] %s %s", alertMessage.c_str(), alertDetail.c_str());
      RunAlertDialog(alertMessage.c_str(), alertDetail.c_str(), 2, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    } else {
      // After a break by the user nothing is shown, and the two strings are emptied so that
      // callers do not find a message there.
      alertMessage.clear();
      alertDetail.clear();
    }
  }
  ReleaseOpenLoops();
  return false;
}

// ---- DoPart and the dispatch on part kinds ----

bool CRGTerp::DoPart() {
  // False ends the pass without setting an error code, so a cancelled report stops without an
  // error message.
  if (stopRequested || mReport->errorCode == kReportCancelled) return false;
  CRGPart& part = *mCurrentPart;
  // Parts run again from a page callback are already members of a group, and collecting them a
  // second time would disturb the ranges.
  if (!mInCallback) {
    bool runNow = true;
    CollectPageGroups(part, runNow);
    // A footer part counts as done although it has printed nothing; it is run later, when a page
    // ends.
    if (!runNow) return true;
  }
  // These members belong to a single part, so they are cleared before the next one is dispatched.
  mWidthAdjustment = 0;
  mAccountDeptFrom.clear();
  mAccountDeptTo.clear();
  mPartAccountType = 0;
  return DispatchPart(part);
}

void CRGTerp::RefuseUnsupportedPart(const CRGPart& part) {
  const std::string name = part.partKind == kPartChart ? "Chart" : "kind " + std::to_string(part.partKind);
  // The text is stored along with the code because ErrorReport shows errorText as it stands for
  // this error.
  errorText = "The part kind " + name + " cannot be run by this version";
  LogMessage("[ERROR] report part %d: %s", partNumber, errorText.c_str());
  errorCode = kTerpUnsupportedPart;
}

// Sets up the ruler a part needs and runs it. False stops the report, and an unknown kind is
// refused with an error instead of being skipped.
bool CRGTerp::DispatchPart(CRGPart& part) {
  const bool invisible = (part.partFlags & kPartInvisible) != 0;
  switch (part.partKind) {
    case kPartHeading:
      return DoHeading();
    case kPartBlank:
      SetupColumnRuler();
      mReport->SetRuler(&mColumnRuler);
      DoBlankLine();
      return true;
    case kPartPageBreak:
      SetupFullWidthRuler();
      mReport->SetRuler(&mFullWidthRuler);
      mReport->ForcePageBreak();
      return true;
    case kPartLogo:
      SetupFullWidthRuler();
      mReport->SetRuler(&mFullWidthRuler);
      if (!invisible) {
        // The document's logo where it prints one, else (and on text, HTML and e-mail
        // output) the company name in large type.
        std::string company;
        mReportNames->GetStringValue("Company_Name", company);
        mReport->PrintLogo(PrintedLogoPicture(), company);
        SetupFullWidthRuler();
      }
      return true;
    case kPartLine:
      SetupColumnRuler();
      mReport->SetRuler(&mColumnRuler);
      if (!invisible) {
        mReport->PrintRule(part.lineWidth, part.lineColour);
        mReport->NewLine();
      }
      return true;
    case kPartAccumulatorOp:
      return DoAccumulatorOp(part);
    case kPartColumnHeadings:
      // The cached headings belong to the previous Column Headings part, so both caches are
      // emptied before new ones are printed.
      mHeadingRulerCache.reset();
      mHeadingTextCache.clear();
      SetupColumnRuler();
      mReport->SetRuler(&mColumnRuler);
      PrintColumnHeadings(true, false);
      return true;
    // RunPasses has already acted on these kinds by the time one arrives here, so there is nothing
    // left to print.
    case kPartIf:
    case kPartElseIf:
    case kPartEndIf:
    case kPartForEach:
    case kPartEndFor:
    case kPartBreak:
    case kPartContinue:
      return true;
    case kPartRemark:
      DoRemark();
      return true;
    case kPartChart:
      if (!invisible) DoChart(0, nullptr, false);
      return true;
    case kPartAccountCode:
    case kPartAccountsOfType:
    case kPartAccountsOfCategory:
    case kPartAccountRange:
    case kPartFindAccounts:
    case kPartFindLedgers:
      return DoAccountPart(part);
    default:
      RefuseUnsupportedPart(part);
      return false;
  }
}

// ---- Page header, sub-header and footer groups ----

void CRGTerp::CollectPageGroups(const CRGPart& part, bool& runNow) {
  const std::int16_t number = std::int16_t(partNumber);
  if (!mHeadingCallbackRunning) {
    if (part.partFlags & kPartRunningHeader) {
      // A new page header drops the sub-header group collected before it, so an old sub-header is
      // not repeated under the new header.
      mPageSubFirst = mPageSubLast = 0;
      if (!mInPageHeader) {
        mInPageHeader = true;
        mPageHeaderFirst = number;
      }
      mPageHeaderLast = number;
    } else {
      // The first part without the flag closes the group but keeps its range: with headers in
      // parts 1 and 2, part 3 leaves first at 1 and last at 2. The header parts themselves are
      // printed in place as the run reaches them.
      mInPageHeader = false;
    }
    if (part.partFlags & kPartRunningSubHeader) {
      if (!mInPageSub) {
        mInPageSub = true;
        mPageSubFirst = number;
      }
      mPageSubLast = number;
    } else {
      mInPageSub = false;
    }
    // The callback is installed only once a group is closed, so a page that starts in the middle
    // of the group does not repeat half of it.
    if ((mPageHeaderFirst != 0 && !mInPageHeader) || (mPageSubFirst != 0 && !mInPageSub))
      mReport->pageStartCallback = [this](CReport&) { PageHeadingCallback(); };
  }
  if (!mEndCallbackRunning) {
    if (part.partFlags & kPartRunningFooter) {
      if (!mInPageFooter) {
        mInPageFooter = true;
        mPageFooterFirst = number;
        mPageFooterLines = 0;
      }
      mPageFooterLast = number;
      // Each footer part reserves one line at the foot of the page, except remarks. Two headings
      // and a remark reserve 2 lines.
      if (part.partKind != kPartRemark) ++mPageFooterLines;
      mReport->reservedLines = mPageFooterLines;
      // Footer parts are not run where they stand in the report; PageEndCallback runs them at the
      // end of each page.
      runNow = false;
      return;
    }
    mInPageFooter = false;
    if (mPageFooterLast != 0) mReport->pageEndCallback = [this](CReport&) { PageEndCallback(); };
    mReport->reservedLines = mPageFooterLines;
  }
}

// Runs body as a page callback: the line being built, the rulers, the internal
// accumulators and the part being run are as they were afterwards, and running marks the
// callback as under way so that it does not re-enter itself.
void CRGTerp::RunAsPageCallback(bool& running, const std::function<void()>& body) {
  // Output from the body can itself end or start a page. Returning here keeps the callback from
  // calling itself without end.
  if (running) return;
  const std::string line = mLineBuffer;
  CRepRuler* current = mReport->CurrentRuler();
  const CRepRuler columnRuler = mColumnRuler, fullWidthRuler = mFullWidthRuler;
  const std::int32_t savedPart = partNumber;
  // Copies of the three accumulators are set aside and swapped back afterwards, so totals computed
  // for the headings do not leak into the line being built.
  Owned<CAccumulator> sys(static_cast<CAccumulator*>(mSys->Clone()));
  Owned<CAccumulator> lineValues(static_cast<CAccumulator*>(mLine->Clone()));
  Owned<CAccumulator> adj(static_cast<CAccumulator*>(mAdj->Clone()));
  running = true;
  // The old value is restored instead of false, because one callback may run inside the other and
  // the outer one must still be marked as under way.
  const bool wasInCallback = mInCallback;
  mInCallback = true;
  mLineBuffer.clear();
  // The page heading draws its own pictures; the line being built keeps its queue.
  std::vector<std::unique_ptr<QueuedObject>> queue;
  queue.swap(mQueue);
  body();
  mQueue.swap(queue);
  mInCallback = wasInCallback;
  running = false;
  mSys.swap(sys);
  mLine.swap(lineValues);
  mAdj.swap(adj);
  mLineBuffer = line;
  mColumnRuler = columnRuler;
  mFullWidthRuler = fullWidthRuler;
  partNumber = savedPart;
  // The pointer is worked out again from the restored number. The range check covers a callback
  // that comes when no part is current, for instance after the last one.
  mCurrentPart = partNumber >= 1 && partNumber <= PartCount() ? &Part(partNumber) : nullptr;
  // The ruler is set last, once the contents of both rulers are back, so the device picks up the
  // restored tabs.
  mReport->SetRuler(current);
}

void CRGTerp::RunPageRange(std::int16_t first, std::int16_t last, std::uint32_t flag, bool allowLogo) {
  for (std::int16_t n = first; n >= 1 && n <= last && n <= PartCount(); ++n) {
    CRGPart& part = Part(n);
    const std::int32_t k = part.partKind;
    // Only simple output parts can be repeated on a page. Loops, conditions and account parts are
    // excluded, and a logo is allowed in headers but not in footers.
    const bool allowed = k == kPartHeading || k == kPartBlank || k == kPartLine || k == kPartAccumulatorOp ||
                         k == kPartColumnHeadings || k == kPartRemark || (allowLogo && k == kPartLogo);
    // The range ends at the first part that lacks the flag or is of another kind; later parts of
    // the group are not run either.
    if (!(part.partFlags & flag) || !allowed) break;
    partNumber = n;
    mCurrentPart = &part;
    if (!DoPart()) {
      // A callback has no return value to report a failure with, so the flag is set and DoPart
      // stops the main run at its next part.
      stopRequested = true;
      break;
    }
  }
}

void CRGTerp::PageHeadingCallback() {
  RunAsPageCallback(mHeadingCallbackRunning, [this] { RerunPageGroups(); });
}

void CRGTerp::RerunPageGroups() {
  // A group that is still open is being printed by the main run at this moment, so it is left out
  // here. The page header comes before the sub-header.
  if (mPageHeaderFirst != 0 && mPageHeaderLast != 0 && !mInPageHeader)
    RunPageRange(mPageHeaderFirst, mPageHeaderLast, kPartRunningHeader, true);
  if (mPageSubFirst != 0 && mPageSubLast != 0 && !mInPageSub)
    RunPageRange(mPageSubFirst, mPageSubLast, kPartRunningSubHeader, true);
}

void CRGTerp::PageEndCallback() {
  RunAsPageCallback(mEndCallbackRunning, [this] {
    // This callback has a running flag separate from the heading's, so a page ending while
    // headings are printed still gets its footer.
    if (mPageFooterLast != 0 && !mInPageFooter)
      RunPageRange(mPageFooterFirst, mPageFooterLast, kPartRunningFooter, false);
  });
}
