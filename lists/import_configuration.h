// What the import configuration window shows and edits: a text source read record by record
// in the chosen file format (its columns, their names when the format has a line of names, and
// their texts in the record shown) beside the import map of the table (the field each column
// goes into, or the value used instead), with the map's format and Skip Bad Records. The map
// is the table's own map (import/import_map.h) and is saved as it on OK. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "import/import_map.h"
#include "lists/import_chore.h"

class CTextFile;
class CTextScanner;

struct ImportSourceRow {
  std::string number;  // the column's number
  std::string name;    // its name from the line of names, else ""
  std::string text;    // its text in the record shown
};

struct ImportMapRow {
  bool takesColumn = false;  // the row's column goes into the field
  std::string field;         // the destination field's name ("" for a column not imported)
  std::string value;         // the value used instead of a column ("Work it out", a fixed value, a calculation)
};

class ImportConfiguration {
 public:
  // The source is read from its start with the table's map (an empty source reads no record).
  ImportConfiguration(std::int16_t table, ImportChoreSource source);
  ~ImportConfiguration();
  ImportConfiguration(const ImportConfiguration&) = delete;
  ImportConfiguration& operator=(const ImportConfiguration&) = delete;

  std::int16_t Table() const { return mTable; }
  const ImportChoreSource& Source() const { return mSource; }
  CMapList& Map() { return mMap; }
  const CMapList& Map() const { return mMap; }

  // The file format (1 tabs, 2 tabs with names, 3 commas, 4 merge file): the map takes it, the
  // source is read again from its first record, and the map gets entries that import nothing
  // until it is as long as the record has columns.
  void SetFormat(std::int16_t format);
  std::int16_t Format() const { return mMap.format; }
  // The next and previous records; false at the last or the first.
  bool Next();
  bool Previous();
  bool AtFirst() const;
  bool AtLast() const;
  // The record shown, counted from 1.
  std::int32_t RecordNumber() const;
  // Whether the record shown has another number of columns than the first.
  bool ColumnsDiffer() const { return mColumns != mFirstColumns; }

  // The rows of both panes, as long as the longer of the record's columns and the map.
  std::vector<ImportSourceRow> SourceRows() const;
  std::vector<ImportMapRow> MapRows() const;

  // Loads a map file in place of the map: 0, after which the map is completed with the
  // missing defaults and the source read again in its format; kMapOtherTable for a map of
  // another table, or the file's error, the map left as it was.
  OSErr LoadMapFile(const std::string& path);
  // A fresh default map in place of the map, the source read again in its format.
  void LoadDefaultMap();
  // Writes the map, in the format chosen, as a map file at path: 0 or the file's error.
  OSErr SaveMapFile(const std::string& path) const { return WriteImportMap(mMap, path); }

  bool SkipBadRecords() const { return (mMap.options & kMapSkipBadRecords) != 0; }
  void SetSkipBadRecords(bool skip);

  // Saves the map as the table's map, which the import then reads; false when it could not
  // be written.
  bool SaveAsTableMap() const;

 private:
  void ReadFirst();
  void NoteColumns();
  std::int32_t RowCount() const;

  std::int16_t mTable;
  ImportChoreSource mSource;
  CMapList mMap;
  std::unique_ptr<CTextFile, ObjectDisposer> mFile;
  std::unique_ptr<CTextScanner, ObjectDisposer> mScanner;
  std::vector<std::string> mNames;
  std::int32_t mColumns = 0, mFirstColumns = 0;
};
