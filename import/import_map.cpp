/*
 * Builds, reads, edits and saves the lists of entries that say where each field of an import gets
 * its value. OpenImportMapList picks the list to start from: a map handed over, else the table's
 * saved file topped up with missing defaults, else the built-in default. The built-in rows also
 * decide which fields may be imported and which can be worked out. Files are read in a resource
 * layout or a flat one, but written in the resource layout. Shared state is the handed-over map,
 * which serves one open, and the default rows, which are kept after their first read.
 */
#include "import/import_map.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "foundation/byte_order.h"
#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/object.h"
#include "foundation/os_error.h"
#include "foundation/path_switches.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/resource.h"
#include "foundation/str_case.h"
#include "import/data/default_import_maps_table.h"
#include "import/data/extra_detail_line_fields_table.h"
#include "platform/tsv_table.h"
#include "records/schema_tables.h"
#include "storage/file_spec.h"
#include "storage/plugin_folders.h"
#include "storage/schema.h"
#include "storage/special_folders.h"
#include "storage/x_data_file.h"

using import_data::kDefaultImportMapsTable;
using import_data::kExtraDetailLineFieldsTable;

namespace {

constexpr FourCharCode kVersionType = MakeFourCharCode("VERS");
constexpr FourCharCode kHeaderType = MakeFourCharCode("MHDR");
constexpr FourCharCode kEntryType = MakeFourCharCode("MENT");
// Highest map number with default rows. The arrays below are indexed by the number itself, so they
// need kMaxTable + 1 places, 0 to 30.
constexpr std::int16_t kMaxTable = 30;
constexpr std::int16_t kDetailCreditField = 13;
constexpr std::size_t kFlatHeaderSize = 16;

// Set by HandOverImportMap and emptied by the next OpenImportMapList, or by a reset of the process
// state, so it cannot leak into a later import.
std::optional<CMapList> gHandedOver;
const ProcessStateReset kResetHandedOver([] { gHandedOver.reset(); });

// A field of the program's own data: unknown to the schema is a fault of that data.
std::int16_t DataField(std::int16_t table, const char* name) {
  Str255 text;
  CToPStr(name, text);
  const std::int16_t field = FindFieldIndexIn(CurrentSchema(), table, text);
  if (field < 0) {
    LogMessage("[FAIL] default import map names an unknown field %s", name);
    std::abort();
  }
  return field;
}

// One table's row of the data as a map row; a field name the schema lacks is a fault of the
// program's own data.
DefaultMapRow RowOfData(std::size_t r) {
  // Column 0 is the map and column 1 the field's own table. They can differ: the transaction map
  // also carries rows of the detail table.
  const TsvTable& t = kDefaultImportMapsTable;
  const auto table = std::int16_t(std::atoi(t.Cell(r, 1)));
  DefaultMapRow row{table,
                    DataField(table, t.Cell(r, 2)),
                    std::int16_t(std::atoi(t.Cell(r, 3))),
                    std::int16_t(std::atoi(t.Cell(r, 4))),
                    std::atoi(t.Cell(r, 5)) == 1,
                    std::nullopt};
  // "-" stands for no text and leaves the optional unset, which is not the same as an empty text.
  if (std::string_view(t.Cell(r, 6)) != "-") row.text = t.Cell(r, 6);
  return row;
}

// The data's map number of row r; a number past the tables is a fault of that data.
std::size_t MapOfRow(std::size_t r) {
  const int map = std::atoi(kDefaultImportMapsTable.Cell(r, 0));
  if (map < 0 || map > kMaxTable) {
    LogMessage("[FAIL] default import map of an unknown table %d", map);
    std::abort();
  }
  return std::size_t(map);
}

// The rows of every table, read once from the data in the current schema.
const std::array<std::vector<DefaultMapRow>, kMaxTable + 1>& AllDefaultMaps() {
  // The language runs this initialiser once, even with several threads, and the rows are not
  // changed afterwards, so the returned reference stays valid.
  static const auto maps = [] {
    std::array<std::vector<DefaultMapRow>, kMaxTable + 1> result;
    for (std::size_t r = 0; r < kDefaultImportMapsTable.rows; ++r) result[MapOfRow(r)].push_back(RowOfData(r));
    return result;
  }();
  return maps;
}

// The rows of one map, read from the data at its first ask (BV_IMPORT_MAPS_AS_ASKED): an
// import names one table, and each row's field is looked up by name in the schema, so
// reading every map's rows for it was most of a small import's set-up.
const std::vector<DefaultMapRow>& DefaultMapAsAsked(std::size_t map) {
  static std::array<std::vector<DefaultMapRow>, kMaxTable + 1> maps;
  static std::array<std::once_flag, kMaxTable + 1> read;
  // Each map has its own flag, so asking for one neither fills nor blocks another. The vector is
  // complete before call_once returns and is left alone from then on.
  std::call_once(read[map], [map] {
    for (std::size_t r = 0; r < kDefaultImportMapsTable.rows; ++r)
      if (MapOfRow(r) == map) maps[map].push_back(RowOfData(r));
  });
  return maps[map];
}

// The force byte starts at 0. The row's workItOut mark is not carried over; CanWorkItOut looks it
// up in the defaults when it is needed.
CMapEntry EntryFromRow(const DefaultMapRow& row) {
  return CMapEntry{row.table, row.field, row.line, row.kind, 0, row.text};
}

// Texts of map files are UTF-8; older maps held Mac Roman.
std::string MapText(const unsigned char* bytes, std::size_t count) {
  // UTF-8 is tried first because accented Mac Roman text seldom passes as UTF-8: a lone 0x8E, é in
  // Mac Roman, is not a valid sequence and so gets converted. Plain ASCII is the same in both.
  if (IsValidUTF8(bytes, count)) return std::string(reinterpret_cast<const char*>(bytes), count);
  return MacRomanToUTF8(bytes, count);
}

// The bytes of a resource, or null when absent.
const std::string* ResourceBytes(CXDataFile& file, FourCharCode type, std::int16_t id, std::string& out) {
  // The result points at the caller's own buffer, so a further call with the same buffer replaces
  // the bytes.
  if (!file.GetResource(type, id)) return nullptr;
  out = file.GetStringResource(type, id);
  return &out;
}

// Reads a 'MENT' resource: 10 bytes at least (the four numbers and the length byte).
bool ReadEntry(const std::string& bytes, CMapEntry& entry) {
  // With the text "AB" the length byte at 8 is 2, the text is at 9 and 10, and the force word at
  // 11 and 12. Its low byte, p[10 + 2], is the one kept, and that needs 13 bytes.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 9) return false;
  entry.table = std::int16_t(ReadBig16(p));
  entry.field = std::int16_t(ReadBig16(p + 2));
  entry.line = std::int16_t(ReadBig16(p + 4));
  entry.kind = std::int16_t(ReadBig16(p + 6));
  const std::size_t length = p[8];
  if (bytes.size() < 9 + length) return false;
  // A length of 0 leaves the text unset, so an empty text that was saved comes back as no text.
  if (length > 0) entry.text = MapText(p + 9, length);
  // The force word follows; maps written before it existed end here.
  entry.force = bytes.size() >= 11 + length ? p[10 + length] : 0;
  return true;
}

// The header fields both layouts share: options, format and table as 16-bit values at 2, 4
// and 6 in the layout's byte order; the tolerance and key field bytes where it keeps them.
CMapList MapHeader(std::uint16_t (*read16)(const unsigned char*), const unsigned char* header, std::size_t tolerance,
                   std::size_t key) {
  CMapList map;
  map.options = read16(header + 2);
  map.format = std::int16_t(read16(header + 4));
  map.table = std::int16_t(read16(header + 6));
  map.roundingTolerance = header[tolerance];
  // The signed cast matters: a byte of 0xFD is key field -3, and SwitchMapEntry tells rows by
  // either sign.
  map.keyField = std::int8_t(header[key]);
  return map;
}

// Fills a local map and moves it into the caller's at the very end, so a failed load leaves the
// caller's map untouched. A table of -1 accepts a map of any table.
OSErr LoadResourceLayout(CMapList& map, CXDataFile& file, std::int16_t table) {
  std::string bytes;
  const std::int16_t version =
      ResourceBytes(file, kVersionType, 0, bytes) && bytes.size() >= 2
          ? std::int16_t(ReadBig16(reinterpret_cast<const unsigned char*>(bytes.data())))
          : 0;
  // A file without a version resource counts as version 0 and is read; a version above
  // kImportMapVersion is refused before anything else is looked at.
  if (version > kImportMapVersion) {
    file.ReportWrongVersion();
    return kMapNewerVersion;
  }
  // Zeroed first because a short or absent header resource fills only part of it or none; the
  // fields not covered then read as 0.
  unsigned char header[12] = {};
  if (ResourceBytes(file, kHeaderType, 0, bytes)) bytes.copy(reinterpret_cast<char*>(header), sizeof header);
  // Tolerance and key field are stored as big-endian words at 8 and 10, so their values are in the
  // low bytes, 9 and 11.
  CMapList read = MapHeader(&ReadBig16, header, 9, 11);
  if (table != -1 && read.table != table) return kMapOtherTable;
  const std::int16_t count = std::int16_t(ReadBig16(header));
  for (std::int16_t id = 1; id <= count; ++id) {
    CMapEntry entry;
    if (!ResourceBytes(file, kEntryType, id, bytes)) return kMapOtherTable;
    if (!ReadEntry(bytes, entry)) return kMapDamaged;
    read.entries.push_back(std::move(entry));
  }
  map = std::move(read);
  return noErr;
}

// The flat layout; its count is bounded by what the file holds before anything is kept.
OSErr LoadFlatLayout(CMapList& map, const std::string& data, std::int16_t table) {
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  if (data.size() < kFlatHeaderSize) return kMapDamaged;
  // Unlike the resource header, this one is little-endian and packs tolerance and key field into
  // single bytes at 8 and 9.
  CMapList read = MapHeader(&ReadLittle16, p, 8, 9);
  if (table != -1 && read.table != table) return kMapOtherTable;
  const std::int16_t count = std::int16_t(ReadLittle16(p));
  // Entries follow one another with no padding: 9 fixed bytes, then the text. An entry with 4
  // bytes of text moves the position from 16 to 29.
  std::size_t at = kFlatHeaderSize;
  for (std::int16_t i = 0; i < count; ++i) {
    // A short file ends the entries, as a read error does.
    if (at + 9 > data.size()) break;
    CMapEntry entry;
    entry.table = std::int16_t(ReadLittle16(p + at));
    entry.field = std::int16_t(ReadLittle16(p + at + 2));
    entry.line = std::int16_t(ReadLittle16(p + at + 4));
    entry.kind = std::int16_t(ReadLittle16(p + at + 6));
    const std::size_t length = p[at + 8];
    // Checked before the text is taken, so a length byte that points past the end drops this
    // entry. Those already read are kept and the load still succeeds.
    if (at + 9 + length > data.size()) break;
    if (length > 0) entry.text = std::string(data, at + 9, length);
    at += 9 + length;
    read.entries.push_back(std::move(entry));
  }
  map = std::move(read);
  return noErr;
}

Handle HandleOf(const std::vector<unsigned char>& bytes) {
  Handle h = nullptr;
  // PtrToHand copies the bytes into a new handle, which lets WriteImportMap clear and refill one
  // vector for each resource.
  PtrToHand(bytes.data(), &h, std::int32_t(bytes.size()));
  return h;
}

void PutBig16(std::vector<unsigned char>& out, std::uint16_t value) {
  out.push_back(std::uint8_t(value >> 8));
  out.push_back(std::uint8_t(value));
}

// Names the table's own map file. OpenImportMapList, SaveImportMap and ImportMapsOfTable must
// agree on it, or a saved map would not be found again. A table without a name is given by its
// number.
std::string TableMapName(std::int16_t table) {
  const TableDescriptor* descriptor = SchemaTable(table);
  const std::string name = descriptor && descriptor->name ? PStrToString(descriptor->name) : std::to_string(table);
  return "Import Map (" + name + ")";
}

}  // namespace

