/*
 * Runs an import of mapped text lines into the records of a table. OpenSource must come before
 * Run: it loads the map, the scanner, the record and the names that expressions see. Run then
 * makes a check pass (mPass 0) and a writing pass (mPass 1), or just the writing pass when bad
 * records are skipped. Both go through RunPass, which hands each line to ImportLine and then to
 * ImportRecord. Messages flow through ReportText into the log and the ImportResult, and refused
 * lines can be copied to a rejects file.
 */
#include "import/importer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "documents/document_hooks.h"
#include "foundation/app_flags.h"
#include "foundation/builtin_strings.h"
#include "foundation/byte_order.h"
#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/message_texts.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/progress.h"
#include "records/field_range.h"
#include "records/name.h"
#include "records/privileges.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "import/server_import.h"
#include "records/selection.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "script/value_conversions.h"
#include "selection/record_field_names.h"
#include "storage/file_spec.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/special_folders.h"
#include "storage/text_file.h"
#include "storage/text_scanner.h"
#include "storage/transaction_kinds.h"
#include "storage/x_data_file.h"

namespace {

// Progress message 9, "Importing data…".
constexpr std::int16_t kProgressImporting = 9;
constexpr char kErrorLogName[] = "Scripted Import Error Log.txt";

// "_n": column n of the current line as text, line breaks kept.
class CScannerField : public CVariable {
 public:
  // Holds the scanner and not a value, so one variable serves every line: GetValue reads whichever
  // line is current.
  CScannerField(CTextScanner* scanner, std::int32_t column) : mScanner(scanner), mColumn(column) {}
  void GetValue(ScriptValue& value) override {
    Str255 text;
    mScanner->GetField(mColumn, text, true);
    value.Clear();
    value.SetText(PStrToString(text));
  }
  bool IsAssignable() const override { return false; }

 private:
  CTextScanner* mScanner;
  std::int32_t mColumn;
};

// Cuts a Str255 to at most limit bytes without splitting a UTF-8 sequence.
void CutUTF8(StringPtr text, std::size_t limit) {
  // text[1 + cut] is the first byte to be dropped; while it continues a character, the cut moves
  // back. "abcé" is 5 bytes, so a limit of 4 lands inside "é" and leaves "abc".
  if (text[0] <= limit) return;
  std::size_t cut = limit;
  while (cut > 0 && (text[1 + cut] & 0xC0) == 0x80) --cut;
  text[0] = std::uint8_t(cut);
}

}  // namespace

// Payments are left out, so they go through the check pass even when their map skips bad records.
bool OnePassRejects(std::int16_t mapTable, const CMapList& map) {
  return (map.options & kMapSkipBadRecords) != 0 && mapTable != kPaymentsTable;
}

bool TableImportsInOnePass(std::int16_t table) { return OnePassRejects(table, OpenImportMapList(table, false)); }

bool SpecifyRejectsFile(CFileSpec& spec) {
  return spec.SpecifyInMagicFolderC(kMagicDocuments, kRejectedRecordsFileName, kMagicMayBeNew);
}

CImport::CImport(std::int16_t table) : mTable(table), mMapTable(table) {}

CImport::~CImport() { DisposeNames(); }

// Clearing mNames makes a second call harmless; both SetUpParser and the destructor come here.
void CImport::DisposeNames() {
  if (!mNames) return;
  mNames->DisposeAll();
  mNames = nullptr;
}

// The order matters: the scanner's mode comes from the map, and SetUpParser creates the name table
// that the column variables go into. A format outside the known range is read as tab-separated.
void CImport::OpenSource(CTextFile* source) {
  mMap = OpenImportMapList(mMapTable, false);
  mSource = source;
  mScanner.reset(new CTextScanner);
  mScanner->Init(source);
  mScanner->mode = mMap.format >= kFormatTabs && mMap.format <= kFormatMergeFile ? mMap.format : kFormatTabs;
  SetUpParser();
  for (std::int32_t n = 1; n <= kColumnIdentifiers; ++n) {
    auto* column = new CScannerField(mScanner.get(), n);
    Str255 name;
    StringToPStr("_" + std::to_string(n), name);
    column->SetName(name);
    mNames->Insert(column);
  }
}

