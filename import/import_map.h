// Import maps: for one table, which field each column of a tab or comma text source goes
// into, which fields get a fixed, calculated or worked-out value, the file format and the
// import options; the built-in default map of each importable table (data/
// default_import_maps.tsv) and the import map file that keeps a map between runs.
//
// Import map file ('IMPO', extension ".impo"): a resource map of the data file (CXDataFile),
// every number big-endian and written as 16 bits:
//
//   resource  id       content
//   'VERS'    0        version (1)
//   'MHDR'    0        entry count, options, format, table, rounding tolerance (low byte),
//                      key field (low byte, signed)
//   'MENT'    1..count table, field, detail line, kind, text (length byte and UTF-8 bytes;
//                      length 0 = none), force (low byte)
//
// The older flat layout (a file without a resource map), little-endian:
//
//   offset  size  meaning
//   0       2     entry count
//   2       2     options
//   4       2     format
//   6       2     table
//   8       1     rounding tolerance
//   9       1     key field (signed)
//   10      6     not read
//   16      ...   per entry: table, field, detail line, kind (2 bytes each), text length
//                 (1), text bytes; force 0
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/types.h"

// Entry kinds.
constexpr std::int16_t kMapFromColumn = 1;
constexpr std::int16_t kMapFixedValue = 0;
constexpr std::int16_t kMapWorkItOut = -1;
constexpr std::int16_t kMapNotImported = -2;
constexpr std::int16_t kMapCalculatedBefore = -3;
constexpr std::int16_t kMapCalculatedAfter = -4;

// Options bits.
constexpr std::uint16_t kMapCheckInvoiceNumbers = 0x01;
constexpr std::uint16_t kMapCreateNames = 0x02;
constexpr std::uint16_t kMapReceiptsNegative = 0x04;
constexpr std::uint16_t kMapPaymentsNegative = 0x08;
constexpr std::uint16_t kMapUpdateIfExists = 0x10;
constexpr std::uint16_t kMapCreateJobs = 0x20;
constexpr std::uint16_t kMapPricesInclusive = 0x40;
constexpr std::uint16_t kMapImportAsResources = 0x80;
constexpr std::uint16_t kMapSkipBadRecords = 0x100;

// File formats (the scanner modes of storage/text_scanner.h).
constexpr std::int16_t kFormatTabs = 1;
constexpr std::int16_t kFormatTabsWithNames = 2;
constexpr std::int16_t kFormatCommas = 3;
constexpr std::int16_t kFormatMergeFile = 4;

// Results of LoadImportMap besides 0 and file errors.
constexpr OSErr kMapOtherTable = 1;      // the file's map is for another table, or an entry is missing
constexpr OSErr kMapNewerVersion = -7;   // a map file version this program cannot read
constexpr OSErr kMapDamaged = -39;       // the file ends inside the map

constexpr std::int16_t kImportMapVersion = 1;
constexpr FourCharCode kImportMapFileType = MakeFourCharCode("IMPO");

// One row of a map.
struct CMapEntry {
  std::int16_t table = 0;
  std::int16_t field = 0;
  std::int16_t line = 0;     // 0 the record itself, n >= 1 detail line n
  std::int16_t kind = kMapFromColumn;
  std::uint8_t force = 0;    // also set when an existing record is updated
  std::optional<std::string> text;  // fixed value or expression, at most 255 bytes

  bool operator==(const CMapEntry&) const = default;
};

// A map: its entries in column order (entry n stands for source column n whatever its
// kind) and its header.
struct CMapList {
  std::vector<CMapEntry> entries;
  std::uint16_t options = 0;
  std::int16_t format = 0;
  std::int16_t table = 0;
  std::uint8_t roundingTolerance = 0;
  std::int8_t keyField = 0;

  // The first entry for the table and field, or null.
  const CMapEntry* Find(std::int16_t table, std::int16_t field) const;
  bool operator==(const CMapList&) const = default;
};

