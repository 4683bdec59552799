// CImport: the base of every importer of records from a tab or comma text source. One run
// reads the source line by line through a CTextScanner, builds one record of the
// importer's table per line through the import map (import_map.h) and hands it to the
// subclass's ImportRecord, in two passes: a check pass that writes nothing and collects
// every error with its line number, then, only when the check found none, an import pass
// that writes every line inside one database transaction. A run therefore writes all of
// the source or nothing of it, unless the map asks to "Skip Bad Records": then one import
// pass checks each line just before writing it, writes the good ones and copies the bad
// ones to the rejects file (OnePassRejects).
//
// Within a line the map's entries apply in a fixed order: the source columns (entry n
// takes column n), then the fixed values, the calculated values before the worked-out
// ones, the worked-out ones and the calculated values after them. Calculated values are
// expressions of the file's author: they run without the built-ins that write records or
// reach files, the network or other processes, and see the record being built and the
// columns of the line as "_1" to "_199".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"
#include "import/field_marks.h"
#include "import/import_map.h"
#include "import/import_result.h"
#include "records/privileges.h"  // kImportingPrivilege, which every import needs

class CFileSpec;
class CNameTable;
class CParser;
class CRecord;
class CSelection;
class CTextFile;
class CTextScanner;
struct ScriptValue;

// Whether a run over the map of mapTable is the one pass of "Skip Bad Records". Payments on
// invoices always check first: there the option only keeps the bad lines in the rejects file.
bool OnePassRejects(std::int16_t mapTable, const CMapList& map);
// The same for the table's own map, as the shared import would run it now.
bool TableImportsInOnePass(std::int16_t table);
// Copies a field's value from one record to another of the same table: a long text whole,
// any other field's stored bytes.
void CopyImportedField(CRecord& to, CRecord& from, std::int16_t field);
// Places spec at the rejects file of "Skip Bad Records" in the Documents folder; false when
// there is no such folder.
bool SpecifyRejectsFile(CFileSpec& spec);

// Import messages the base reports itself (string list 138).
constexpr std::int16_t kMsgRecordTooLong = 14;
constexpr std::int16_t kMsgInvalidRecordFormat = 47;
constexpr std::int16_t kMsgDependencyTooComplex = 48;
constexpr std::int16_t kMsgUseValueError = 87;
constexpr std::int16_t kMsgFieldNotImportable = 98;
constexpr std::int16_t kMsgCodeTooLong = 64;
constexpr std::int16_t kMsgCodeHadBlanks = 65;
constexpr std::int16_t kMsgBadNumber = 16;  // "Bad field type (^3)." of a number beyond its field's range
// More errors than this end a run.
constexpr std::int32_t kImportErrorLimit = 1000;
// Column identifiers "_1" to "_199".
constexpr std::int32_t kColumnIdentifiers = 199;

// "Line %d: " and message `message` of list 138 (the message alone for line 0) with the
// alert parameters (ParamText) and the document's spelling, then extra, cut to 255 bytes.
std::string ImportMessageText(std::uint32_t line, std::int16_t message, const std::string& extra = {});

// One import run over one source. The source stays the caller's and must stay open until
// the importer is disposed. Main thread; one run at a time (the column identifiers and
// the message delivery are the run's own, but records are written through the open
// document's session).
class CImport : public CObject {
 public:
  explicit CImport(std::int16_t table);
  ~CImport() override;
  CImport(const CImport&) = delete;
  CImport& operator=(const CImport&) = delete;

  // Loads the table's map (OpenImportMapList), makes the scanner in the map's format over
  // source, then sets up the parser and the column identifiers.
  virtual void OpenSource(CTextFile* source);
  // The record object on a selection of its own and the name table of the calculated
  // values (the record's fields and the columns).
  virtual void SetUpParser();
  // The run (see the header). result receives the counts and sequence numbers; its
  // importAfterCheck says whether the import pass follows a clean check. True when the
  // run ended without errors. Refused (false, one message) without the Importing
  // privilege or on a document that may not be changed.
  virtual bool Run(ImportResult& result);

