// CRGTerp: the interpreter of one custom report. It holds the report's parts, columns and
// cells, builds the names its formulas can see, and runs the parts in order against the
// open document, pass by pass (one per department, category or classification of the
// breakdown) and period by period, writing lines through a report device the caller has
// set up and opened:
//
//   CRGTerp terp;
//   terp.Init(&report);                      // an open CReport
//   if (terp.ReadReport(path, nullptr)) {
//     terp.ApplySettings(params, flags, true, nullptr, nullptr);
//     for (period = from .. to) if (!terp.Run(period, period == to)) break;
//   }
//
// Failures set errorCode and errorText and make Run answer false after one alert (the
// error report); the device is left open for the caller to close. Main thread only.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "reports/interp/report_accumulator.h"
#include "reports/report_document.h"
#include "reports/report_ruler.h"
#include "script/script_value.h"

class CForLoopIdent;
class CNameTable;
class CParser;
class CPeriods;
class CReport;
class CIdentifier;
class CLedger;
class CRecord;
class CSelection;
class CBreakTable;
class Chart;
struct CCellObject;

// Run error codes beside the expression language's (1..999).
constexpr std::int32_t kTerpIfMismatch = 1000;
constexpr std::int32_t kTerpTooManyIfs = 1001;
constexpr std::int32_t kTerpTooManyLoops = 1002;
constexpr std::int32_t kTerpLoopMismatch = 1003;
constexpr std::int32_t kTerpBadLoopSearch = 1004;
constexpr std::int32_t kTerpRecordGone = 1005;
constexpr std::int32_t kTerpUserBreak = 51;
// A part kind this interpreter cannot run (charts, a damaged kind) or an account part
// without an open document: the run stops with this code and its text.
constexpr std::int32_t kTerpUnsupportedPart = 1006;
// A Find Accounts or Find Ledgers search that failed (the language's "Bad search").
constexpr std::int32_t kTerpBadSearch = 21;

constexpr int kMaxIfDepth = 15;
constexpr int kMaxLoopDepth = 8;

// Option bits of a run (the ReportParams flags).
constexpr std::uint32_t kOptOmitZero = 0x1;
constexpr std::uint32_t kOptIncludeUnposted = 0x2;
constexpr std::uint32_t kOptPrintMovements = 0x4;
constexpr std::uint32_t kOptShowDepartments = 0x8;
constexpr std::uint32_t kOptSortByDescription = 0x80;
constexpr std::uint32_t kOptSortByAccountant = 0x400;
constexpr std::uint32_t kOptSubSummary = 0x800;
constexpr std::uint32_t kOptCashBasis = 0x1000;
constexpr std::uint32_t kOptPageBreakBetween = 0x4000;

// Part flag bits the interpreter reads.
constexpr std::uint32_t kPartHeadingsAtTop = 0x0001;
constexpr std::uint32_t kPartTotalsAtBottom = 0x0002;
constexpr std::uint32_t kPartSummaryOnly = 0x0004;
constexpr std::uint32_t kPartHeadingsAfterBreak = 0x0200;
constexpr std::uint32_t kPartFloating = 0x0400;
constexpr std::uint32_t kPartInvisible = 0x0100;
constexpr std::uint32_t kPartRunningHeader = 0x0800;
constexpr std::uint32_t kPartRunningSubHeader = 0x1000;
constexpr std::uint32_t kPartRunningFooter = 0x2000;
constexpr std::uint32_t kPartNoNumericRange = 0x4000;


// The natural sign of an account type: −1 for CL, IN, I_, SA and TL, else +1.
int NaturalSign(std::uint16_t type);

// Colours as COLORREF values (blue, green, red bytes from high to low).
std::uint32_t ColourFromNumber(double number);
std::uint32_t ParseColour(const std::string& text);
RepColour RepColourFromRef(std::uint32_t colour);

// A hook told of each record a table loop reaches (phase 0) and leaves for the next
// (phase 1).
class CRecord;
using LoopRecordHook = void (*)(CReport* report, CRecord* record, int phase);

class CRGTerp {
 public:
  CRGTerp();
  ~CRGTerp();
  CRGTerp(const CRGTerp&) = delete;
  CRGTerp& operator=(const CRGTerp&) = delete;