// The first match wins. Detail lines can repeat a field, and the line is not compared, so entries
// for further lines are not reached here. The pointer is into the vector and holds only until
// entries are added or removed.
const CMapEntry* CMapList::Find(std::int16_t t, std::int16_t f) const {
  for (const CMapEntry& entry : entries)
    if (entry.table == t && entry.field == f) return &entry;
  return nullptr;
}

const std::vector<DefaultMapRow>& DefaultImportMap(std::int16_t table) {
  static const std::vector<DefaultMapRow> none;
  // A number out of range gets a shared empty list rather than an error, so callers can loop over
  // the result without a check.
  if (table < 0 || table > kMaxTable) return none;
  if (gFastPaths.importMapsAsAsked) return DefaultMapAsAsked(std::size_t(table));
  return AllDefaultMaps()[std::size_t(table)];
}

// Takes the names straight from the data without looking them up in the schema, in the order of
// the rows.
std::vector<std::string> DefaultImportColumns(std::int16_t table) {
  std::vector<std::string> columns;
  const TsvTable& t = kDefaultImportMapsTable;
  for (std::size_t r = 0; r < t.rows; ++r)
    if (std::atoi(t.Cell(r, 0)) == table) columns.emplace_back(t.Cell(r, 2));
  return columns;
}