  // ---- Per line ----
  // Column `column` into the entry's field.
  virtual void MapColumn(std::int32_t column, const CMapEntry& entry);
  // Checks the record built from the line and, in the import pass, writes it; the number
  // of errors reported. The base writes nothing.
  virtual std::int32_t ImportRecord() { return 0; }
  // A fixed value into the entry's field.
  virtual void StashValue(const CMapEntry& entry, ConstStr255Param text);
  // Works out a field from the others; sets dependencyError when it cannot. Nothing here.
  virtual void StashSmart(std::int16_t table, std::int16_t field, std::int16_t line);
  // A calculated entry: false (after message 87) when the expression fails.
  virtual bool EvaluateEntry(const CMapEntry& entry);
  virtual bool StashExpression(std::int16_t table, std::int16_t field, std::int16_t line, const std::string& expression);
  // Cuts a text to what the field holds: a text field (unless flagged long text) to its
  // length less one byte, a two-character code to two bytes; never inside a UTF-8 sequence.
  virtual void FitToField(StringPtr text, std::int16_t table, std::int16_t field);
  // True when the line updates an existing record (the fixed, worked-out and calculated
  // entries then apply only when forced). The base: false.
  virtual bool FindExisting() { return false; }
  // Announces that the table changed.
  virtual void AnnounceChanges();
  // Called at the end of every pass (the key tables of repeated codes are emptied here).
  virtual void EndPass() {}
  // Called when a pass has read its last line (read: no line stopped the reading); an
  // importer that gathers several lines into one record finishes the last one here. The
  // number of errors.
  virtual std::int32_t FinishPass(bool read) {
    (void)read;
    return 0;
  }
  // More errors than this end a pass.
  virtual std::int32_t ErrorLimit() const { return kImportErrorLimit; }

  // ---- Messages ----
  // "Line %d: " and message `message` of list 138 (the message alone for line 0) with the
  // alert parameters and the document's spelling, and extra; delivered by ReportText.
  void ReportError(std::uint32_t line, std::int16_t message, const std::string& extra = {});
  // One message: logged as "[ERROR] " and counted in the result. In a run with a result
  // on a program with windows it also goes, as one line ended by a carriage return, to
  // the error log "Scripted Import Error Log.txt" in the custom Scripts folder, made
  // private to the user at the run's first message.
  virtual void ReportText(const std::string& text);

  // The line of another source each line of this one stands for (the XML import's
  // records): messages name that line instead.
  void SetSourceLines(std::vector<std::uint32_t> lines) { mSourceLines = std::move(lines); }

  // ---- State the subclasses use ----
  std::int16_t Pass() const { return mPass; }
  // Whether the line is checked before it is used: the check pass, or the one pass of Skip
  // Bad Records.
  bool Checking() const { return mPass == 0 || mOnePass; }
  std::uint32_t LineNumber() const { return mLine; }
  CRecord* Record() const { return mRecord.get(); }
  const CMapList& Map() const { return mMap; }
  ImportResult* Result() const { return mResult; }
  // The scanner of the run (null before OpenSource).
  CTextScanner* Scanner() const { return mScanner.get(); }
  // The rejects file of the run ("" when no line was rejected or it could not be made).
  const std::string& RejectsPath() const { return mRejectsPath; }
  // The error log of the run ("" when nothing was reported or it could not be made).
  const std::string& ErrorLogPath() const { return mErrorLogPath; }