// The names are bound to this one record object. ClearRecord empties it for each line and does not
// replace it, so the bindings hold for the whole run.
void CImport::SetUpParser() {
  if (!gNameTable) MakeParser();
  mSelection.reset(NewSelection(mTable));
  mRecord.reset(NewRecordForTable(mTable));
  mRecord->AttachSelection(mSelection.get());
  DisposeNames();
  mNames = new CNameTable(gNameTable, "import");
  AddRecordFields(mNames, mRecord.get(), false);
}

// Returns the number of errors, 0 or 1, for the caller to add up. A failed write leaves the
// counters and the last sequence number as they were.
std::int32_t CImport::NoteWritten(OSErr error, CSelection& selection, bool created) {
  if (error != noErr) {
    ReportError(mLine, 0, "The record could not be written (error " + std::to_string(error) + ").");
    return 1;
  }
  ++(created ? mResult->created : mResult->updated);
  mLastSequence = selection.CurrentSequenceNumber();
  mResult->nextSequence = mLastSequence;
  return 0;
}

std::int32_t CImport::WriteNewRecord() { return NoteWritten(mRecord->Write(), *mSelection, true); }

// True for a field filled from a column, or by another kind of entry that is forced; these are the
// entries that also apply to an existing record.
bool CImport::MapApplies(std::int16_t field) const {
  const CMapEntry* entry = mMap.Find(mTable, field);
  return entry && (entry->kind == kMapFromColumn || entry->force != 0);
}

bool CImport::SettableEntry(const CMapEntry& entry) const {
  if (entry.table != mTable || entry.line != 0) return false;
  return entry.field >= kRecordHeaderFields && entry.field < mRecord->Table()->fieldCount;
}

bool CImport::Run(ImportResult& result) {
  mResult = &result;
  mErrorLog.reset();
  mErrorLogPath.clear();
  mErrorLogFailed = false;
  // One bar over both passes; an operation that has a progress window open already keeps
  // it, and its bar moves.
  std::uint32_t total = 0;
  if (mSource) mSource->GetEOF(&total);
  // With both passes asked for, a source of 1000 bytes gives a bar of 2000; a check alone gives
  // 1000.
  StartProgress(kProgressImporting, std::int32_t(total * (result.importAfterCheck ? 2u : 1u)), 0);
  const bool ran = RunPasses(result);
  EndProgress();
  // Both files are let go here, on success and on failure, while mErrorLogPath stays set for a
  // caller to read.
  mRejects.reset();
  mErrorLog.reset();
  return ran;
}

// mResult is set first because ReportText counts a refusal's message in it. Each refusal also sets
// the reserved flag and returns before a line is read.
bool CImport::Admit(ImportResult& result) {
  mResult = &result;
  result.tooManyErrors = 0;
  result.reserved = 0;
  result.created = 0;
  result.updated = 0;
  result.rejected = 0;
  if (!RecordPrivilegeCheck(kImportingPrivilege, true)) {
    Str255 text;
    GetAutomationErrorText(text, 510);
    ReportText(PStrToString(text));
    result.reserved = 1;
    return false;
  }
  if (DocumentHooks().IsReadOnly()) {
    ReportText("Can't import into a file that has been opened as Read-Only.");
    result.reserved = 1;
    return false;
  }
  return true;
}