CMapList BuildDefaultImportMap(std::int16_t table) {
  CMapList map;
  for (const DefaultMapRow& row : DefaultImportMap(table)) map.entries.push_back(EntryFromRow(row));
  // Payments are the one table whose default map starts with options switched on.
  map.options = table == kPaymentsTable ? kMapCheckInvoiceNumbers | kMapCreateNames : 0;
  map.format = kFormatTabsWithNames;
  map.table = table;
  map.roundingTolerance = 2;
  map.keyField = 0;
  return map;
}

// Lets a saved map pick up default fields it lacks. An entry marked kMapNotImported does not count
// as present, so the default row is added beside it; the line number is not compared.
void AddMissingDefaults(CMapList& map) {
  for (const DefaultMapRow& row : DefaultImportMap(map.table)) {
    bool present = false;
    for (const CMapEntry& entry : map.entries)
      present = present || (entry.kind != kMapNotImported && entry.table == row.table && entry.field == row.field);
    if (!present) map.entries.push_back(EntryFromRow(row));
  }
}

const std::vector<DefaultMapRow>& ExtraDetailLineFields() {
  static const std::vector<DefaultMapRow> rows = [] {
    std::vector<DefaultMapRow> made;
    const TsvTable& t = kExtraDetailLineFieldsTable;
    for (std::size_t r = 0; r < t.rows; ++r) {
      DefaultMapRow row{kDetailTable, DataField(kDetailTable, t.Cell(r, 0)), 0, kMapFixedValue, false, std::nullopt};
      if (std::string_view(t.Cell(r, 1)) != "-") row.text = t.Cell(r, 1);
      made.push_back(std::move(row));
    }
    return made;
  }();
  return rows;
}

