// Conditions and loops of a custom report: If, Else If, Else and End If; For Each over the
// records of a table or the items of a list, a numeric range or a file, with End For,
// Break and Continue; the ledger loop functions Name.GetBalance and Name.GetMovement.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "accounting/periods.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "records/ledger.h"
#include "records/loop_sources.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/interp/report_interpreter.h"
#include "reports/interp/report_queued_object.h"
#include "reports/report_device.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/record_fields.h"
#include "script/foreach_iterator.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/value_conversions.h"
#include "selection/selection_specifier.h"
#include "selection/search_expression.h"
#include "selection/selection_operation.h"

namespace {

// Runs the control parts of a report by moving partNumber and mCurrentPart. DoIf keeps the If
// nesting in mIfExecuting and mIfTaken, indexed by mIfDepth. DoForEach pushes a LoopFrame on
// mLoops, fills it and steps to its first item; DoEndFor either goes back to the first body part
// or pops the frame. Frames of table loops then wait in mLoopPool for the next loop with the same
// table and name. Expressions are evaluated against the innermost frame's name table, whose parent
// is the table of the enclosing loop or, outermost, mAccumulatorNames.
constexpr ScriptErrorCode kErrWrongArgumentCount = 6;
constexpr ScriptErrorCode kErrBadPeriod = 28;

// Tables whose records a loop without a search runs over: those with a global selection.
bool HasGlobalSelection(std::int16_t table) {
  switch (table) {
    case kAccountTable: case kDepartmentTable: case kTransactionTable: case kDetailTable: case kNameTable:
    case kProductTable: case kJobTable: case kJobSheetTable: case kAssetTable: case kAssetCatTable:
      return true;
    default:
      return false;
  }
}

// A period argument of a ledger loop function: a number, or a date's period.
bool PeriodArgument(CParser* parser, ParameterArray* args, std::int32_t index, bool budget, std::int16_t& period) {
  const CPeriods* periods = CPeriods::Installed();
  ScriptValue* value = args->values[std::size_t(index)];
  if (!periods) {
    ReportError(parser, kErrBadPeriod);
    return false;
  }
  if (value->kind == kValueDate) {
    period = budget ? periods->DateToPeriodExtended(value->payload.date) : periods->DateToPeriod(value->payload.date, false);
    return true;
  }
  double number = 0;
  if (!NumberArgument(parser, args, index, number)) return false;
  // A fraction is dropped toward zero, so 5.9 means period 5.
  period = std::int16_t(std::trunc(number));
  return true;
}

// Gives 'A' or 'B', or 0 for a missing, empty, unreadable or different argument, lower case
// included. Callers take 0 to mean actual figures rather than a budget.
char BudgetLetter(CParser* parser, ParameterArray* args, std::int32_t index) {
  if (std::int32_t(args->values.size()) <= index) return 0;
  std::string text;
  if (!TextArgument(parser, args, index, text) || text.empty()) return 0;
  return text[0] == 'A' || text[0] == 'B' ? text[0] : 0;
}

// The ledger of the loop a method was called on, after the period check: error 28 for a
// bad period, then 65 when the loop's record is gone.
CLedger* LoopLedger(CParser* parser, bool periodsValid) {
  if (!periodsValid) {
    ReportError(parser, kErrBadPeriod);
    return nullptr;
  }
  auto* ledger = dynamic_cast<CLedger*>(GetLoopControlRecord(parser));
  if (!ledger) ReportError(parser, kErrLoopVariableDestroyed);
  return ledger;
}

// Name.GetBalance(period, [budget]) of a Ledger loop.
void LoopGetBalance(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (args->values.empty()) {
    ReportError(parser, kErrWrongArgumentCount);
    return;
  }
  // Set before the check-only return so that a parse without a run still sees a numeric result. It
  // is also the answer for the quiet returns below, which report no error.
  result->SetNumber(0);
  if (parser->mCheckOnly) return;
  // Read before the period, because a date is turned into a period differently for budgets.
  const char budget = BudgetLetter(parser, args, 1);
  std::int16_t period = 0;
  if (!PeriodArgument(parser, args, 0, budget != 0, period)) return;
  // Not null here: PeriodArgument has already failed if no periods are installed.
  const CPeriods* periods = CPeriods::Installed();
  // Actual balances stop at the current period, so a later one gives today's balance. Budgets may
  // look ahead, but one more than 18 periods past the current period gives 0.
  if (!budget && period > periods->Current()) period = periods->Current();
  if (period < periods->FirstPeriodWithData()) return;
  if (budget && periods->PeriodsBetween(periods->Current(), period) > 18) return;
  CLedger* ledger = LoopLedger(parser, budget || periods->IsValidPeriod(period));
  if (!ledger) return;
  result->SetNumber(budget ? double(ledger->RBudget(period, budget == 'B')) : ledger->RBalance(period));
}

// Name.GetMovement(from, to, [budget]) of a Ledger loop.
void LoopGetMovement(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (args->values.size() < 2) {
    ReportError(parser, kErrWrongArgumentCount);
    return;
  }
  result->SetNumber(0);
  if (parser->mCheckOnly) return;
  const char budget = BudgetLetter(parser, args, 2);
  std::int16_t from = 0, to = 0;
  if (!PeriodArgument(parser, args, 0, budget != 0, from) || !PeriodArgument(parser, args, 1, budget != 0, to)) return;
  const CPeriods* periods = CPeriods::Installed();
  const std::int16_t first = periods->FirstPeriodWithData();
  if (from < first || to < first) return;
  CLedger* ledger = LoopLedger(parser, budget || (periods->IsValidPeriod(from) && periods->IsValidPeriod(to)));
  if (!ledger) return;
  double sum = 0;
  // Both ends are included, and a from later than to gives 0. Stepping goes through AddPeriods,
  // not p + 1, and a result of 0 or less ends the loop. For actuals the sum stops after the
  // current period: if to lies two periods beyond it, those two add nothing.
  for (std::int16_t p = from; p > 0 && p <= to; p = periods->AddPeriods(p, 1)) {
    if (!budget && p > periods->Current()) break;
    sum += budget ? double(ledger->RBudget(p, budget == 'B')) : ledger->RActual(p);
  }
  result->SetNumber(sum);
}

void InsertNamed(CNameTable* names, CIdentifier* identifier, const std::string& name) {
  Str255 pname = {0};
  StringToPStr(name, pname, kMaxIdentifierName);
  identifier->AsVariable()->SetName(pname);
  names->Insert(identifier);
}

}  // namespace