// One row of a default map, its field resolved in the current schema.
struct DefaultMapRow {
  std::int16_t table;
  std::int16_t field;
  std::int16_t line;
  std::int16_t kind;
  bool workItOut;
  std::optional<std::string> text;
};

// The built-in map of a table (5, 10, 11, 13, 15, 18, 20), in order; empty for the others.
const std::vector<DefaultMapRow>& DefaultImportMap(std::int16_t table);
// The column names of a file the table's default map reads, in its order: the field names
// the map's data gives ("Detail.Account"); empty for a table without one.
std::vector<std::string> DefaultImportColumns(std::int16_t table);
// The default map as a map: its rows as entries, options 0 (3 for Payments), format 2,
// rounding tolerance 2, key field 0.
CMapList BuildDefaultImportMap(std::int16_t table);
// Appends, in default-map order, each default row whose table and field no entry of the
// map of another kind than "not imported" has.
void AddMissingDefaults(CMapList& map);
// Whether a field may be imported at all: Detail.Credit always; a table with a default
// map (Detail: the Transaction map's) when a row names it; a table above 30 never;
// otherwise every field after the header that is not hidden.
bool IsFieldImportable(std::int16_t table, std::int16_t field);
// Whether "Work It Out For Me" is offered for the field in a map of mapTable.
bool CanWorkItOut(std::int16_t mapTable, std::int16_t table, std::int16_t field);

// The entries a transaction map gets for one more detail line, in order (data/
// extra_detail_line_fields.tsv): fixed values of the Detail table, the tax code "G".
const std::vector<DefaultMapRow>& ExtraDetailLineFields();
// The most detail lines a transaction map holds.
constexpr std::int16_t kMapDetailLinesMost = 16;
// For entry n (from 0) of the Detail table on the map's highest detail line (at least 1),
// when that line is below 16: appends the ExtraDetailLineFields of the next line. True when
// it did.
bool AddDetailLineEntries(CMapList& map, std::size_t n);
// Switches entry n (from 0) to take its column (on; then AddDetailLineEntries) or, off, to
// be worked out where the map's table can work the field out and a fixed value otherwise;
// an entry that imports nothing is left alone. Switching off the key field's row (the key
// field n + 1 or its negative) clears the key field and answers true.
bool SwitchMapEntry(CMapList& map, std::size_t n, bool on);
// Swaps entries a and b (from 0); a key field naming either entry follows it.
void SwapMapEntries(CMapList& map, std::size_t a, std::size_t b);

// Reads the map file at path into map (left as it was unless 0 is returned). Table -1
// accepts a map of any table. 0; kMapOtherTable; kMapNewerVersion (logged and reported);
// kMapDamaged; or the file's error.
OSErr LoadImportMap(CMapList& map, const std::string& path, std::int16_t table);
// Writes the map as an import map file at path, replacing one of that name. 0 or the
// file's error.
OSErr WriteImportMap(const CMapList& map, const std::string& path);

// The map an importer of the table is to use: a map handed over for the next importer
// (taken and cleared), else (unless fresh) the table's saved map completed with the
// missing defaults, else the default map.
CMapList OpenImportMapList(std::int16_t table, bool fresh);
// Saves the map as the table's map "Import Map (<table name>).impo" in the Import Maps
// folder; returns its path, or "" when it could not be written (the error shown).
std::string SaveImportMap(const CMapList& map, std::int16_t table);
// A map file of a table in an Import Maps folder.
struct ImportMapFile {
  std::string name;  // the file's name without ".impo"
  std::string path;
  bool custom = false;  // in the custom folder, else the standard one
};
// The maps of the table in the custom Import Maps folder, then in the standard one, each
// folder's in name order: files named *.impo that read as maps of the table, leaving out the
// table's own map.
std::vector<ImportMapFile> ImportMapsOfTable(std::int16_t table);

// Hands a map to the next OpenImportMapList (the shared import operation, for a map its
// caller named).
void HandOverImportMap(const CMapList& map);