// Returns true for a clean check alone, or for an import that was read to its end without errors.
bool CImport::RunPasses(ImportResult& result) {
  if (!Admit(result)) return false;
  // Taken before a record is written, so that the range of new numbers can be told afterwards.
  const std::uint32_t firstNew = mSelection->NextSequenceNumber();
  std::int32_t errors = 0;
  // Skip Bad Records imports in one pass; a run asked only to check still only checks.
  mOnePass = result.importAfterCheck && OnePassRejects(mMapTable, mMap);
  if (!mOnePass) {
    mPass = 0;
    const bool checked = RunPass(errors);
    mRejects.reset();
    // A single error in the check ends the run here, before the writing pass.
    if (!checked || errors > 0) {
      result.reserved = 1;
      return false;
    }
    if (!result.importAfterCheck) return true;
  }
  mPass = 1;
  bool read = false;
  {
    // The block ends the transaction before the sequence number is read and the change is
    // announced.
    StSessionTransaction transaction(kTransImportInformation);
    read = RunPass(errors);
  }
  const std::uint32_t next = mSelection->NextSequenceNumber();
  // If the table's next number was 100 and three records were added, the result holds 100 and 103.
  // If records were just updated, the number has not moved and nextSequence keeps the last record
  // written.
  if (next > firstNew) {
    result.firstNewSequence = firstNew;
    result.nextSequence = next;
  }
  // This depends on the counts and not on success, so a run that stopped after writing some
  // records still announces them.
  if (result.created + result.updated > 0) AnnounceChanges();
  return read && errors == 0;
}

// Rewinds first, because both passes read the same source from its start. Returns false when
// reading stopped early; bad lines alone are told through errors.
bool CImport::RunPass(std::int32_t& errors) {
  errors = 0;
  mScanner->Rewind();
  mLine = 0;
  std::uint32_t total = 0;
  mSource->GetEOF(&total);
  bool read = true;
  // Bad lines go to the rejects in the pass that decides about them: the one pass, or the
  // check pass of an importer that always checks first.
  const bool skipping = (mMap.options & kMapSkipBadRecords) != 0;
  const bool rejecting = skipping && (mOnePass ? mPass == 1 : mPass == 0);
  while (!mScanner->AtEnd()) {
    // The positions before and after NextLine bracket the line's bytes, which lets a rejected line
    // be copied from the source unchanged.
    mLineStart = mScanner->nextLinePos;
    mScanner->NextLine();
    mLineEnd = mScanner->nextLinePos;
    ++mLine;
    // A malformed line stops the reading: nothing after it can be trusted to be split right.
    if (mScanner->status == kQuoteOpenAtEnd || mScanner->status == kLineCut) {
      ReportError(mLine, mScanner->status == kLineCut ? kMsgRecordTooLong : kMsgInvalidRecordFormat);
      if (rejecting) Reject({mLineStart, mLineEnd});
      ++errors;
      read = false;
      break;
    }
    if (gProgress) {
      // The second pass continues where the first ended: at byte 250 of a 1000-byte source it
      // shows 1250.
      gProgress->SetValue(std::int32_t(mPass * total + mScanner->nextLinePos));
      // Stop ends the reading; the run then reports failure.
      if (gProgress->mStop) {
        read = false;
        break;
      }
    }
    const std::int32_t lineErrors = ImportLine();
    if (lineErrors != 0 && rejecting) Reject(RejectedSpan());
    errors += lineErrors;
    // Skipping bad records has no error limit.
    if (!skipping && errors > ErrorLimit()) {
      mResult->tooManyErrors = 1;
      read = false;
      break;
    }
  }
  // The last record of an importer that gathers lines is finished here.
  const std::int32_t lastErrors = FinishPass(read);
  if (lastErrors != 0 && rejecting) Reject(RejectedSpan());
  errors += lastErrors;
  EndPass();
  return read;
}