// The state of one open loop. The identifier belongs to the names table, so disposing of the table
// is enough and ident must not be deleted separately. Because names is a plain owning pointer,
// frames are handed around by unique_ptr and must not be copied.
struct CRGTerp::LoopFrame {
  std::string name;
  std::int16_t table = -1;  // -1: a list, range or file loop
  CNameTable* names = nullptr;  // owned, with the loop identifier and the fields
  CForLoopIdent* ident = nullptr;
  std::int32_t firstBodyPart = 0;
  ~LoopFrame() {
    if (names) names->DisposeAll();
  }
  // DoEndFor uses a non-null result to tell a loop over records from one over a list, range or
  // file.
  CRecord* Record() const { return ident ? ident->GetRecord() : nullptr; }
};

// Construction and destruction live here, where the loop frames they own are complete.
CRGTerp::CRGTerp() = default;

CRGTerp::~CRGTerp() {
  // Loop name tables point to outer tables as their parents, so they go before DisposeNames.
  mLoops.clear();
  mLoopPool.clear();
  DisposeNames();
  // Cells may have chosen another number format for later texts.
  if (gNumFormatter) gNumFormatter->mMoneyFormat = 1;
}

// Lists the innermost loop's record first; list, range and file loops are passed over.
std::vector<CRecord*> CRGTerp::OpenLoopRecords() const {
  std::vector<CRecord*> records;
  for (auto it = mLoops.rbegin(); it != mLoops.rend(); ++it)
    if ((*it)->table >= 0 && (*it)->Record()) records.push_back((*it)->Record());
  return records;
}

CNameTable* CRGTerp::InnermostNames() const { return mLoops.empty() ? mAccumulatorNames : mLoops.back()->names; }

// ---- Conditions ----

bool CRGTerp::ConditionValue(const std::string& text) {
  ScriptValue value;
  if (!Evaluate(text, InnermostNames(), value)) {
    // A failed condition counts as false and leaves its error in errorCode and errorText; 1 stands
    // in when the value carries no code of its own.
    errorCode = value.IsError() ? value.payload.code : 1;
    errorText = ParserErrorText(value);
    value.Clear();
    return false;
  }
  ValueToNumber(value);
  // NaN counts as true, while a value that is still not a number after conversion counts as false.
  const bool result = value.kind == kValueNumber && (value.payload.number != 0 || std::isnan(value.payload.number));
  value.Clear();
  return result;
}

