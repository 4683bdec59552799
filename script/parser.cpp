// The parser object: operand slots, the first-error rule, the error list, and the start-up
// of gParser and gNameTable.
#include "script/parser.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/string_list.h"
#include "platform/startup_code.h"
#include "platform/tsv_table.h"
#include "script/data/builtin_constants_table.h"
#include "script/fast_paths.h"
#include "script/global_variables.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/name_table_scope.h"

using script_data::kBuiltinConstantsTable;

CParser* gParser = nullptr;

namespace {

std::int16_t sCurrentObjectNumber = 0;

}  // namespace

const std::int16_t& gCurrentObjectNumber = sCurrentObjectNumber;

StObjectNumber::StObjectNumber(std::int16_t number) : mSaved(sCurrentObjectNumber) { sCurrentObjectNumber = number; }
StObjectNumber::~StObjectNumber() { sCurrentObjectNumber = mSaved; }
void ClearCurrentObjectNumber() { sCurrentObjectNumber = 0; }

namespace {

const unsigned char kEmptyName[1] = {0};

// Handed out when no slot is free. Re-armed on every use, so a caller that moved it out or
// converted it in place cannot leave the next caller an empty value.
ScriptValue gErrorOperand;

ScriptValue* ErrorOperand() {
  gErrorOperand.kind = kValueError;
  gErrorOperand.payload.bits = 0;
  gErrorOperand.payload.code = kErrTooComplex;
  return &gErrorOperand;
}

// floor(number + 0.5) as an error code; NaN gives 0, values beyond 16 bits saturate.
ScriptErrorCode RoundedCode(double number) {
  const double rounded = std::floor(number + 0.5);
  if (std::isnan(rounded)) return 0;
  if (rounded <= std::numeric_limits<ScriptErrorCode>::min()) return std::numeric_limits<ScriptErrorCode>::min();
  if (rounded >= std::numeric_limits<ScriptErrorCode>::max()) return std::numeric_limits<ScriptErrorCode>::max();
  return static_cast<ScriptErrorCode>(rounded);
}

// The number truncated to unsigned seconds; NaN and negatives give 0, larger values the
// last representable date.
Date1904 TruncatedDate(double number) {
  if (!(number > 0)) return 0;
  if (number >= 4294967295.0) return std::numeric_limits<Date1904>::max();
  return static_cast<Date1904>(number);
}

AddBuiltinsHook gAddBuiltins = nullptr;
BuiltinNamesHook gBuiltinNames = nullptr;
const ProcessStateReset kResetAddBuiltins([] {
  gAddBuiltins = nullptr;
  gBuiltinNames = nullptr;
});

}  // namespace

CParser::~CParser() {
  ReleaseDownTo(0, false);
  SetErrorList(false, 0);
  mCallee.Clear();
}

CObject* CParser::Clone() {
  auto* copy = new CParser;
  copy->mNames = mNames;
  copy->mOperandFloor = 0;
  copy->mCollectUnknownNames = mCollectUnknownNames;
  copy->mBuildTree = mBuildTree;
  copy->mUseDefaultFormats = mUseDefaultFormats;
  copy->mRawFormats = mRawFormats;
  copy->mCheckOnly = mCheckOnly;
  return copy;
}

bool CParser::MayUseDocument() { return true; }
void CParser::ReportToken(std::int32_t, std::int32_t, std::int32_t) {}
bool CParser::ReadNextLine() { return false; }

void CParser::SetError(ScriptErrorCode code) {
  if (mError != kScriptNoError || code == kScriptNoError) return;
  mError = code;
  mErrorPos = mTokenStart;
}

void CParser::ReleaseOperands() { ReleaseDownTo(mOperandFloor, false); }

void CParser::ReleaseOperandsKeepSelections() { ReleaseDownTo(mOperandFloor, true); }

void CParser::ReleaseDownTo(std::int16_t floor, bool keepSelections) {
  if (floor < 0) floor = 0;
  while (mOperandCount > floor) {
    ScriptValue& slot = mOperands[--mOperandCount];
    if (keepSelections && slot.kind == kValueSelection)
      slot.kind = kValueEmpty;  // handed on: the new holder disposes it
    else if (slot.kind != kValueEmpty)  // the slots an evaluation only counted are empty
      slot.Clear();
  }
}

ScriptValue* CParser::StoreOperand(ScriptValue& value) {
  if (mOperandCount >= kParserOperandSlots) {
    value.Clear();
    SetError(kErrTooComplex);
    return ErrorOperand();
  }
  ScriptValue& slot = mOperands[mOperandCount++];
  value.HandOver(slot);  // the slot takes ownership
  return &slot;
}

bool CParser::MayAccessFiles() { return false; }
ConstStr255Param CParser::ScriptName() { return kEmptyName; }
void CParser::DescribePosition(Str255 buffer) { buffer[0] = 0; }
void CParser::NoteCall(ScriptValue*) {}
void CParser::SetProgressMessage(ConstStr255Param) {}
void CParser::RequestStopTest() {}
ConstStr255Param CParser::GetProgressMessage() { return nullptr; }
bool CParser::IsReservedWord(ConstStr255Param) { return false; }