// Fills the record in stages: columns, fixed values, calculations before, worked-out fields,
// calculations after. Each stage can use what the earlier ones put in the record, so their order
// must stay. ImportRecord is called in both passes when the line has no error, so it has to look
// at mPass before writing.
std::int32_t CImport::ImportLine() {
  ClearRecord();
  const std::vector<CMapEntry>& entries = mMap.entries;
  mColumnRefused = false;
  // An entry's place in the map is its column number: entries[0] reads column 1. An entry of
  // another kind still takes up its number.
  for (std::size_t n = 0; n < entries.size(); ++n)
    if (entries[n].kind == kMapFromColumn) MapColumn(std::int32_t(n + 1), entries[n]);
  // Tested after the loop, so every bad number on the line is reported, though the line counts as
  // one error.
  if (mColumnRefused) return 1;
  mExisting = FindExisting();
  // A new record takes all entries; an existing one keeps its values except where the entry is
  // forced. Columns do not pass through this test.
  auto applies = [this](const CMapEntry& entry) { return !mExisting || entry.force != 0; };
  for (const CMapEntry& entry : entries) {
    if (entry.kind != kMapFixedValue) continue;
    Str255 text = {0};
    if (entry.text) StringToPStr(*entry.text, text);
    FitToField(text, entry.table, entry.field);
    if (applies(entry)) StashValue(entry, text);
  }
  std::int32_t lineErrors = 0;
  for (const CMapEntry& entry : entries)
    if (entry.kind == kMapCalculatedBefore && applies(entry) && !EvaluateEntry(entry)) ++lineErrors;
  for (const CMapEntry& entry : entries) {
    // Reset for each entry, so that one failure is not reported again for the entries after it.
    mDependencyError = false;
    if (entry.kind == kMapWorkItOut && applies(entry)) StashSmart(entry.table, entry.field, entry.line);
    if (mDependencyError) {
      ReportError(mLine, kMsgDependencyTooComplex);
      ++lineErrors;
    }
  }
  for (const CMapEntry& entry : entries)
    if (entry.kind == kMapCalculatedAfter && applies(entry) && !EvaluateEntry(entry)) ++lineErrors;
  if (lineErrors == 0) lineErrors = ImportRecord();
  return lineErrors;
}

// The line is counted even when the rejects file cannot be created or written.
void CImport::Reject(std::pair<std::uint32_t, std::uint32_t> span) {
  ++mResult->rejected;
  WriteRejected(span.first, span.second);
}

// The file is created at the first rejected line, so a run without rejects leaves any earlier file
// alone. One failure to create it sets mRejectsFailed, and later lines do not try again.
void CImport::WriteRejected(std::uint32_t start, std::uint32_t end) {
  if (end <= start || mRejectsFailed) return;
  if (!mRejects) {
    CFileSpec spec;
    const bool placed = SpecifyRejectsFile(spec);
    mRejects.reset(placed ? NewPrivateTextFile(spec) : nullptr);
    if (!mRejects) {
      mRejectsFailed = true;
      return;
    }
    mRejectsPath = spec.GetPathString();
    // The line of column names goes first, so that the rejects can be imported again.
    if (mMap.format == kFormatTabsWithNames || mMap.format == kFormatMergeFile) {
      std::uint32_t length = 0;
      mSource->GetEOF(&length);
      std::string head(std::min<std::uint32_t>(length, kTextScannerLineMax), '\0');
      mSource->SetMark(0, 0);
      if (!head.empty()) mSource->ReadSome(head.data(), std::uint32_t(head.size()));
      const std::size_t lineEnd = head.find(char(mScanner->delimiter));
      // If no line end is found within the bytes read, no line of names is written.
      if (lineEnd != std::string::npos) {
        head.resize(lineEnd + 1);
        if (head.back() == '\r' && length > lineEnd + 1) head += '\n';
        mRejects->WriteSome(head.data(), std::uint32_t(head.size()));
      }
    }
  }
  CopyToRejects(start, end);
}

// Returns an open file, or null after disposing of it when a step fails. The mode is set before
// creation so that the file starts out readable and writable by its owner alone. An existing file
// of that name is replaced.
CTextFile* CImport::NewPrivateTextFile(const CFileSpec& spec) {
  auto* file = new CTextFile;
  file->Init();
  file->createMode = 0600;
  if (file->SetPath(spec.GetPathString().c_str()) != noErr ||
      file->CreateReplacing(kCreatorCode, MakeFourCharCode("TEXT"), false) != noErr ||
      file->Open(GENERIC_READ | GENERIC_WRITE) != noErr) {
    file->Dispose();
    return nullptr;
  }
  return file;
}

// mErrorLogFailed keeps ReportText from trying again for every message of the run.
bool CImport::OpenErrorLog() {
  CFileSpec spec;
  const bool placed = spec.SpecifyInMagicFolderC(kMagicCustomScripts, kErrorLogName, kMagicMayBeNew);
  mErrorLog.reset(placed ? NewPrivateTextFile(spec) : nullptr);
  if (!mErrorLog) {
    LogMessage("[ERROR] Failed to create import error log at: %s", spec.GetPathString().c_str());
    mErrorLogFailed = true;
    return false;
  }
  mErrorLogPath = spec.GetPathString();
  return true;
}