  // ---- Set-up ----
  // Binds the device, makes the parser and the report's name tables with the report
  // variables.
  void Init(CReport* report);
  // Loads a report file (report_file.h); false with errorText set when it cannot be read.
  bool ReadReport(const std::string& path, std::uint16_t* headerFlagsOut);
  // The same from a report in memory (the designer's and the tests' road).
  bool ReadReport(const CReportDocument& document, std::uint16_t* headerFlagsOut);
  // Copies the run parameters in, adds the custom controls, the caller's names (may be
  // null) and "Signed_For_User", and builds the scope list.
  void ApplySettings(const ReportParams& params, std::uint16_t headerFlags, bool signedForUser,
                     const std::vector<CCustomControl>* controls, CNameTable* callerNames);
  // An option variable ("Omit_Zero_Balances", "Sort", ...) sets or clears its bit.
  void SetOption(CIdentifier* variable);
  // Runs every part for one period; true on success.
  bool Run(std::int16_t period, bool isLastRun);
  void ReleaseParts();

  // ---- State callers and tests read ----
  std::int32_t errorCode = 0;
  std::string errorText;
  const CRGCell* failedCell = nullptr;
  // The alert of the last error report (message and detail); empty when none was shown.
  std::string alertMessage, alertDetail;
  std::uint32_t options = 0x0071;
  std::int32_t breakdown = 0;
  bool allScopes = false;
  std::vector<std::string> scopes;
  std::int16_t period = 101, firstPeriod = 101, lastPeriod = 101;
  std::int32_t destination = 1;
  bool breakBetweenPeriods = false;
  std::uint16_t headerFlags = 0;
  std::int16_t scopeIndex = 0;
  std::int16_t columnPeriod = 0;
  std::int16_t partNumber = 0, columnNumber = 0;
  bool stopRequested = false;
  std::vector<std::string>* traceLines = nullptr;  // receives the trace when set
  LoopRecordHook loopRecordHook = nullptr;         // told of each record the loops reach; none by default
  bool timeParts = false;  // each part's runMicroseconds grows by the time it takes (trial runs)
  // The parts as the run has them: their runCount and runMicroseconds after a run.
  const std::vector<CRGPart>& RunParts() const { return mDocument.parts; }

  // ---- Used by the identifier classes ----
  CReport* Report() const { return mReport; }
  const std::vector<CRGColumn>& Columns() const { return mDocument.columns; }
  CAccumulator& AdjAccumulator() { return *mAdj; }
  CAccumulator& LineAccumulator() { return *mLine; }
  CAccumulator& SysAccumulator() { return *mSys; }
  CNameTable* ReportNames() const { return mReportNames; }
  const CRepRuler& ColumnRuler() const { return mColumnRuler; }
  CNameTable* AccumulatorNames() const { return mAccumulatorNames; }
  CNameTable* InnermostNames() const;
  const CPeriods* Periods() const;
  std::string ScopeCode() const;
  std::string ScopeDescription() const;
  std::int32_t ColumnTypeAt(std::int32_t column) const;

  // ---- Part operations (public for the tests of single steps) ----
  CAccumulator* FindOrMakeAccumulator(const std::string& name, bool makeInactive);
  void AccumulateLine();
  void SetColumnPeriod(std::int32_t column);
  // The earliest period a column's figures read when the run period is f (the cash basis
  // must reach back that far).
  std::int16_t FirstPeriodNeeded(const CRGColumn& column, std::int16_t f) const;
  // The period from which a cash-basis run of period f derives its ledgers: the one before
  // the earliest any column needs. False (alert shown) when that lies before the window or
  // in a purged period.
  bool CashBasisStart(std::int16_t f, std::int16_t& from) const;
  // Line values of a ledger: lineAccumulator, and with adjusted the signed values into
  // adjAccumulator (both cleared by the caller).
  void ComputeLineValues(CLedger& ledger, bool withCalculations, bool adjusted);
  double CalculateColumn(std::int32_t column, std::string& text);
  std::int32_t PrintTotalsLine(CAccumulator& accumulator, const std::string& code, const std::string& name);
  void PrintColumnHeadings(bool printNow, bool asPageHeading);
  // Gives the last column whose name matches pattern (caseless, '@' and '?' wildcards)
  // width points and moves the later columns; false when none matches.
  bool SetColumnWidth(const std::string& pattern, std::int16_t width);
  // Evaluates a text that may be a formula ("=..."); false when the formula failed.
  bool EvaluateText(const std::string& source, std::string& text, ScriptValue* value);
  bool EvaluateCell(std::string& text, ScriptValue* value, std::int32_t width, std::int16_t* display);
  // A colour written as a name, number or "#RRGGBB", or a formula ("=...") giving one;
  // fallback when it is empty or the formula fails.
  std::uint32_t EvaluateColour(const std::string& colourText, std::uint32_t fallback);
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // ---- Account and ledger parts ----
  // The line (or a line per ledger) of the account in the part's current Account record;
  // fromLedgerSearch: the ledger selection already holds the one ledger to print. False
  // when the run was stopped.
  bool PrintLedgerLine(bool fromLedgerSearch);
  // Whether the current ledger belongs to a floating Accounts of Type part by the signs of
  // its values in lineAccumulator; opposing columns are zeroed when both signs occur.
  bool BelongsToFloatingPart();
  // Prints the part's ledger selection grouped by spec; false when the run was stopped.
  bool RunSubSummary(const SubSummarySpec& spec);
  // The break table of the sub-summary being printed, or null.
  const CBreakTable* BreakTable() const { return mBreakTable; }