void CRGTerp::DoIf(CRGPart& part, bool executing) {
  // True when the levels below the current one are executing. The current level is left out
  // because an Else If replaces that level's own state; an If, which opens a new level, tests it
  // separately.
  bool outer = executing;
  for (std::int16_t d = 0; d < mIfDepth; ++d) outer = outer && mIfExecuting[std::size_t(d)];
  const std::string text = part.SpecText();
  switch (part.partKind) {
    case kPartIf: {
      const bool run = outer && mIfExecuting[std::size_t(mIfDepth)];
      ++mIfDepth;
      if (mIfDepth >= kMaxIfDepth) {
        errorCode = kTerpTooManyIfs;
        // Pinned so that the index stays below kMaxIfDepth after the error.
        mIfDepth = kMaxIfDepth - 1;
      }
      bool value = false;
      // The condition of an If in a skipped branch is not evaluated, so it can neither fail nor
      // have side effects. An empty condition counts as false.
      if (run && !text.empty()) {
        value = ConditionValue(text);
        Trace("Part %d If (%s) = %s", partNumber, text.c_str(), value ? "TRUE" : "FALSE");
      } else {
        Trace("Part %d If (%s) - skipping", partNumber, text.c_str());
      }
      mIfExecuting[std::size_t(mIfDepth)] = value;
      mIfTaken[std::size_t(mIfDepth)] = value;
      break;
    }
    case kPartElseIf: {
      // An Else arrives here as an Else If without text and runs if no earlier branch was taken.
      // For If (false), Else If (true), Else, the second part sets mIfTaken, so the Else is
      // skipped. In a skipped outer branch nothing was taken either, and there outer is what holds
      // the Else back.
      bool candidate = !mIfTaken[std::size_t(mIfDepth)];
      if (outer && candidate && !text.empty()) candidate = ConditionValue(text);
      if (outer) {
        if (!text.empty())
          Trace("Part %d Else If(%s) = %s", partNumber, text.c_str(), candidate ? "TRUE" : "FALSE");
        else
          Trace("Part %d Else - %s", partNumber, candidate ? "resuming execution" : "skipping");
      }
      mIfExecuting[std::size_t(mIfDepth)] = candidate && outer;
      mIfTaken[std::size_t(mIfDepth)] = mIfTaken[std::size_t(mIfDepth)] || mIfExecuting[std::size_t(mIfDepth)];
      break;
    }
    case kPartEndIf: {
      const bool inner = mIfExecuting[std::size_t(mIfDepth)];
      --mIfDepth;
      if (mIfDepth < 0) {
        errorCode = kTerpIfMismatch;
        mIfDepth = 0;
      }
      if (mIfExecuting[std::size_t(mIfDepth)] && !inner) Trace("Part %d End If - resuming execution", partNumber);
      break;
    }
    default:
      return;
  }
  // Each of these parts remembers the depth of its first visit, and a later visit must agree. An
  // If without its End If inside a loop body is caught this way: depth 1 on the first pass, 2 on
  // the second. An error already set is kept.
  if (part.ifDepthSeen == -1)
    part.ifDepthSeen = mIfDepth;
  else if (part.ifDepthSeen != mIfDepth && errorCode == 0)
    errorCode = kTerpIfMismatch;
}

// ---- For Each ----

// The End For matching the For Each whose body starts at from; past the last part when
// there is none. With throughIfs the If parts on the way keep the If nesting right.
std::int32_t CRGTerp::MatchingEndFor(std::int32_t from, bool throughIfs) {
  // Counts the inner loops still open, so an inner End For lowers the level and the first one met
  // at level 0 is the match.
  std::int32_t level = 0;
  for (std::int32_t n = from; n <= PartCount(); ++n) {
    CRGPart& part = Part(n);
    if (part.partKind == kPartForEach) {
      ++level;
    } else if (part.partKind == kPartEndFor) {
      if (level == 0) return n;
      --level;
    } else if (throughIfs && (part.partKind == kPartIf || part.partKind == kPartElseIf || part.partKind == kPartEndIf)) {
      // DoIf names partNumber in its trace, so it is lent the number of the part being passed.
      // Running it with executing false evaluates no condition but still moves mIfDepth. For a
      // Break inside an If, the End If on the way brings the depth from 1 back to 0.
      const std::int32_t saved = partNumber;
      partNumber = n;
      DoIf(part, false);
      partNumber = saved;
    }
  }
  return PartCount() + 1;
}