 protected:
  // Clears the record and the assigned fields for a new line.
  void ClearRecord();
  // Whether the run may go on: refused (false, one message, the result's error flag set)
  // without the Importing privilege or on a document that may not be changed. Clears the
  // result's counts.
  bool Admit(ImportResult& result);
  // Marks a field of the record as set by the line.
  void NoteAssigned(std::int16_t field) { mAssigned.Mark(field); }
  bool IsAssigned(std::int16_t field) const { return mAssigned.Marked(field); }
  // Builds the record of the current line and imports it; the line's error count.
  virtual std::int32_t ImportLine();
  // With "Skip Bad Records": the source bytes [start, end) of the record whose errors were
  // just counted, which go to the rejects. The base: the current line.
  virtual std::pair<std::uint32_t, std::uint32_t> RejectedSpan() const { return {mLineStart, mLineEnd}; }
  // Counts a bad record as rejected and keeps its bytes (WriteRejected).
  void Reject(std::pair<std::uint32_t, std::uint32_t> span);
  // Evaluates a calculated value into value against the run's name table; false, after
  // message 87 with value cleared and the operands released, when it fails. Otherwise the
  // caller clears value and releases the operands.
  bool EvaluateCalculated(CParser& parser, const std::string& expression, ScriptValue& value);
  // A warning (a code cut or mended, a record another user held): reported only where
  // warnings are shown, in headless runs.
  void ReportWarning(std::int16_t message);
  // A record's code as codes are kept: cut to maximum bytes (warning 64 in the check
  // pass), blanks and the wildcard '@' turned into '_' (warning 65), upper case. The
  // warnings are reported only where they are shown (headless runs).
  void FitCode(StringPtr text, std::size_t maximum);
  // Counts a record just written through selection (created or updated) as the run's last,
  // or reports the write's error; the errors (0 or 1).
  std::int32_t NoteWritten(OSErr error, CSelection& selection, bool created);
  // Writes the line's record as a new record and notes it; the errors.
  std::int32_t WriteNewRecord();
  // Whether the map sets the record's field on every line (a column, or a forced entry).
  bool MapApplies(std::int16_t field) const;
  // Whether an entry may set a field of the record: its own table, a field after the
  // header that the table has.
  bool SettableEntry(const CMapEntry& entry) const;

  std::int16_t mTable;
  std::int16_t mMapTable;  // the table whose map the run reads (mTable but for payments)
  std::int16_t mPass = 0;
  bool mOnePass = false;  // the run is the one import pass of Skip Bad Records
  std::uint32_t mLine = 0;
  std::uint32_t mLineStart = 0, mLineEnd = 0;  // the current line's bytes in the source
  bool mDependencyError = false;
  bool mColumnRefused = false;  // a column of the current line held a number its field cannot
  bool mExisting = false;  // the current line updates an existing record
  std::int32_t mLockedOut = 0;  // records left unchanged because another user held them
  std::uint32_t mLastSequence = 0;
  CTextFile* mSource = nullptr;
  CMapList mMap;
  ImportResult* mResult = nullptr;
  std::unique_ptr<CTextScanner, ObjectDisposer> mScanner;
  std::unique_ptr<CSelection, ObjectDisposer> mSelection;
  std::unique_ptr<CRecord, ObjectDisposer> mRecord;
  CNameTable* mNames = nullptr;  // owned, with its identifiers
  std::unique_ptr<CTextFile, ObjectDisposer> mRejects;
  std::string mRejectsPath;
  bool mRejectsFailed = false;
  std::unique_ptr<CTextFile, ObjectDisposer> mErrorLog;
  std::string mErrorLogPath;
  bool mErrorLogFailed = false;
  CFieldMarks mAssigned;
  std::vector<std::uint32_t> mSourceLines;

 private:
  // One pass over the whole source; false when reading had to stop (a malformed line, too
  // many errors). errors gets the pass's error count.
  bool RunPass(std::int32_t& errors);
  // The passes of Run, between the opening and the closing of its progress and files.
  bool RunPasses(ImportResult& result);
  // Makes the error log (see ReportText); false, logged, when it cannot be made.
  bool OpenErrorLog();
  // With "Skip Bad Records", copies the source bytes [start, end) of a line that failed its
  // check to the rejects file "BV Import Rejected Records.txt" in the Documents folder
  // (private to the user, made at the first rejected line after the line of column names
  // when the format has one). A file that cannot be made keeps no rejects.
  void WriteRejected(std::uint32_t start, std::uint32_t end);
  // A new private text file at spec, replacing any of its name, open for reading and
  // writing; null when it cannot be made.
  static CTextFile* NewPrivateTextFile(const CFileSpec& spec);
  // Appends the source bytes [start, end) to the rejects file.
  void CopyToRejects(std::uint32_t start, std::uint32_t end);
  void DisposeNames();
};
