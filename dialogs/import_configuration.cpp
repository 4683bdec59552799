/*
 * Lines up the columns of an import source with the fields of a table's import map, one record at
 * a time. A scanner over the file or text supplies the columns, and mMap says what each position
 * feeds. Changing the format or the map goes through SetFormat, which starts again at the first
 * record and lengthens the map if needed, while Next and Previous just move the scanner and count
 * the columns again. SourceRows and MapRows return equally long lists, which PrintedMap joins by
 * index. If the source cannot be opened there is no scanner, and the map can still be shown,
 * loaded and saved.
 */
#include "dialogs/import_configuration.h"

#include <algorithm>

#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "dialogs/import_map_options.h"
#include "records/field_numbers.h"
#include "records/record_vocabularies.h"
#include "records/schema_tables.h"
#include "storage/plugin_folders.h"
#include "storage/schema.h"
#include "storage/text_file.h"
#include "storage/text_file_memory.h"
#include "storage/text_scanner.h"

namespace {

constexpr std::int32_t kReadBufferSize = 8192;

// What a map entry uses in place of a column.
std::string ValueOf(const CMapEntry& entry) {
  // Calculated entries are marked by a leading "=": the text "A*2" shows as "=A*2". An entry that
  // takes a column, or is not imported, shows nothing.
  switch (entry.kind) {
    case kMapWorkItOut: return "Work it out";
    case kMapFixedValue: return entry.text.value_or("");
    case kMapCalculatedBefore:
    case kMapCalculatedAfter: return "=" + entry.text.value_or("");
    default: return {};
  }
}

CTextFile* OpenSourceFile(const ImportChoreSource& source) {
  if (source.path.empty()) {
    auto* memory = new CMemTextFile;
    Handle copy = nullptr;
    // The text file gets its own copy of the bytes, so scanning does not touch source.text.
    PtrToHand(source.text.data(), &copy, std::int32_t(source.text.size()));
    memory->SetHandle(copy);
    return memory;
  }
  auto* file = new CTextFile;
  file->Init();
  // Open is not tried when the path is refused. Either failure returns null, which the constructor
  // takes as a source without a scanner.
  if (file->SetPath(source.path.c_str()) != noErr || file->Open(GENERIC_READ) != noErr) {
    file->Dispose();
    return nullptr;
  }
  file->SetBufferSize(kReadBufferSize);
  return file;
}

// The format names of the printed map, by format (1 to 4).
constexpr const char* kPrintedFormats[] = {"Tab delimited", "Tabs with names", "Comma delimited", "Merge file"};
// A printed row is cut at this many bytes.
constexpr std::size_t kPrintedRowMost = 200;

}  // namespace

std::string MapEntryFieldName(const CMapEntry& entry, std::int16_t mapTable) {
  std::string name = entry.table == kDetailTable && entry.field == DetailFields::Debit ? std::string("Detail.Net")
                                                                                        : ImportFieldName(entry.table, entry.field);
  if (entry.table == kNameTable && mapTable != kNameTable) name = "Name." + name;
  if (entry.line > 1) name = std::to_string(entry.line) + "." + name;
  return name;
}

ImportConfiguration::ImportConfiguration(std::int16_t table, ImportChoreSource source)
    : mTable(table), mSource(std::move(source)), mMap(OpenImportMapList(table, false)) {
  mFile.reset(OpenSourceFile(mSource));
  if (mFile) {
    // The scanner reads through mFile, so the file has to stay in place as long as the scanner is
    // used.
    mScanner.reset(new CTextScanner);
    mScanner->Init(mFile.get());
  }
  // An unknown stored format falls back to tabs. SetFormat alone would clamp it to the nearest
  // end, turning a 7 into kFormatMergeFile.
  SetFormat(mMap.format >= kFormatTabs && mMap.format <= kFormatMergeFile ? mMap.format : kFormatTabs);
}

ImportConfiguration::~ImportConfiguration() = default;

void ImportConfiguration::SetFormat(std::int16_t format) {
  mMap.format = std::clamp<std::int16_t>(format, kFormatTabs, kFormatMergeFile);
  // Needed even when the format is unchanged, because callers that replace mMap rely on it to fit
  // the new map to the source.
  ReadFirst();
}

void ImportConfiguration::ReadFirst() {
  mNames.clear();
  mColumns = mFirstColumns = 0;
  if (!mScanner) return;
  // Set before Rewind, since the mode decides whether rewinding takes the first line as names.
  mScanner->mode = mMap.format;
  mScanner->Rewind();
  // The header modes leave the line of names as the current line.
  if (mMap.format == kFormatTabsWithNames || mMap.format == kFormatMergeFile)
    for (std::int32_t n = 1; n <= mScanner->FieldCount(); ++n) {
      Str255 name;
      mNames.push_back(PStrToString(mScanner->GetField(n, name, false)));
    }
  // Moves to the first record, past the line of names where there is one. A source with nothing
  // further stays where it is.
  if (!mScanner->AtEnd()) mScanner->NextLine();
  NoteColumns();
  // Keeps the first record's count, as mColumns changes with each record stepped to.
  mFirstColumns = mColumns;
  // The map is at least as long as the record has columns.
  while (std::int32_t(mMap.entries.size()) < mColumns) {
    CMapEntry unused;
    unused.kind = kMapNotImported;
    mMap.entries.push_back(unused);
  }
}