// Returns an open frame for a table loop, now last in mLoops, or null. A pooled frame is reused
// when table and name agree, ignoring case, which saves building the record and its field names
// again. A nested loop with the same name gets a frame of its own, since the outer one is not in
// the pool while open.
CRGTerp::LoopFrame* CRGTerp::GetLoopSelectionFrame(std::int16_t table, const std::string& name, CNameTable* enclosing) {
  for (auto it = mLoopPool.begin(); it != mLoopPool.end(); ++it) {
    if ((*it)->table != table || strcasecmp((*it)->name.c_str(), name.c_str()) != 0) continue;
    std::unique_ptr<LoopFrame> frame = std::move(*it);
    mLoopPool.erase(it);
    // The same loop name can turn up at another place or depth, so the parent table and body start
    // are set afresh.
    frame->names->mParent = enclosing;
    frame->firstBodyPart = partNumber + 1;
    auto* ident = static_cast<CForLoopSelectionIdent*>(frame->ident);
    // Rewinds the identifier and empties the old selection; without this the new loop would start
    // from the state the last one ended in.
    ident->mNextRecord = 1;
    ident->mRecord->selection->Clear();
    mLoops.push_back(std::move(frame));
    return mLoops.back().get();
  }
  CSelection* selection = NewSelection(table);
  if (!selection) return nullptr;  // no document is open
  auto frame = std::make_unique<LoopFrame>();
  frame->name = name;
  frame->table = table;
  frame->firstBodyPart = partNumber + 1;
  frame->names = new CNameTable(enclosing, "forLoopNames");
  CRecord* record = NewRecordForTable(table);
  record->AttachSelection(selection);
  record->ownsSelection = 1;
  auto* ident = new CForLoopSelectionIdent(record, 0, frame->names);
  frame->ident = ident;
  InsertNamed(frame->names, ident, name);
  Str255 prefix = {0};
  StringToPStr(name, prefix, 31);
  AddRecordFields(frame->names, record, kQualifiedFieldNames, false, prefix);
  // Ledger loops also get two functions, bound to this record and named after the loop: for a loop
  // L they are L.GetBalance and L.GetMovement.
  if (table == kLedgerTable) {
    Str255 method = {0};
    StringToPStr(name + ".GetBalance", method, kMaxIdentifierName);
    frame->names->Insert(NewObjectFunctionVariable(method, &LoopGetBalance, nullptr, record));
    StringToPStr(name + ".GetMovement", method, kMaxIdentifierName);
    frame->names->Insert(NewObjectFunctionVariable(method, &LoopGetMovement, nullptr, record));
  }
  mLoops.push_back(std::move(frame));
  return mLoops.back().get();
}

// Fills the loop's selection from the part's text; false (errorText set) on a failed search.
bool CRGTerp::FillLoopSelection(CRGPart& part, std::int16_t table, LoopFrame& frame, CNameTable* enclosing) {
  CRecord* record = frame.Record();
  CSelection* selection = record->selection;
  std::string search = part.SpecText();
  // Attaches the new selection before disposing of the old one, so the record is not left pointing
  // at a disposed selection.
  const auto takeOver = [&](CSelection* found) {
    record->AttachSelection(found);
    selection->Dispose();
    selection = found;
  };
  if (!search.empty() && search[0] == '=') {
    ScriptValue value;
    if (!Evaluate(search.substr(1), enclosing, value)) {
      errorText = ParserErrorText(value);
      value.Clear();
      return false;
    }
    // A selection of another table does not match here and ends in the error below.
    if (value.kind == kValueSelection && value.payload.selection &&
        value.payload.selection->TableNumber() == table) {
      CSelection* found = value.payload.selection;
      // The loop now owns the selection, so it is taken out of the value, which must not release
      // it as well.
      value.payload.selection = nullptr;
      value.kind = kValueEmpty;
      takeOver(found);
      return true;
    }
    if (!value.IsText()) {
      value.Clear();
      errorText = "The expression does not give a search text or a selection of the loop's table";
      return false;
    }
    // A text result is handled from here on as if it had been typed in the part, so it may itself
    // be a specifier, a bracketed operation or a search. It is copied before the value is cleared.
    search = std::string(value.Text());
    value.Clear();
  }
  if (search.empty() || search[0] == '*') {
    // The records the user is working on: a caller's selection (the payments of a custom
    // bank format, for one) when the run has one for the table.
    const SelectionSpecifierKind kind = search.empty() ? kSpecifierAll : ParseSelectionSpecifier(search);
    if (kind != kNotASpecifier)
      if (CSelection* context = ContextSelectionFor(table, kind)) {
        takeOver(context);
        return true;
      }
    // Without windows or a caller's selection, every record of a table that has a global
    // selection.
    if (HasGlobalSelection(table) && (search.empty() || search == "*" || search == "**" || search == "*FoundOrAll"))
      selection->SelectAll();
    return true;
  }
  if (search[0] == '[') {
    CSelection* found = ApplySelectionOperation(search, nullptr, enclosing);
    // A result for the wrong table is ours to dispose of, as it has not been attached to the
    // record.
    if (!found || found->TableNumber() != table) {
      if (found) found->Dispose();
      errorText = "The selection operation failed";
      return false;
    }
    takeOver(found);
    return true;
  }
  // These names may stand anywhere in the search text, in upper or lower case.
  const bool subRecords = strcasestr(search.c_str(), "Detail.") || strcasestr(search.c_str(), "Build.") ||
                          strcasestr(search.c_str(), "Memo.");
  if (!RunSearchExpression(search.c_str(), selection, subRecords, true, enclosing, false)) {
    errorText = gRelationalFailure.empty() ? "Bad search: " + search : gRelationalFailure;
    return false;
  }
  return true;
}