ScriptValue* CParser::MakeOperand(std::int32_t kind, double number, const char* text) {
  ScriptValue value;
  switch (kind) {
    case kOperandError:
      value.kind = kValueError;
      value.payload.code = RoundedCode(number);
      break;
    case kOperandText:
      // Checked first so that a full parser allocates nothing it would free at once.
      if (mOperandCount >= kParserOperandSlots) break;
      value.kind = kValueText;
      value.payload.handle = text ? NewTextHandle(text) : nullptr;
      break;
    case kOperandNumber:
      value.kind = kValueNumber;
      value.payload.number = number;
      break;
    case kOperandDate:
      value.kind = kValueDate;
      value.payload.date = TruncatedDate(number);
      break;
    case kOperandJump:
      value.kind = kValueJump;
      value.payload.integer = SaturatingInt32(number);
      break;
    default:
      LogMessage("[FAIL]  %s (%s, %d)", "bad operand", "CParser::MakeOperand", __LINE__);
      throw Exception(0, "bad operand");
  }
  return StoreOperand(value);
}

void CParser::SetErrorList(bool on, std::int16_t limit) {
  if (mErrorList) {
    mErrorList->DisposeAll();
    mErrorList = nullptr;
  }
  if (!on) return;
  mErrorList = new CStringList;
  mErrorListLimit = limit;
}

void CParser::ResetForText(const char* text, CNameTable* names) {
  mText = text;
  mPos = 0;
  mToken = 0;
  mTokenOperand = nullptr;
  mError = kScriptNoError;
  mErrorPos = 0;
  // Values of an earlier parse left above the floor (a tree the caller abandoned) are
  // released, never forgotten; a caller that raised the floor keeps its operands.
  ReleaseDownTo(mOperandFloor, false);
  mArgDepth = 0;
  mNames = names;
  mFailingName[0] = 0;
  mExtraMessage[0] = 0;
}

ValueTextModes CParser::Modes() const {
  ValueTextModes modes;
  modes.useDefaultFormats = mUseDefaultFormats;
  modes.rawFormats = mRawFormats;
  modes.failingName = mFailingName[0] ? mFailingName : nullptr;
  return modes;
}

// ---- Start-up ----

CVariable* NewBuiltinConstant(std::size_t row) {
  const TsvTable& rows = kBuiltinConstantsTable;
  Str255 name;
  CToPStr(rows.Cell(row, rows.Column("name")), name);
  CVariable* constant = NewIdentifier(name, kValueConst);
  ScriptValue& value = constant->mValue;
  value.Clear();
  const char* text = rows.Cell(row, rows.Column("value"));
  switch (std::atoi(rows.Cell(row, rows.Column("kind")))) {
    case kValueKeyword:
      value.kind = kValueKeyword;
      value.payload.integer = std::atoi(text);
      break;
    case kValueHandle:
      value.SetHandle(std::strtoull(text, nullptr, 10));
      break;
    default:
      value.SetText(text);
      break;
  }
  return constant;
}

void AddBuiltinConstants(CNameTable* table) {
  for (std::size_t row = 0; row < kBuiltinConstantsTable.rows; ++row) table->Insert(NewBuiltinConstant(row));
}

BV_STARTUP_CODE void SetAddBuiltinsHook(AddBuiltinsHook hook, BuiltinNamesHook names) {
  gAddBuiltins = hook;
  gBuiltinNames = names;
}

void AddBuiltins(CNameTable* table) {
  if (gAddBuiltins)
    gAddBuiltins(table);
  else
    AddBuiltinConstants(table);
}

namespace {

// The day MakeParser ran: the global table's Stmt_Date, whenever the table is filled.
Date1904 sStatementDate = 0;

// The global table's contents, made at its first use: most runs evaluate nothing that
// names a built-in or a global.
void FillGlobalNameTable(CNameTable* table) {
  AddBuiltins(table);
  InstallGlobalVariables(table, sStatementDate);
}

}  // namespace

void MakeParser() {
  DisposeParser();
  // The shells start the formatter before this; started here otherwise, the separators a
  // text's number is read with never depend on whether a number was shown as text before
  // (a whole number's text is written without the formatter).
  StartNumFormatter();
  sStatementDate = DateToday();
  auto* global = new CNameTable(nullptr, "MakeParser:gNameTable");
  // With the fast paths, each built-in is made when a search first asks for its name.
  if (gBuiltinNames && gFastPaths.script)
    global->TakeNamesFrom(gBuiltinNames(sStatementDate));
  else
    global->FillOnFirstUse(&FillGlobalNameTable);
  SetCurrentNameTable(global);
  gParser = new CParser;
  gParser->mOperandFloor = 0;
}

void DisposeParser() {
  if (gParser) gParser->Dispose();
  gParser = nullptr;
  if (gNameTable) gNameTable->DisposeAll();
  SetCurrentNameTable(nullptr);
  ClearCurrentObjectNumber();
}