// Example: in "A\\r\\nB\\r\\n", split at the CR, the second line's span is "\\nB\\r", which is
// written as "B\\r\\n". If the source cannot be read there, the line is left out.
void CImport::CopyToRejects(std::uint32_t start, std::uint32_t end) {
  std::string bytes(end - start, '\0');
  if (mSource->SetMark(start, 0) != noErr || mSource->ReadSome(bytes.data(), end - start) != noErr) return;
  // The line feed of the previous line's CR LF belongs at the end of this one.
  if (!bytes.empty() && bytes.front() == '\n') bytes = bytes.substr(1) + '\n';
  mRejects->WriteSome(bytes.data(), std::uint32_t(bytes.size()));
}

void CImport::ClearRecord() {
  mRecord->Clear();
  mAssigned.Clear();
}

// Long texts go straight into the record; other fields are cut to size, checked for range and
// stashed. NoteAssigned is reached when the value was accepted.
void CImport::MapColumn(std::int32_t column, const CMapEntry& entry) {
  if (!SettableEntry(entry)) return;
  const FieldDescriptor& field = mRecord->Field(entry.field);
  if (field.IsLongText()) {
    char bytes[kLongFieldMax + 1];
    std::int32_t length = 0;
    mScanner->GetLongField(column, bytes, &length);
    mRecord->SetLongText(entry.field, bytes, std::int16_t(length));
  } else {
    Str255 text;
    mScanner->GetField(column, text, (field.flags & kFieldMultiLine) != 0);
    FitToField(text, entry.table, entry.field);
    // For instance, 70000 kept in 16 bits would become 4464.
    if (!FieldRangeHolds(field, text)) {
      // The field would keep only the number's low bits: the line is refused instead.
      ParamText(nullptr, nullptr, nullptr, field.name);
      ReportError(mLine, kMsgBadNumber);
      mColumnRefused = true;
      return;
    }
    mRecord->Stash(entry.field, text);
  }
  NoteAssigned(entry.field);
}

// Adds to the result's message count but not to the line's errors, so a warning does not refuse
// the line or stop the run.
void CImport::ReportWarning(std::int16_t message) {
  if (HeadlessFlag) ReportError(mLine, message);
}

void CopyImportedField(CRecord& to, CRecord& from, std::int16_t field) {
  if (to.Field(field).IsLongText()) {
    to.SetTextFromString(field, from.GetFieldString(field), kLongTextMax);
    return;
  }
  unsigned char bytes[kLongTextChunk + 1] = {};
  from.GetRawField(field, bytes);
  to.SetField(field, bytes);
}

// Cuts the code, replaces blanks and '@', then raises it to capitals: "ab c@d" with a maximum of 5
// becomes "AB_C_". The length message is limited to the check pass, so two passes do not give it
// twice.
void CImport::FitCode(StringPtr text, std::size_t maximum) {
  std::string code = PStrToString(text);
  if (code.size() > maximum) {
    code = CutUTF8(code, maximum);
    if (mPass == 0 && HeadlessFlag) ReportError(mLine, kMsgCodeTooLong);
  }
  bool changed = false;
  for (char& c : code)
    if (c == ' ' || c == '@') {
      c = '_';
      changed = true;
    }
  if (changed && HeadlessFlag) ReportError(mLine, kMsgCodeHadBlanks);
  StringToPStr(code, text);
  PStrToUpper(text);
}

void CImport::StashValue(const CMapEntry& entry, ConstStr255Param text) {
  if (!SettableEntry(entry)) return;
  mRecord->Stash(entry.field, text);
  NoteAssigned(entry.field);
}

// Does nothing at this level, so a worked-out entry leaves its field as it was.
void CImport::StashSmart(std::int16_t, std::int16_t, std::int16_t) {}