  // ---- Pictures, barcodes and charts ----
  // A cell displayed as Image (1), As Chart (2) or Barcode (4): queues its picture or
  // chart and turns text (and the value, when given) into the carriage returns that
  // reserve its height. False for As Chart, whose cell ends there.
  bool DisplayCellObject(const CRGCell& cell, std::string& text, ScriptValue* value);
  // Makes the chart of column (0: the current Chart part) from value (null: the part's
  // Spec) and draws or queues it; its height in points (0: nothing drawn).
  std::int32_t DoChart(std::int32_t column, ScriptValue* value, bool queue);
  void QueueImage(std::int32_t tab, std::string picture, std::int32_t height, std::int32_t width, char alignment);
  // Draws the queued pictures and charts at the line whose top is lineTop and empties the
  // queue; the device's position ends below the tallest of them.
  void RenderQueuedImageAndCharts(std::int16_t lineTop);
  std::size_t QueuedObjectCount() const { return mQueue.size(); }

 private:
  friend class CColumnVar;
  friend class CReportVar;
  friend class CBreakTable;
  struct LoopFrame;
  struct PageSaves;

  bool LoadDocument(const CReportDocument& document, std::uint16_t* headerFlagsOut);
  std::vector<std::int32_t> ColumnTypes() const;
  void MakeLineAccumulators();
  void ResizeAccumulators();
  void AddColumnVariables();
  void AddReportVariables();
  void DisposeNames();
  CRGPart& Part(std::int32_t number) { return mDocument.parts[std::size_t(number - 1)]; }
  std::int32_t PartCount() const { return std::int32_t(mDocument.parts.size()); }
  bool Evaluate(const std::string& expression, CNameTable* names, ScriptValue& value);
  std::string ParserErrorText(const ScriptValue& value);
  void AddReportName(CIdentifier* identifier);

  // Run loop.
  bool RunPasses();
  bool FinishRun(bool isLastRun);
  bool ErrorReport();
  bool DoPart();
  bool DispatchPart(CRGPart& part);
  bool CheckAbort();
  void RefuseUnsupportedPart(const CRGPart& part);

  // Account and ledger parts.
  bool DoAccountPart(CRGPart& part);
  bool MakeAccountRecords();
  bool SelectAccountPartSet(CRGPart& part, bool& ledgersMode);
  void SelectAccountsOfType(const CRGPart& part);
  void NarrowAccountPartSet(bool ledgersMode);
  void NarrowLedgersByLoops(CSelection& ledgers);
  void CheckHeaderOnlyAccounts();
  bool ListAccountPart(CRGPart& part, bool ledgersMode);
  bool ListSubSummary(const SubSummarySpec& spec, bool ledgersMode);
  void StartAccountColumns(const CRGPart& part);
  // The part's totals line from sysAccumulator, numeric tabs (and the line) adorned with
  // word (0: as the column ruler is).
  void PrintPartTotals(std::int16_t word);
  // Every value of lineAccumulator is exactly 0 (or it has no slots).
  bool LineIsZero() const;
  // A value column's figure with its Signs applied for an account of the type.
  double SignedValue(const CRGColumn& column, std::uint16_t type, double x) const;
  const SubSummarySpec* SubSummaryInForce(const CRGPart& part) const;
  // The current part is a floating Accounts of Type part listing at account level.
  bool FloatingRuleApplies() const;
  bool LineAbortCheck();
  // The movements of the run's period under a ledger line (report_movements.cpp): the
  // detail lines of the ledger code, or of every ledger of the account code; false when
  // the output was stopped.
  bool PrintMovements(const std::string& ledgerCode, bool wholeAccount);
  void SelectLedgersOfAccount(CSelection& ledgers, const std::string& accountCode);
  void RestrictLedgersToPartDepartments(CSelection& ledgers);
  std::string ValueText(const CRGColumn& column, double x);
  // The records of the open For Each loops over tables, innermost first.
  std::vector<CRecord*> OpenLoopRecords() const;
  // Conditions and loops.
  bool ConditionValue(const std::string& text);
  void DoIf(CRGPart& part, bool executing);
  void DoForEach();
  void DoEndFor();
  std::int32_t MatchingEndFor(std::int32_t from, bool throughIfs);
  bool FillLoopSelection(CRGPart& part, std::int16_t table, LoopFrame& frame, CNameTable* enclosing);
  LoopFrame* GetLoopSelectionFrame(std::int16_t table, const std::string& name, CNameTable* enclosing);
  void ReleaseLoop(std::unique_ptr<LoopFrame> frame);
  void ReleaseOpenLoops();