void ImportConfiguration::NoteColumns() { mColumns = mScanner && mScanner->lineNumber > 0 ? mScanner->FieldCount() : 0; }

bool ImportConfiguration::Next() {
  // Also true without a scanner, which is what guards the use of mScanner below.
  if (AtLast()) return false;
  mScanner->NextLine();
  NoteColumns();
  return true;
}

bool ImportConfiguration::Previous() {
  if (AtFirst()) return false;
  mScanner->PreviousLine();
  NoteColumns();
  return true;
}

bool ImportConfiguration::AtFirst() const { return !mScanner || mScanner->AtStart(); }
bool ImportConfiguration::AtLast() const { return !mScanner || mScanner->AtEnd(); }
// Before any line is read the scanner's number may be 0, and the record is still shown as 1.
std::int32_t ImportConfiguration::RecordNumber() const { return mScanner ? std::max(mScanner->lineNumber, 1) : 1; }

// The longer of the two sides, so neither columns nor map entries are lost: 5 columns and 8
// entries give 8 rows, the last three without source text.
std::int32_t ImportConfiguration::RowCount() const { return std::max<std::int32_t>(mColumns, std::int32_t(mMap.entries.size())); }

std::vector<ImportSourceRow> ImportConfiguration::SourceRows() const {
  std::vector<ImportSourceRow> rows;
  for (std::int32_t n = 1; n <= RowCount(); ++n) {
    ImportSourceRow row;
    row.number = std::to_string(n);
    // With 2 names, 3 columns and 4 map entries, rows 1 and 2 get their names, row 3 gets "?" and
    // row 4 stays blank.
    if (std::size_t(n) <= mNames.size())
      row.name = mNames[std::size_t(n) - 1];
    else if (n <= mColumns)
      row.name = "?";
    // mColumns is above 0 only when there is a scanner, so GetField needs no check of its own.
    if (n <= mColumns) {
      Str255 text;
      row.text = PStrToString(mScanner->GetField(n, text, false));
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<ImportMapRow> ImportConfiguration::MapRows() const {
  std::vector<ImportMapRow> rows;
  for (std::int32_t n = 0; n < RowCount(); ++n) {
    ImportMapRow row;
    // A record wider than the map leaves the rows past its last entry blank, keeping the list as
    // long as SourceRows.
    if (std::size_t(n) < mMap.entries.size()) {
      const CMapEntry& entry = mMap.entries[std::size_t(n)];
      row.takesColumn = entry.kind == kMapFromColumn;
      if (entry.kind != kMapNotImported) row.field = MapEntryFieldName(entry, mTable);
      row.value = ValueOf(entry);
    }
    rows.push_back(row);
  }
  return rows;
}

OSErr ImportConfiguration::LoadMapFile(const std::string& path) {
  // Loaded into a local map first, so a file that fails to load leaves the current map, format and
  // record as they were.
  CMapList loaded;
  const OSErr error = LoadImportMap(loaded, path, mTable);
  if (error != noErr) return error;
  AddMissingDefaults(loaded);
  mMap = std::move(loaded);
  SetFormat(mMap.format >= kFormatTabs && mMap.format <= kFormatMergeFile ? mMap.format : kFormatTabs);
  return noErr;
}

void ImportConfiguration::LoadDefaultMap() {
  mMap = OpenImportMapList(mTable, true);
  // Besides setting the format, this returns to the first record and pads the new map to its
  // columns.
  SetFormat(mMap.format);
}

void ImportConfiguration::SetSkipBadRecords(bool skip) {
  mMap.options = std::uint16_t(skip ? (mMap.options | kMapSkipBadRecords) : (mMap.options & ~kMapSkipBadRecords));
}

std::string ImportConfiguration::SaveAsTableMap() const {
  // The custom Import Maps folder is made when the user has none yet.
  EnsureCustomPluginsFolder();
  return SaveImportMap(mMap, mTable);
}

std::string ImportConfiguration::PrintedMap() const {
  const TableDescriptor* descriptor = SchemaTable(mTable);
  std::string text = "Import map for " + (descriptor && descriptor->name ? PStrToString(descriptor->name) : std::string()) + "\n";
  const std::vector<ImportSourceRow> sources = SourceRows();
  const std::vector<ImportMapRow> rows = MapRows();
  for (std::size_t n = 0; n < rows.size(); ++n) {
    // The arrow marks fields fed by the column. A field with a fixed or calculated value prints
    // without it, and the value itself is not printed.
    std::string line = sources[n].number + "\t" + sources[n].name + "\t" + (rows[n].takesColumn ? "->" : "") + rows[n].field;
    text += CutUTF8(line, kPrintedRowMost) + "\n";
  }
  // Formats count from 1 and the array from 0, so format 3 prints "Comma delimited"; the clamp
  // keeps the index inside the four names.
  text += std::string("File Format: ") + kPrintedFormats[std::clamp<int>(mMap.format, kFormatTabs, kFormatMergeFile) - 1] + "\n";
  if (mTable == kTransactionTable) text += "Rounding Tolerance: " + std::to_string(mMap.roundingTolerance) + " cents\n";
  if (mTable != kPaymentsTable) text += "Options: " + ImportOptionNamesText(mMap.options) + "\n";
  return text;
}
