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
#include "dialogs/import_chore.h"

class CTextFile;
class CTextScanner;

struct ImportSourceRow {
  std::string number;  // the column's number
  std::string name;    // its name from the line of names, else ""
  std::string text;    // its text in the record shown
};

// The name the map pane shows for an entry of a map of mapTable: Detail field 12 as
// "Detail.Net", a Name field in another table's map as "Name." and its name, a field of a
// detail line above the first preceded by the line's number ("2.Detail.Account").
std::string MapEntryFieldName(const CMapEntry& entry, std::int16_t mapTable);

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

  // The map pane's edits of row n (from 0): the row switched to take its column (on) or a
  // value (off), a further detail line offered when on; true when switching off cleared the
  // key field. Rows n and m swapped, the key field following its entry.
  bool SwitchRow(std::int32_t n, bool on) { return SwitchMapEntry(mMap, std::size_t(n), on); }
  void SwapRows(std::int32_t n, std::int32_t m) { SwapMapEntries(mMap, std::size_t(n), std::size_t(m)); }
  // Whether row n is the key field's (the key field n + 1 or its negative).
  bool IsKeyRow(std::int32_t n) const { return mMap.keyField != 0 && (mMap.keyField == n + 1 || mMap.keyField == -(n + 1)); }

  // The printed description of the map ("Import Map"): the table, each row's column and
  // name with the field it goes into, the file format, a transactions map's rounding
  // tolerance and, but for payments, the options.
  std::string PrintedMap() const;

  bool SkipBadRecords() const { return (mMap.options & kMapSkipBadRecords) != 0; }
  void SetSkipBadRecords(bool skip);

  // Saves the map as the table's map, which the import then reads: the map file's path, ""
  // when it could not be written.
  std::string SaveAsTableMap() const;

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