bool CImport::EvaluateEntry(const CMapEntry& entry) {
  return StashExpression(entry.table, entry.field, entry.line, entry.text.value_or(std::string()));
}

// An expression for a field that cannot be set is still evaluated; its value is dropped and the
// result is true.
bool CImport::StashExpression(std::int16_t table, std::int16_t field, std::int16_t line, const std::string& expression) {
  SavedFlagRestorer noSideEffects;
  CParser parser;
  ScriptValue value;
  if (!EvaluateCalculated(parser, expression, value)) return false;
  const CMapEntry entry{table, field, line, kMapCalculatedBefore, 0, std::nullopt};
  if (SettableEntry(entry)) {
    // A number for a double field is stored as its 8 bytes, which keeps the precision that a trip
    // through text could lose.
    if (mRecord->Field(field).type == kDoubleField && value.kind == kValueNumber) {
      unsigned char bytes[8];
      WriteLittle64(bytes, std::bit_cast<std::uint64_t>(value.payload.number));
      mRecord->SetField(field, bytes);
    } else {
      ValueToText(parser.Modes(), value, kFormatDefault, 0);
      Str255 text;
      StringToPStr(value.IsText() ? std::string(value.Text()) : std::string(), text);
      FitToField(text, table, field);
      mRecord->Stash(field, text);
    }
    NoteAssigned(field);
  }
  value.Clear();
  parser.ReleaseOperands();
  return true;
}

// An expression that parses but yields an error value fails too. The message is given and the
// operands released here, so callers just count the error.
bool CImport::EvaluateCalculated(CParser& parser, const std::string& expression, ScriptValue& value) {
  const bool parsed = parser.ParseExpression(expression.c_str(), value, mNames);
  if (parsed && !value.IsError()) return true;
  value.Clear();
  parser.ReleaseOperands();
  ReportError(mLine, kMsgUseValueError);
  return false;
}

// A text field of length 32 takes 31 bytes, because its first byte holds the length. Long texts,
// other types and unknown tables or fields are left alone.
void CImport::FitToField(StringPtr text, std::int16_t table, std::int16_t field) {
  const TableDescriptor* descriptor = SchemaTable(table);
  if (!descriptor || field < 0 || field >= descriptor->fieldCount) return;
  const FieldDescriptor& def = descriptor->fields[field];
  if (def.type == kTextField && (def.flags & kFieldLongText) == 0 && def.length > 1)
    CutUTF8(text, std::size_t(def.length - 1));
  else if (def.type == kTwoCharField)
    CutUTF8(text, 2);
}

// The table-changed announcement (1001) for the whole table (end -1).
void CImport::AnnounceChanges() { NameServices().NotifyTablesChanged(1001, mTable, -1); }

std::string ImportMessageText(std::uint32_t line, std::int16_t message, const std::string& extra) {
  Str255 text;
  GetIndString(text, kImportErrorList, message);
  std::string composed = PStrToString(text);
  if (line != 0) composed = "Line " + std::to_string(line) + ": " + composed;
  Str255 localised;
  StringToPStr(composed, localised);
  LocaliseSpelling(localised);
  composed = PStrToString(localised) + extra;
  StringToPStr(composed, localised);
  return PStrToString(localised);
}

void CImport::ReportError(std::uint32_t line, std::int16_t message, const std::string& extra) {
  if (line > 0 && line <= mSourceLines.size()) line = mSourceLines[line - 1];
  ReportText(ImportMessageText(line, message, extra));
}

// The message is logged in every case: the shared import operation answers a failed
// import with what the run logged.
void CImport::ReportText(const std::string& text) {
  LogMessage("[ERROR] %s", text.c_str());
  // Without a result, as before a run, the message goes to the log alone.
  if (!mResult) return;
  // The log file is opened at the first message, and not at all in headless runs. The message is
  // counted even if the file could not be opened.
  if (!HeadlessFlag && !mErrorLog && !mErrorLogFailed) OpenErrorLog();
  if (mErrorLog) {
    const std::string line = text + '\r';
    mErrorLog->WriteSome(line.data(), std::uint32_t(line.size()));
  }
  ++mResult->errors;
}