bool AddDetailLineEntries(CMapList& map, std::size_t n) {
  if (n >= map.entries.size() || map.entries[n].table != kDetailTable) return false;
  std::int16_t top = 1;
  for (const CMapEntry& entry : map.entries)
    if (entry.table == kDetailTable) top = std::max(top, entry.line);
  if (top >= kMapDetailLinesMost || std::max<std::int16_t>(map.entries[n].line, 1) != top) return false;
  for (const DefaultMapRow& row : ExtraDetailLineFields())
    map.entries.push_back(CMapEntry{kDetailTable, row.field, std::int16_t(top + 1), kMapFixedValue, 0, row.text});
  return true;
}

// Returns true only when switching an entry off has cleared the map's key field, so that the
// caller can tell.
bool SwitchMapEntry(CMapList& map, std::size_t n, bool on) {
  if (n >= map.entries.size() || map.entries[n].kind == kMapNotImported) return false;
  CMapEntry& entry = map.entries[n];
  if (on) {
    entry.kind = kMapFromColumn;
    // This may grow the vector and move its entries, so the reference above must not be used after
    // the call.
    AddDetailLineEntries(map, n);
    return false;
  }
  entry.kind = CanWorkItOut(map.table, entry.table, entry.field) ? kMapWorkItOut : kMapFixedValue;
  // The key field counts entries from 1 and may be negative: entry 2 is meant by 3 and by -3. Once
  // switched off, the entry no longer takes its value from a column, so it cannot stay the key.
  const int row = int(n) + 1;
  if (map.keyField != row && map.keyField != -row) return false;
  map.keyField = 0;
  return true;
}