// Opens the loop at the current part. On success it continues at the first body part; with no
// items it goes to the part after the matching End For.
void CRGTerp::DoForEach() {
  CRGPart& part = *mCurrentPart;
  if (std::int32_t(mLoops.size()) >= kMaxLoopDepth) {
    errorCode = kTerpTooManyLoops;
    return;
  }
  // Taken before the new frame is pushed, so the search or list expression sees the outer loops'
  // names and not the loop being opened.
  CNameTable* enclosing = InnermostNames();
  const std::int16_t table = ForEachToFile(part.loopSource);
  const std::string text = part.SpecText();
  LoopFrame* frame = nullptr;
  if (table >= 0) {
    frame = GetLoopSelectionFrame(table, part.loopName, enclosing);
    if (!frame) {
      errorText = "No document is open";
      errorCode = kTerpBadLoopSearch;
      return;
    }
    if (!FillLoopSelection(part, table, *frame, enclosing)) {
      // A frame whose search failed is destroyed here instead of going back to the pool.
      std::unique_ptr<LoopFrame> failed = std::move(mLoops.back());
      mLoops.pop_back();
      errorCode = kTerpBadLoopSearch;
      return;
    }
    CSelection* selection = frame->Record()->selection;
    const std::int16_t fields[2] = {part.sortField1, part.sortField2};
    // The direction code is 999, plus 1 when descending is chosen.
    const std::uint32_t directions[2] = {std::uint32_t(999 + (part.sortDescending1 ? 1 : 0)),
                                         std::uint32_t(999 + (part.sortDescending2 ? 1 : 0))};
    // A second sort field brings in both fields, the first alone sorts by one, and with neither
    // the selection keeps its order.
    if (part.sortField2 != 0)
      selection->VSortByField(2, fields, directions);
    else if (part.sortField1 != 0)
      selection->VSortByField(1, fields, directions);
    Trace("Part %d For loop: %s selected %d table %d", partNumber, part.loopName.c_str(), selection->Count(), table);
  } else if (table == -1) {
    ScriptValue value;
    if (!text.empty() && text[0] == '=') {
      if (!Evaluate(text.substr(1), enclosing, value)) {
        errorText = ParserErrorText(value);
        value.Clear();
        errorCode = kTerpBadLoopSearch;
        return;
      }
      ValueToText(mParser->Modes(), value, kFormatDefault, 0);
    } else {
      value.SetText(text);
    }
    auto made = std::make_unique<LoopFrame>();
    made->name = part.loopName;
    made->firstBodyPart = partNumber + 1;
    made->names = new CNameTable(enclosing, "forLoopNames");
    const std::string list(value.Text());
    // A prefix test: rfind from position 0 can match only at the start of the text.
    if (list.rfind("file://", 0) == 0 || IsDownloadAddress(list)) {
      made->ident = new CForLoopFileIdent(list.c_str(), 0, made->names);
    } else {
      made->ident = new CForLoopListIdent(value, 0, made->names, (part.partFlags & kPartNoNumericRange) != 0);
    }
    value.Clear();
    InsertNamed(made->names, made->ident, part.loopName);
    mLoops.push_back(std::move(made));
    frame = mLoops.back().get();
  } else {
    // A source code no table has: a damaged file. The run stops with an error, not the process.
    LogMessage("[FAIL]  bad loop source %d (ForEachToFile, %d)", part.loopSource, __LINE__);
    errorText = "The For Each part has an unknown loop source";
    errorCode = kTerpBadLoopSearch;
    return;
  }

  // Steps to the first item; false means there is none, or that an error was met.
  if (frame->ident->Next()) {
    std::string shown;
    frame->ident->GetStringValue(shown);
    Trace("Part %d For loop: %s = %s", partNumber, part.loopName.c_str(), shown.c_str());
    ++partNumber;
    if (partNumber > PartCount()) {
      errorCode = kTerpLoopMismatch;
      return;
    }
    mCurrentPart = &Part(partNumber);
    if (loopRecordHook && frame->Record()) loopRecordHook(mReport, frame->Record(), 0);
    return;
  }
  if (frame->ident->mValue.IsError()) errorCode = frame->ident->mValue.payload.code;
  // Nothing in the body has run, so its If parts need not be followed; they open and close within
  // the part being skipped.
  const std::int32_t match = MatchingEndFor(partNumber + 1, false);
  std::unique_ptr<LoopFrame> done = std::move(mLoops.back());
  mLoops.pop_back();
  ReleaseLoop(std::move(done));
  if (match > PartCount()) {
    if (errorCode == 0) errorCode = kTerpLoopMismatch;
    // Past the last part, as there is no End For to continue after.
    partNumber = PartCount() + 1;
    return;
  }
  partNumber = match + 1;
  mCurrentPart = partNumber <= PartCount() ? &Part(partNumber) : nullptr;
}