  // Accumulator and Remark parts.
  bool DoAccumulatorOp(CRGPart& part);
  void DoRemark();

  // Rulers, headings and lines.
  void MakeRulers();
  void SetupColumnRuler();
  void SetupFullWidthRuler();
  void ApplyPartLook(CRepRuler& ruler, const CRGPart& part);
  bool DoHeading();
  // The number a report variable (or a name its parents know) holds; fallback without one.
  double ReportVariableNumber(const char* name, double fallback);
  void DoBlankLine();
  void RerunPageGroups();
  void EndLine();
  void AppendField(const std::string& text);
  void SendLine(const CRGPart* part);
  bool ColumnIsNumeric(const CRGColumn& column) const;
  std::int32_t ColumnFormat(const CRGColumn& column) const;
  void ApplyWidthRule(const CRGCell* cell, std::int32_t width);
  std::string FormatNumber(std::int32_t format, double value) const;
  double ReadNumber(const std::string& text) const;

  // Page groups.
  void CollectPageGroups(const CRGPart& part, bool& runNow);
  void PageHeadingCallback();
  void PageEndCallback();
  void RunPageRange(std::int16_t first, std::int16_t last, std::uint32_t flag, bool allowLogo);
  void RunAsPageCallback(bool& running, const std::function<void()>& body);

  struct QueuedObject;
  void QueueChart(std::int32_t tab, std::unique_ptr<Chart> chart);
  // The queued objects as pictures for an HTML line (charts drawn into PNG pictures).
  std::vector<CCellObject> QueueAsPictures();
  std::vector<std::unique_ptr<QueuedObject>> mQueue;

  CReport* mReport = nullptr;
  CReportDocument mDocument;
  Owned<CParser> mParser;
  CNameTable* mReportNames = nullptr;
  CNameTable* mAccumulatorNames = nullptr;
  Owned<CAccumulator> mSys, mLine, mAdj;
  CRepRuler mColumnRuler, mFullWidthRuler;
  std::string mLineBuffer;
  CRGPart* mCurrentPart = nullptr;
  std::array<bool, kMaxIfDepth> mIfExecuting{}, mIfTaken{};
  std::int16_t mIfDepth = 0;
  std::vector<std::unique_ptr<LoopFrame>> mLoops;  // open loops, innermost last
  std::vector<std::unique_ptr<LoopFrame>> mLoopPool;
  std::int16_t mWidthAdjustment = 0;
  bool mSignedForUser = false;
  std::vector<CCustomControl> mControls;
  bool mInCallback = false;
  std::int16_t mPageHeaderFirst = 0, mPageHeaderLast = 0, mPageSubFirst = 0, mPageSubLast = 0;
  std::int16_t mPageFooterFirst = 0, mPageFooterLast = 0, mPageFooterLines = 0;
  bool mInPageHeader = false, mInPageSub = false, mInPageFooter = false;
  bool mHeadingCallbackRunning = false, mEndCallbackRunning = false;
  std::unique_ptr<CRepRuler> mHeadingRulerCache;
  std::string mHeadingTextCache;
  std::uint32_t mLastAbortCheck = 0;
  bool mInRemark = false;

  // Account and ledger parts: the current Account record over the part's account set and
  // the Ledger record over its ledger set (made at the first account part), the
  // header-only accounts and ledgers they leave out, and the part's working values.
  Owned<CRecord> mAccount, mLedger;
  Owned<CSelection> mHeaderOnlyAccounts, mHeaderOnlyLedgers;
  bool mHeaderOnlyChecked = false;
  std::int32_t mAccountIndex = 0;  // the plain listing's position in the account set
  std::string mAccountDeptFrom, mAccountDeptTo;
  std::uint16_t mPartAccountType = 0;
  bool mBelowAccountLevel = false;
  CBreakTable* mBreakTable = nullptr;
  // The report-level sub-summary chosen by a "Sort" value above 4.
  std::optional<SubSummarySpec> mSortSubSummary;
};

// The interpreter whose Run is under way (the innermost), or null.
CRGTerp* RunningReportInterpreter();
// The script function SetReportColumnWidth's routine (script/builtins/output_hooks.h):
// the running report's column, or false when no report runs.
bool ResizeRunningReportColumn(const std::string& pattern, std::int16_t width);