void SwapMapEntries(CMapList& map, std::size_t a, std::size_t b) {
  if (a >= map.entries.size() || b >= map.entries.size() || a == b) return;
  std::swap(map.entries[a], map.entries[b]);
  // The key follows its entry: swapping entries 0 and 4 turns key field 1 into 5. The else
  // matters, because a second plain test would turn the 5 straight back into 1.
  if (map.keyField == std::int8_t(a + 1))
    map.keyField = std::int8_t(b + 1);
  else if (map.keyField == std::int8_t(b + 1))
    map.keyField = std::int8_t(a + 1);
}

bool IsFieldImportable(std::int16_t table, std::int16_t field) {
  // Accepted ahead of the default rows, whether or not they list it.
  if (table == kDetailTable && field == kDetailCreditField) return true;
  if (table < 0 || table > kMaxTable) return false;
  // Detail fields are listed among the rows of the transaction map, so they are looked up there.
  const std::vector<DefaultMapRow>& rows = DefaultImportMap(table == kDetailTable ? std::int16_t(kTransactionTable) : table);
  if (!rows.empty()) {
    for (const DefaultMapRow& row : rows)
      if (row.table == table && row.field == field) return true;
    return false;
  }
  const TableDescriptor* descriptor = SchemaTable(table);
  // Reached only by tables without default rows. Their fields are importable when they lie after
  // the record header, within the table, and are not hidden.
  if (!descriptor || field < kRecordHeaderFields || field >= descriptor->fieldCount) return false;
  return (descriptor->fields[field].flags & kFieldHidden) == 0;
}

bool CanWorkItOut(std::int16_t mapTable, std::int16_t table, std::int16_t field) {
  for (const DefaultMapRow& row : DefaultImportMap(mapTable))
    if (row.table == table && row.field == field) return row.workItOut;
  return false;
}

OSErr LoadImportMap(CMapList& map, const std::string& path, std::int16_t table) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  OSErr error = file->Open(GENERIC_READ);
  if (error != noErr) return error;
  // The file itself decides the layout: one with resources is read by type and id, any other as
  // flat bytes from its start.
  if (file->IsOpenWithResources()) {
    error = file->ReadResourceMap(kImportMapFileType);
    if (error == noErr) error = LoadResourceLayout(map, *file, table);
  } else {
    std::uint32_t length = 0;
    error = file->GetEOF(&length);
    std::string data(length, '\0');
    // Each step runs only if the one before gave noErr, so the first error is the one returned,
    // and Close is reached either way. An empty file comes to LoadFlatLayout with no data and is
    // reported as damaged.
    if (error == noErr) error = file->SetMark(0, 0);
    if (error == noErr && length > 0) error = file->ReadSome(data.data(), length);
    if (error == noErr) error = LoadFlatLayout(map, data, table);
  }
  file->Close();
  return error;
}

OSErr WriteImportMap(const CMapList& map, const std::string& path) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  const OSErr created = file->Create(kCreatorCode, kImportMapFileType, false);
  // An existing file is no error here: saving again over the same name is the normal case.
  if (created != noErr && created != dupFNErr) return created;
  file->ResetResourceMap();
  std::vector<unsigned char> bytes;
  PutBig16(bytes, kImportMapVersion);
  file->AddResource(kVersionType, 0, HandleOf(bytes));
  bytes.clear();
  // The order must match what LoadResourceLayout reads: count at 0, options at 2, format at 4,
  // table at 6, tolerance at 8 and key field at 10.
  PutBig16(bytes, std::uint16_t(map.entries.size()));
  PutBig16(bytes, map.options);
  PutBig16(bytes, std::uint16_t(map.format));
  PutBig16(bytes, std::uint16_t(map.table));
  PutBig16(bytes, map.roundingTolerance);
  // Going through an unsigned byte stores -3 as 0x00FD; the reader takes the low byte and gets -3
  // back.
  PutBig16(bytes, std::uint8_t(map.keyField));
  file->AddResource(kHeaderType, 0, HandleOf(bytes));
  std::int16_t id = 0;
  for (const CMapEntry& entry : map.entries) {
    bytes.clear();
    PutBig16(bytes, std::uint16_t(entry.table));
    PutBig16(bytes, std::uint16_t(entry.field));
    PutBig16(bytes, std::uint16_t(entry.line));
    PutBig16(bytes, std::uint16_t(entry.kind));
    Str255 text = {0};
    if (entry.text) StringToPStr(*entry.text, text);
    // Copies the length byte together with the text, so "AB" takes 3 bytes and a missing text
    // takes one zero byte.
    bytes.insert(bytes.end(), text, text + text[0] + 1);
    PutBig16(bytes, entry.force);
    // Ids run from 1 without gaps, because the loader asks for 1 up to the header's count and
    // fails on a missing one.
    file->AddResource(kEntryType, ++id, HandleOf(bytes));
  }
  return file->WriteResourceMap(kImportMapFileType);
}