// Handles End For, Break and Continue, which belong to the innermost open loop.
void CRGTerp::DoEndFor() {
  CRGPart& part = *mCurrentPart;
  if (mLoops.empty()) {
    errorCode = kTerpLoopMismatch;
    return;
  }
  if (part.partKind == kPartBreak || part.partKind == kPartContinue) {
    // Break and Continue jump to the End For and go on as if it had been reached. The reference
    // part still names the original part, which is how the test below tells a Break apart after
    // partNumber has moved.
    const std::int32_t match = MatchingEndFor(partNumber + 1, true);
    if (match > PartCount()) {
      errorCode = kTerpLoopMismatch;
      return;
    }
    partNumber = match;
  }
  LoopFrame& frame = *mLoops.back();
  CRecord* record = frame.Record();
  if (loopRecordHook && record) loopRecordHook(mReport, record, 0);
  // For records this just looks ahead, so the hook calls around it still get the finished record.
  // Other loops have nothing to protect and move on at once.
  const bool more = record ? !frame.ident->IsLast() : frame.ident->Next();
  if (part.partKind != kPartBreak && more) {
    std::string shown;
    frame.ident->GetStringValue(shown);
    Trace("Part %d Continuing For loop: %s = %s", partNumber, frame.name.c_str(), shown.c_str());
    partNumber = frame.firstBodyPart;
    mCurrentPart = &Part(partNumber);
    if (loopRecordHook && record) loopRecordHook(mReport, record, 1);
    // The actual move to the next record, made after the hook has had the old one.
    if (record && !frame.ident->Next() && frame.ident->mValue.IsError()) errorCode = frame.ident->mValue.payload.code;
    return;
  }
  // Record loops have not moved yet on this path; the others did so in the test above.
  if (record) frame.ident->Next();
  if (frame.ident->mValue.IsError()) errorCode = frame.ident->mValue.payload.code;
  Trace("Part %d End For: %s", partNumber, frame.name.c_str());
  std::unique_ptr<LoopFrame> done = std::move(mLoops.back());
  mLoops.pop_back();
  ReleaseLoop(std::move(done));
  ++partNumber;
  // Null once the loop was the last thing in the report.
  mCurrentPart = partNumber <= PartCount() ? &Part(partNumber) : nullptr;
}

// Takes ownership. Table frames go to the pool with their record and names intact; a list, range
// or file frame is destroyed with the parameter, because its identifier was made from that one
// list.
void CRGTerp::ReleaseLoop(std::unique_ptr<LoopFrame> frame) {
  if (frame->table >= 0) mLoopPool.push_back(std::move(frame));
}

// Closes whatever loops are still open, innermost first, so that their table frames can be reused.
void CRGTerp::ReleaseOpenLoops() {
  while (!mLoops.empty()) {
    std::unique_ptr<LoopFrame> frame = std::move(mLoops.back());
    mLoops.pop_back();
    ReleaseLoop(std::move(frame));
  }
}
