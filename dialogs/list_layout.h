// The stored layouts of record lists: the document resources 'COLS' (column layout), 'Sort'
// and 'Srt0' (sort column and direction, secondary key) keyed by the column declaration id,
// and the column collections 'NCOL' kept in a blob list stored as 'CLIB' keyed by table
// number. All numbers are big-endian; the readers bound every count and length by the
// bytes present and refuse damaged data.
//
// 'COLS':
//   offset size  field
//   0      1     0
//   1      1     stretch column index (signed; 0xFF none)
//   2      2     column count n (signed)
//   4      ...   n column records
// column record:
//   0      2     width in unscaled pixels (on-screen width / screen scale, truncated)
//   2      2     field number (signed; -128 calculated)
//   4      1     kind ('L', 'C', 'R', 'D')
//   5      1     0
//   6      1+L   title, length-prefixed: "title [expression]" for a column with an
//                expression, else the title; L = 0 for neither
//   7+L    0|1   a pad byte 0 when L is even, so that every record has an even length
//
// 'Sort' / 'Srt0': one signed 16-bit value: column index + 1 forward, -(index + 1)
// backward; 0 in 'Srt0' means no secondary key.
//
// 'NCOL' (one collection): its name, length-prefixed (no pad byte), then a 'COLS' layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/types.h"
#include "dialogs/record_columns.h"

class CBlobList;

constexpr FourCharCode kColumnsResourceType = MakeFourCharCode("COLS");
constexpr FourCharCode kSortResourceType = MakeFourCharCode("Sort");
constexpr FourCharCode kSecondarySortResourceType = MakeFourCharCode("Srt0");
constexpr FourCharCode kColumnLibraryType = MakeFourCharCode("CLIB");
constexpr FourCharCode kColumnSetType = MakeFourCharCode("NCOL");

// Sort directions of selections.
constexpr std::int32_t kSortForward = 999;
constexpr std::int32_t kSortBackward = 1000;
constexpr std::int16_t kNotSorted = -999;

// Writes the columns as a 'COLS' layout (widths divided by the screen scale).
std::string WriteColumnsResource(const ColumnTable& table, double screenScale);
// Reads a 'COLS' layout from bytes at position (moved past it): widths become
// ceiling(width × screen scale), titles are made valid UTF-8 (read as Mac Roman when they
// are not), and a calculated column's "title [expression]" is split. False when the bytes
// end early or hold a negative count; table is then unchanged.
bool ReadColumnsResource(std::string_view bytes, std::size_t& position, double screenScale, ColumnTable& table);
// Splits "title [expression]": the title before the first '[' without trailing blanks, the
// expression after it without a closing ']'; false (both empty) without a '['.
bool SplitTitleAndExpression(std::string_view text, std::string& title, std::string& expression);

// The stored sort value of a column and direction, and back (value 0: column 0 forward).
std::int16_t SortValue(std::int16_t column, std::int32_t direction);
void ReadSortValue(std::int16_t value, std::int16_t& column, std::int32_t& direction);

// A collection: the name, then the columns as 'COLS'.
std::string WriteColumnSet(std::string_view name, const ColumnTable& table, double screenScale);
bool ReadColumnSet(std::string_view bytes, double screenScale, std::string& name, ColumnTable& table);
// The collections of a library by name: stores (replacing the same name, whose id is kept;
// else the highest id + 1), loads the first of that name, removes the first whose name
// matches ignoring the case of a to z, and lists the names in library order.
void StoreColumnSet(CBlobList& library, std::string_view name, const ColumnTable& table, double screenScale);
bool LoadColumnSet(CBlobList& library, std::string_view name, double screenScale, ColumnTable& table);
bool RemoveColumnSet(CBlobList& library, std::string_view name);
std::vector<std::string> ColumnSetNames(CBlobList& library);

// The library of collections of a table: read from the document's 'CLIB' of that table
// number (nothing added when there is none or it does not read), and written back.
void LoadColumnLibrary(std::int16_t table, CBlobList& library);
void SaveColumnLibrary(std::int16_t table, CBlobList& library);

// The clip forms of the blob clip type (dialogs/blob_clipboard.h).
constexpr FourCharCode kClipDescriptionType = MakeFourCharCode("DESC");  // id 0: 'NCOL' for collections
constexpr FourCharCode kClipTableType = MakeFourCharCode("CLFL");        // id 0: the table number
// Adds to clip the collections of library named in names, with their ids, and the marks
// 'DESC' 0 = 'NCOL' and 'CLFL' 0 = the table number.
void AddColumnSetsToClip(CBlobList& library, const std::vector<std::string>& names, std::int16_t table, CBlobList& clip);
// The collections of a clip, when its last 'DESC' 0 says 'NCOL' and its 'CLFL' 0 is table
// (false otherwise): each 'NCOL' resource's bytes, in clip order.
bool ColumnSetsOfClip(CBlobList& clip, std::int16_t table, std::vector<std::string>& sets);
// Stores a collection's bytes under its own name (the same name keeps its id, else the
// highest id + 1); false when they do not read as a collection.
bool StoreColumnSetBytes(CBlobList& library, const std::string& bytes);
// The 'COLS' layout of a clip when its first resource is a 'COLS' whose declaration (its id)
// is for table; false otherwise.
bool ColumnLayoutOfClip(CBlobList& clip, std::int16_t table, std::string& layout);
// Whether a 'COLS' layout (from position) holds a calculated column: pasting and loading
// one needs the privilege of expression evaluation where privileges are in force.
bool LayoutHasCalculatedColumn(std::string_view bytes, std::size_t position);

// The open document's stored layouts (nothing without an open document's resource map).
bool LoadStoredColumns(std::int16_t id, std::string& bytes);
void SaveStoredColumns(std::int16_t id, const std::string& bytes);
// The stored 'Sort' or 'Srt0' value; fallback when the document has none.
std::int16_t LoadStoredSort(FourCharCode type, std::int16_t id, std::int16_t fallback);
void SaveStoredSort(FourCharCode type, std::int16_t id, std::int16_t value);
