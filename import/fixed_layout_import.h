// CFixedLayoutImport: the base of the importers that read tab-separated lines in a fixed
// column order instead of through an import map (user records, contact persons, memos,
// recipes). Every line is one record; there is no line of headings, so line 1 is the
// first line of the source, as the map-driven importers count their first data line.
//
// A run checks every line first, reporting each problem as "Line n: ..." (a column that
// does not fit its field or does not parse, and the subclass's checks), and writes only
// when the check found none, inside one database transaction: a source with a bad line
// anywhere changes nothing. A line the scanner cannot read at all (2,000 bytes or more)
// ends the run. Blank lines are passed over and still counted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "import/importer.h"

class CLineScanner;

// Messages of the line reading (string list 138).
constexpr std::int16_t kMsgFieldTooLong = 15;
constexpr std::int16_t kMsgBadFieldType = 16;

// The columns of an importer in order, as record fields. A record that hangs off another
// (a name's contact, an item's recipe row) is led by the code of that parent: its link
// field stands first in fields, and the parent is the record of parentTable whose
// SequenceNumber the link holds, named by its parentCodeField.
struct FixedColumns {
  std::vector<std::int16_t> fields;
  std::int16_t parentTable = -1;
  std::int16_t parentCodeField = -1;
};

class CFixedLayoutImport : public CImport {
 public:
  explicit CFixedLayoutImport(std::int16_t table);
  ~CFixedLayoutImport() override;

  // Takes the source (the caller's, open until the importer goes) and sets up the
  // record and the parser.
  virtual void OpenFixedLayout(CTextFile* source);
  // The check pass, then, when it found no error and the result asks for it, the import
  // pass. True when the run ended without errors.
  bool Run(ImportResult& result) override;
  // The importer's columns (what another source, the XML import, lays out to feed it).
  virtual FixedColumns Columns() const = 0;

 protected:
  // Reads the current line's columns into the record (cleared before); the errors.
  virtual std::int32_t ReadColumns() = 0;
  // Called before each pass and after the import pass wrote every line.
  virtual void BeginPass() {}
  virtual void EndImport() {}
  // The next column into the record's field (upper: upper-cased, blanks and '@' to '_');
  // message 15 or 16 with ^3 the field's name for a column that does not fit or parse.
  // The errors (0 or 1).
  std::int32_t ReadColumn(std::int16_t field, bool upper = false);
  // The next column as text, at most maximum bytes (message 15 beyond); the errors.
  std::int32_t ReadTextColumn(std::string& text, std::int32_t maximum, bool upper, const char* what);
  // Reports message with ^0 and ^1 for the current line.
  void ReportLine(std::int16_t message, const std::string& p0 = {}, const std::string& p1 = {});

  std::unique_ptr<CLineScanner, ObjectDisposer> mLines;

 private:
  // One pass over every line; false when a line could not be read.
  bool RunFixedPass(std::int32_t& errors);
};
