// Tab-separated text exports: the line and value rules every record export shares, the
// generic export of every field of a selection (ExportSelectionAsText), and the common run
// of the table exports (names, products, jobs, accounts, transactions ...), which write
// their own columns through RunTableExport.
//
// File format: values separated by one TAB, no quoting; each line ends in CR LF (LF alone
// when the file is switched to LF line ends). Inside a value CR becomes VT (0x0B), LF is
// dropped and TAB becomes a blank, so a value can never split a record or shift a column.
// Text is written as the records hold it (UTF-8).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/types.h"

class CRecord;
class CSelection;
class CTextFile;

// Result of an export stopped by the user.
constexpr OSErr kExportStopped = -128;
// Selections larger than this show progress (with its Stop button) while they export.
constexpr std::int32_t kExportProgressThreshold = 3000;
// Progress message "Exporting data…".
constexpr std::int16_t kExportingProgressMessage = 10;

// While one lives, the exports run are interactive (the user chose the file, e.g. a list
// window's File > Export): they show progress, with Stop, whatever their size.
class StInteractiveExport {
 public:
  StInteractiveExport();
  ~StInteractiveExport();
  StInteractiveExport(const StInteractiveExport&) = delete;
  StInteractiveExport& operator=(const StInteractiveExport&) = delete;
};

// One line of an export, built value by value: each value is cleaned (CR to VT, LF
// dropped, TAB to blank) and followed by a TAB.
class CExportLine {
 public:
  void Add(std::string_view value);
  // The line as written: with its final TAB (the generic export), or without it.
  const std::string& WithFinalTab() const { return mText; }
  std::string WithoutFinalTab() const;

 private:
  std::string mText;
};

// Values of a loaded record as the exports write them: the field's text form; the text
// stored in a text field (long texts in full, up to 1,020 bytes); a number through a
// printf format of one double.
std::string FieldDisplayText(CRecord& record, std::int16_t field);
std::string StoredFieldText(CRecord& record, std::int16_t field);
std::string PrintedNumber(const char* format, double value);

// What an export may show of a field's value: the secret fields of the Login table (its
// password hash and privilege set) are left empty unless the caller may read them, and a
// name's card number keeps only its last four characters, the rest masked with "*".
void MaskSecretValue(std::int16_t table, std::int16_t field, std::string& value);

// The generic export's value of one field of the record loaded in its selection, by the
// field's type; false when the field gives no value at all (FREE, binary fields), which
// then adds neither a value nor a TAB.
bool GenericFieldValue(CRecord& record, std::int16_t field, std::string& value);

// The column headings of a table: every field name but the fourth (FREE), each followed
// by a TAB.
std::string ColumnHeadingsLine(std::int16_t table);

// Writes records start .. start + limit - 1 of the selection (start below 0 counts as 0,
// limit below 0 as 0, the range cut at the selection's end) to the file, one line per
// record with every field in field order, no header. The file is opened for writing when
// closed, emptied, and closed on return. A document on a server first offers the export to
// the server. Returns 0, or the first write error, after which the file is deleted (the
// caller still owns the object). Records that cannot be loaded give no line.
OSErr ExportSelectionAsText(CSelection& selection, CTextFile& file, std::int32_t start, std::int32_t limit);

// ---- The common run of the table exports ----

// The layout of one table export.
struct TableExportLayout {
  std::vector<std::string> header;  // the header line's names; empty: no header line
  bool sortByFirstKey = true;       // otherwise the selection's own order
  bool offerToServer = true;        // first offer the export to the server (SpooledTableExport)
  std::uint32_t serverFlags = 0;    // the flags of that request
};
// Appends the lines of one loaded record (none, one or several) to lines.
using RecordLinesWriter = std::function<void(CRecord& record, std::vector<CExportLine>& lines)>;

// Runs a table export: no file (an interactive export, which has no file dialog in this
// program) ends with kExportStopped and nothing written; otherwise the server is offered
// the export, the file is opened when closed and emptied, the selection sorted by its first
// key when the layout says so, the header written, then each record's lines. Progress shows
// for large selections, on a server and for interactive exports; Stop ends the run with kExportStopped. The file is closed on
// return. 0, kExportStopped, or the first write error (the lines before it stay).
OSErr RunTableExport(CSelection& selection, CTextFile* file, const TableExportLayout& layout,
                     const RecordLinesWriter& writeRecord);