// A handed-over map comes before everything else, even when fresh is set, and its table is not
// compared with the one asked for.
CMapList OpenImportMapList(std::int16_t table, bool fresh) {
  if (gHandedOver) {
    CMapList map = std::move(*gHandedOver);
    // Moving the map out leaves the optional set, so without the reset the next open would get an
    // emptied map.
    gHandedOver.reset();
    return map;
  }
  if (!fresh) {
    CFileSpec spec;
    Str255 name;
    StringToPStr(TableMapName(table) + ".impo", name);
    if (spec.SpecifyInMagicFolder(kMagicImportMaps, name, 1)) {
      CMapList map;
      // A file that is missing, damaged or for another table is passed over, and the built-in
      // default is used instead.
      if (LoadImportMap(map, spec.GetPathString(), table) == noErr) {
        AddMissingDefaults(map);
        return map;
      }
    }
  }
  return BuildDefaultImportMap(table);
}

// Lists the further maps a user can choose for the table, those of the custom folder before the
// standard ones. The table's own map file is left out by its name.
std::vector<ImportMapFile> ImportMapsOfTable(std::int16_t table) {
  std::vector<ImportMapFile> maps;
  const std::string own = TableMapName(table);
  for (const PlugInFolder folder : {PlugInFolder::CustomImportMaps, PlugInFolder::StandardImportMaps}) {
    const std::string path = PlugInFolderSpec(folder).GetPathString();
    std::error_code error;
    if (path.empty() || !std::filesystem::is_directory(path, error)) continue;
    std::vector<ImportMapFile> found;
    for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
      const std::filesystem::path file = entry.path();
      if (!entry.is_regular_file(error) || !StrCaseEqual(file.extension().string(), ".impo")) continue;
      const std::string name = file.stem().string();
      CMapList map;
      // Each file is loaded only to learn whether it is readable and belongs to this table; the
      // map itself is then dropped.
      if (StrCaseEqual(name, own) || LoadImportMap(map, file.string(), table) != noErr) continue;
      found.push_back({name, file.string(), folder == PlugInFolder::CustomImportMaps});
    }
    // Sorts within one folder, so the custom maps stay ahead of the standard ones.
    std::sort(found.begin(), found.end(), [](const ImportMapFile& a, const ImportMapFile& b) { return a.name < b.name; });
    maps.insert(maps.end(), found.begin(), found.end());
  }
  return maps;
}

// Returns the path written, or an empty string on failure. A failed write is also reported, while
// a folder that cannot be resolved gives only the empty string.
std::string SaveImportMap(const CMapList& map, std::int16_t table) {
  CFileSpec spec;
  Str255 name;
  StringToPStr(TableMapName(table) + ".impo", name);
  if (!spec.SpecifyInMagicFolder(kMagicImportMaps, name, 0)) return {};
  const OSErr error = WriteImportMap(map, spec.GetPathString());
  if (error != noErr) {
    ReportOSError(error);
    return {};
  }
  return spec.GetPathString();
}

// Keeps a copy, so the caller may go on changing its own map. A second call before the next open
// replaces the first map.
void HandOverImportMap(const CMapList& map) { gHandedOver = map; }
